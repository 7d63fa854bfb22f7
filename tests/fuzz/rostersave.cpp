// fuzz-deps: saves
// A roster save from any bytes: refused unless its size, checksum, version
// and every id of the area it would give are sound; then the area's roster
// operations stay inside their stores.
#include <cstring>

#include "data/roster.h"
#include "saves/gamesave.h"
#include "savefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzsaves();
    static FuzzSaveFile sound([] {
        memset(Nvram, 0, sizeof(NVRAM));
        memset(Nvram->createdlist, 0xFF, sizeof Nvram->createdlist);
        std::vector<uint8_t> file(ROSTERSAVE_SIZE, 0);
        ROSTERSAVE_BuildImage(file.data());
        return file;
    }());
    uint32_t length = 0;
    const uint8_t *file = sound.begin(data, size, true, &length);
    if (!file) return 0;
    memset(Nvram, 0, sizeof(NVRAM));
    if (ROSTERSAVE_LoadImage(file, length, SAVE_ROSTER) == SAVE_OK) {
        for (int32_t team = 0; team < NVRAM_TEAMS; ++team) {
            for (int32_t slot = 0; slot < NVRAM_SLOTS; ++slot) {
                PlayerCard card = {};
                ROSTER_DescribePlayer(team, slot, &card);
            }
            ROSTER_CountPitchers(team);
        }
    }
    sound.end();
    return 0;
}
