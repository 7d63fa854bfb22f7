// fuzz-deps: tokscript
// A token bank from any bytes: the first byte the client's argument counts
// (two bits per command 0..3), the rest the tokens. Registration, then each
// script run to a bounded number of commands; every run ends inside the bank.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz.h"
#include "tokscript/tokscript.h"

namespace {
uint32_t Draw;
uint32_t counter() { return Draw++ * 2654435761u; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (size < 1) return 0;
    const uint8_t args[4] = {uint8_t(data[0] & 3), uint8_t(data[0] >> 2 & 3), uint8_t(data[0] >> 4 & 3),
                             uint8_t(data[0] >> 6 & 3)};
    std::vector<int16_t> tokens((size - 1) / 2);
    if (!tokens.empty()) std::memcpy(tokens.data(), data + 1, tokens.size() * 2);
    TOKSCRIPT_ClearTable();
    TokScriptBank bank = {};
    if (!TOKSCRIPT_RegisterBank(&bank, tokens.data(), uint32_t(tokens.size()), "FUZZ", args, 4)) return 0;
    bank.random = counter;
    for (int32_t n = 0; n <= bank.scripts + 1; ++n) {
        TokScriptCursor c = {};
        TOKSCRIPT_Restart(&c, &bank);
        TOKSCRIPT_Select(&c, &bank, n);
        for (int32_t k = 0; k < 64; ++k) {
            int16_t a[TOKSCRIPT_MAXARGS];
            if (TOKSCRIPT_NextCommand(&c, &bank, a) < 0) break;
            if (c.pos != TOKSCRIPT_EMPTY && c.pos > tokens.size()) abort();
        }
    }
    return 0;
}
