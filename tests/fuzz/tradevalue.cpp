// fuzz-deps: lineup comms
// The starters' hands traded at a network game's set-up, from any peer: the
// peer's value is taken only from a message of its full four bytes, and a
// refused or missing one leaves the local value; the wait ends without a
// timer (the input's messages are all there is).
#include "cmn/bytes.h"
#include "fuzz.h"
#include "fuzzlink.h"
#include "lineup/setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    FuzzLink link(data, size);
    int32_t theirs = 77;
    int32_t ok = SETUP_TradeValue(link.own, 1, &theirs, 0);
    // The first message decides: its first four bytes, when it has them.
    bool whole = link.first && link.firstsize >= 4;
    if (ok != (whole ? 1 : 0)) __builtin_trap();
    if (ok && theirs != int32_t(get_le32(link.first))) __builtin_trap();
    if (!ok && theirs != 77) __builtin_trap();
    return 0;
}
