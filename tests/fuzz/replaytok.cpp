// fuzz-deps: ingame
// Any tokens as a script bank with the director's command table: the
// registration, every selection and a run of commands end, read no token
// outside the bank and give no client command more arguments than its count.
#include <cstring>
#include <vector>

#include "ingame/replaydir.h"
#include "ingame/replaytok.h"

namespace {
uint32_t Seed;
uint32_t draw() { return Seed = Seed * 1103515245u + 12345u; }
int32_t condition(int32_t token, int32_t operand) { return (token ^ operand) & 1; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    std::vector<int16_t> tokens(size / 2);
    memcpy(tokens.data(), data, tokens.size() * 2);
    REPLAYTOK_ResetTable();
    ReplayTokBank bank{.name = "FUZZ", .tokens = tokens.data(), .count = uint32_t(tokens.size()),
                       .argcounts = AutoReplayArgs, .commands = REPLAYDIR_COMMANDS, .scripts = 0, .first = 0,
                       .random = draw, .condition = condition};
    Seed = data[0];
    if (!REPLAYTOK_RegisterBank(&bank)) return 0;
    ReplayCursor cursor{};
    REPLAYTOK_Restart(&cursor, &bank);
    int16_t args[REPLAYTOK_MAXARGS];
    for (int32_t script = 0; script <= bank.scripts + 1 && script < 40; ++script) {
        REPLAYTOK_Select(&cursor, &bank, script);
        for (int32_t n = 0; n < 64; ++n) {
            int16_t c = REPLAYTOK_NextCommand(&cursor, &bank, args);
            if (c < 0) break;
            if (c < REPLAYDIR_COMMANDS && AutoReplayArgs[c] > REPLAYTOK_MAXARGS) __builtin_trap();
        }
    }
    REPLAYTOK_ResetTable();
    return 0;
}
