// fuzz-deps: data
// The player file loader on any bytes: a refused file leaves nothing
// loaded, an accepted one gives readable records, names and cards.
#include <cstdint>
#include <cstring>

#include "data/playerdb.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    PLAYERDB_Free();
    // The input as it stands first, so a file of the wrong size for its
    // count is met; then, as most inputs are far from the one right size,
    // as the body of a file of the size its count asks for.
    if (size <= 0xFFFFFFFFu) PLAYERDB_LoadBuffer(data, uint32_t(size));
    if (!PLAYERDB_Loaded() && size >= 4) {
        int32_t n;
        memcpy(&n, data, 4);
        if (n >= 0 && n <= PLAYERDB_PLAYERS) {
            static uint8_t file[PLAYERDB_FileSize(PLAYERDB_PLAYERS)];
            uint32_t want = PLAYERDB_FileSize(n);
            memset(file, 0, want);
            memcpy(file, data, size < want ? size : want);
            PLAYERDB_LoadBuffer(file, want);
        }
    }
    if (!PLAYERDB_Loaded()) return 0;
    for (int32_t id = 0; id < PLAYERDB_PLAYERS; id += 37) {
        char name[40];
        PLAYERDB_Name(id, name, sizeof name);
        PlayerCard card = {};
        PLAYERDB_CardOf(id, &card);
        PitchingCard pitching = {};
        PLAYERDB_PitchingCardOf(id, &pitching);
        BattingRecord batting;
        PLAYERDB_BattingRecordOf(id, &batting, 1);
        PitchingRecord lines;
        PLAYERDB_PitchingRecordOf(id, &lines, 1);
        for (int32_t a = 0; a < PLAYERDB_ATTRS; ++a) PLAYERDB_GetField(PLAYERDB_Record(id), a, uint32_t(a % 24));
    }
    return 0;
}
