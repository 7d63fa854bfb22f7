// fuzz-deps: ballgame comms
// The network start's 'I' message from any peer: the guest takes the host's
// generator, player slot and controller flags only from a whole message whose
// slot and flags are in range, and takes nothing otherwise; the host takes
// nothing from the guest. Either way the wait ends without a timer (the
// input's messages are all there is).
#include <array>
#include <cstring>

#include "ballgame/loop.h"
#include "fuzz.h"
#include "fuzzlink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (size < 1) return 0;
    int32_t host = data[0] & 1;
    FuzzLink link(data + 1, size - 1);
    const std::array<uint32_t, 6> mine = {1, 2, 3, 4, 5, 6};
    std::array<uint32_t, 6> random = mine;
    int32_t slot = host ? 2 : -1;
    const uint8_t sides[8] = {0, 1, 2, 2, 0, 2, 1, 2};
    uint32_t flags[8];
    memset(flags, 0xAB, sizeof flags);
    NetSyncWorld world = {link.own, &random, host, &slot, sides, flags, 0};
    int32_t ok = GAME_NetStartSyncWith(&world);
    if (host || !ok) {
        // Nothing of the peer's is taken.
        if (random != mine || slot != (host ? 2 : -1)) __builtin_trap();
    } else {
        if (slot < -1 || slot > 2) __builtin_trap();
        for (uint32_t f : flags)
            if (f > 1) __builtin_trap();
    }
    if (!ok && !COMMS_LinkLostOn(link.own)) __builtin_trap();   // a failed start fails the link
    return 0;
}
