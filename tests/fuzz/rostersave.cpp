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
    static const std::vector<uint8_t> sound = [] {
        memset(Nvram, 0, sizeof(NVRAM));
        memset(Nvram->createdlist, 0xFF, sizeof Nvram->createdlist);
        std::vector<uint8_t> file(ROSTERSAVE_SIZE, 0);
        ROSTERSAVE_BuildImage(file.data());
        return file;
    }();
    std::vector<uint8_t> file;
    if (!fuzzsaveinput(data, size, sound, true, &file)) return 0;
    memset(Nvram, 0, sizeof(NVRAM));
    if (ROSTERSAVE_LoadImage(file.data(), uint32_t(file.size()), SAVE_ROSTER) == SAVE_OK) {
        for (int32_t team = 0; team < NVRAM_TEAMS; ++team) {
            for (int32_t slot = 0; slot < NVRAM_SLOTS; ++slot) {
                PlayerCard card = {};
                ROSTER_DescribePlayer(team, slot, &card);
            }
            ROSTER_CountPitchers(team);
        }
    }
    return 0;
}
