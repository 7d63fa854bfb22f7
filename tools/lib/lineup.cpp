#include <cstring>

#include "cmn/bytes.h"
#include "data/nvram.h"
#include "datatool.h"

namespace {
// The record of an id in a player file, as a long record (a short record's
// pitching part zero); false when the file does not hold it.
bool recordof(const ToolBytes &players, int32_t id, LongPlayerRecord *record) {
    if (players.size() < 4) return false;
    int32_t n = int32_t(get_le32(players.data()));
    if (n < 0 || n > PLAYERDB_PLAYERS || players.size() != PLAYERDB_FileSize(n)) return false;
    if (id < 0 || id >= PLAYERDB_PLAYERS) return false;
    size_t offset = id < n ? 4 + size_t(id) * PLAYERDB_LONG : 4 + size_t(n) * PLAYERDB_LONG + size_t(id - n) * PLAYERDB_SHORT;
    *record = LongPlayerRecord{};
    memcpy(record, players.data() + offset, id < n ? PLAYERDB_LONG : PLAYERDB_SHORT);
    return true;
}

// Batting orders as the field slot that bats first, second, ...: without the
// designated hitter the pitcher bats ninth; with him the hitter takes the
// pitcher's turn further up.
constexpr uint8_t OrderNoDh[10] = {7, 4, 2, 8, 5, 6, 0, 3, 1, 0};
constexpr uint8_t OrderDh[10] = {7, 4, 2, 9, 5, 6, 0, 8, 3, 0};
}  // namespace

ToolBytes GEN_LineupFile(const ToolBytes &players, int32_t withdh) {
    ToolBytes file(LINEUP_FILESIZE, 0);
    for (int32_t t = 0; t < NVRAM_FILETEAMS; ++t) {
        uint8_t *rec = file.data() + t * LINEUP_RECORD;
        int32_t count = PLAYERDB_RosterCount(t);
        int32_t ids[PLAYERDB_ROSTERSIZE], position[PLAYERDB_ROSTERSIZE], starter[PLAYERDB_ROSTERSIZE];
        bool used[PLAYERDB_ROSTERSIZE] = {};
        for (int32_t s = 0; s < count; ++s) {
            ids[s] = PLAYERDB_RosterEntry(t, s);
            LongPlayerRecord r;
            bool known = recordof(players, ids[s], &r);
            bool pitcher = ids[s] < PLAYERDB_BUILTINPITCHERS;
            position[s] = !known ? -1 : pitcher ? 1 : int32_t(PLAYERDB_GetField(&r, 2, 0));
            PitchingCard card = {};
            if (known && pitcher) PLAYERDB_BuildPitchingCard(&card, &r);
            starter[s] = pitcher && PLAYERDB_PitchCardField(&card, 62) == 1;
        }
        // The first unused player who fits, the position first, then any
        // hitter (any pitcher for the pitcher's place).
        auto take = [&](int32_t wanted) {
            for (int32_t pass = 0; pass < 3; ++pass)
                for (int32_t s = 0; s < count; ++s) {
                    if (used[s] || position[s] < 0) continue;
                    bool fits = pass == 0 ? position[s] == wanted && (wanted != 1 || starter[s])
                              : pass == 1 ? (wanted == 1 ? position[s] == 1 : position[s] != 1)
                                          : true;
                    if (!fits) continue;
                    used[s] = true;
                    return ids[s];
                }
            return 0;
        };
        int32_t chart[10];
        for (int32_t i = 0; i < 9; ++i) chart[i] = take(i);
        chart[9] = take(9);
        const uint8_t *order = withdh ? OrderDh : OrderNoDh;
        for (int32_t i = 0; i < 10; ++i) {
            put_le16(rec + 2 * i, uint32_t(chart[i]));
            put_le16(rec + 20 + 2 * i, order[i]);
        }
        int32_t rotation = 0;
        for (int32_t s = 0; s < count && rotation < 5; ++s)
            if (starter[s]) put_le16(rec + 40 + 2 * rotation++, uint32_t(ids[s]));
        put_le16(rec + 50, uint32_t(rotation));
        put_le16(rec + 52, 0);
    }
    return file;
}

ToolBytes GEN_TopTenFile() {
    TopTenEntry entries[TOPTEN_ENTRIES] = {};
    for (TopTenEntry &e : entries) strcpy(e.tag, "---");
    ToolBytes file(TOPTEN_FILESIZE);
    memcpy(file.data(), entries, sizeof entries);
    return file;
}
