/*
 * Keeps a sorted table of contest results, ranked by home runs and then by the second key.
 * Insertion drops the lowest entry and shifts the weaker ones down to open a place; reading turns
 * a standing into an index from the top end. A non-empty name is what marks an entry as taken, so
 * the name must be filled in before an entry is stored.
 */
#include "data/topten.h"

#include <cstring>

#include "cmn/bytes.h"
#include "data/roster.h"

namespace {

// Strictly better only: a full tie returns false, which keeps the older entry ahead.
bool beats(uint32_t hr, uint32_t k2, const TopTenEntry &e) {
    return hr > e.homeruns || (hr == e.homeruns && k2 > e.key2);
}

// Zero-fills the tail, so no old bytes stay in the saved table; size must be at least 1.
void copytext(char *to, const char *from, uint32_t size) {
    uint32_t n = uint32_t(strnlen(from, size - 1));
    memcpy(to, from, n);
    memset(to + n, 0, size - n);
}

}  // namespace

void TOPTEN_InsertTable(TopTenEntry *table, const uint8_t *result, const uint8_t *setup, const uint8_t *names,
                        TopTenNameFn playername) {
    int32_t count = setup[1] < TOPTEN_CONTESTANTS ? setup[1] : TOPTEN_CONTESTANTS;
    for (int32_t i = 0; i < count; ++i) {
        // A byte of 0x80 or more is negative as int8_t and skips this contestant.
        if (int8_t(setup[8 + i]) < 0) continue;
        uint32_t hr = get_le16(result + 8 + 2 * i), k2 = get_le16(result + 12 + 2 * i);
        uint32_t k3 = get_le16(result + 16 + 2 * i), k4 = get_le32(result + 20 + 4 * i);
        // Entry 0 is taken only when the table is full, and then the result must beat it.
        if (hr == 0 || (table[0].name[0] && !beats(hr, k2, table[0]))) continue;

        TopTenEntry entry = {};
        if (names)
            copytext(entry.name, reinterpret_cast<const char *>(names + TOPTEN_NAMESIZE * i), sizeof entry.name);
        else {
            playername(setup[4 + i], setup[6 + i], entry.name, sizeof entry.name);
            entry.name[sizeof entry.name - 1] = 0;
        }
        memcpy(entry.tag, "---", 4);
        entry.team = setup[4 + i];
        entry.key2 = uint16_t(k2);
        entry.homeruns = uint16_t(hr);
        entry.counter3 = uint16_t(k3);
        entry.value4 = uint16_t(k4);

        // An equal result already in the table stays above the new one.
        int32_t position = TOPTEN_ENTRIES - 1;
        for (int32_t j = 1; j < TOPTEN_ENTRIES; ++j) {
            if (!table[j].name[0]) continue;
            if (!beats(hr, k2, table[j])) {
                position = j - 1;
                break;
            }
        }
        // If entries 7, 8 and 9 hold 5, 8 and 12 home runs, a new 8 with an equal second key stops
        // at j = 8 and takes position 7; the 5 moves to entry 6.
        memmove(&table[0], &table[1], sizeof(TopTenEntry) * uint32_t(position));
        table[position] = entry;
    }
}

int32_t TOPTEN_GetTable(const TopTenEntry *table, int32_t standing, TopTenEntry *out) {
    *out = {};
    // A free standing inside the range still returns 1, with an empty name.
    if (standing < 0 || standing >= TOPTEN_ENTRIES) return 0;
    const TopTenEntry &e = table[TOPTEN_ENTRIES - 1 - standing];
    copytext(out->name, e.name, sizeof out->name);
    copytext(out->tag, e.tag, sizeof out->tag);
    out->team = e.team & 0xFF;
    out->key2 = e.key2;
    out->homeruns = e.homeruns;
    out->counter3 = e.counter3;
    out->value4 = e.value4;
    return 1;
}

// Entries fill from the top down, so testing the best one is enough.
int32_t TOPTEN_HasEntriesTable(const TopTenEntry *table) { return table[TOPTEN_ENTRIES - 1].name[0] != 0; }

void TOPTEN_Insert(const uint8_t *result, const uint8_t *setup, const uint8_t *names) {
    TOPTEN_InsertTable(Nvram->topten, result, setup, GameSetupBlock.contestnames ? names : nullptr,
                       ROSTER_PlayerName);
}

int32_t TOPTEN_Get(int32_t standing, TopTenEntry *out) { return TOPTEN_GetTable(Nvram->topten, standing, out); }

int32_t TOPTEN_HasEntries() { return TOPTEN_HasEntriesTable(Nvram->topten); }
