// fuzz-deps: data
// A line-up file and a persistent area from any bytes: the loader applies
// only files it can take whole, whatever it applies leaves a sound area
// sound (or every later save of it could never be loaded), and the roster
// operations read whatever ids a loaded area holds without indexing past a
// store.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "data/nvram.h"
#include "data/roster.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    memset(Nvram, 0, sizeof(NVRAM));
    memset(Nvram->rosters, 0xFF, sizeof Nvram->rosters);
    memset(Nvram->createdlist, 0xFF, sizeof Nvram->createdlist);
    if (!NVRAM_Check(Nvram)) abort();
    auto apply = [](const uint8_t *bytes, uint32_t n, int32_t withdh) {
        if (NVRAM_ApplyLineupFile(bytes, n, withdh) && !NVRAM_Check(Nvram)) abort();
    };
    if (size <= 0xFFFFFFFFu) {
        apply(data, uint32_t(size), 0);
        apply(data, uint32_t(size), 1);
    }
    // Also as a file of the right size, and as the area's stored tables
    // from the rosters on.
    static uint8_t file[LINEUP_FILESIZE];
    memset(file, 0, sizeof file);
    memcpy(file, data, size < sizeof file ? size : sizeof file);
    apply(file, LINEUP_FILESIZE, 0);
    apply(file, LINEUP_FILESIZE, 1);
    uint8_t *area = reinterpret_cast<uint8_t *>(Nvram);
    size_t room = sizeof(NVRAM) - offsetof(NVRAM, rosters);
    memcpy(area + offsetof(NVRAM, rosters), data, size < room ? size : room);
    if (size >= 1850) memcpy(Nvram->createdlist, data + 1800, sizeof Nvram->createdlist);
    NVRAM_Check(Nvram);
    for (int32_t team = 0; team < NVRAM_TEAMS; ++team) {
        for (int32_t slot = 0; slot < NVRAM_SLOTS; ++slot) {
            PlayerCard card = {};
            ROSTER_DescribePlayer(team, slot, &card);
            ROSTER_BaseRating(team, slot);
            char name[40];
            ROSTER_PlayerName(team, slot, name, sizeof name);
            PitchingCard pitching = {};
            ROSTER_LoadPitcherEnergy(team, slot, &pitching);
        }
        ROSTER_CountPitchers(team);
    }
    // Fixing numbers looks every player up for every number it tries: one
    // team an input is enough, or the target crawls.
    ROSTER_FixAllNumbers(size ? data[size - 1] % NVRAM_TEAMS : 0);
    ROSTER_TradeValid(data && size ? data[0] % 36 : 0, 0, 1, -1, 35, 2, 3, -1);
    for (int32_t k = 0; k < NVRAM_CREATED; ++k) ROSTER_DeleteCreated(Nvram->createdlist[k]);
    NVRAM_ResetSeasonStats();
    return 0;
}
