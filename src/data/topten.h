// The home-run contest's ten best results, kept in the persistent area and
// saved as "topten.bin". The table runs in ascending order: entry 9 is the
// best (standing 0), free entries are the lowest ones.
#pragma once
#include <cstdint>

struct TopTenEntry {
    char name[32];              // NUL-terminated; empty = free entry
    char tag[4];                // "---"
    uint16_t team;
    uint16_t key2;              // second ranking key
    uint16_t homeRuns;          // first ranking key
    uint16_t key3;
    uint16_t key4;              // low 16 bits of the contest's 32-bit value
};
static_assert(sizeof(TopTenEntry) == 46);
static_assert(__builtin_offsetof(TopTenEntry, team) == 36);
static_assert(__builtin_offsetof(TopTenEntry, homeRuns) == 40);
static_assert(__builtin_offsetof(TopTenEntry, key4) == 44);

constexpr int32_t TOPTEN_COUNT = 10;
constexpr uint32_t TOPTEN_FILESIZE = TOPTEN_COUNT * sizeof(TopTenEntry);   // "topten.bin"
// The contest's set-up block holds two contestants.
constexpr int32_t TOPTEN_CONTESTANTS = 2;
constexpr uint32_t TOPTEN_NAMESIZE = 32;   // a contestant's name in the contest's name table

// Writes a player's name, NUL-terminated within size bytes.
using TopTenNameFn = void (*)(int32_t team, int32_t slot, char *buffer, uint32_t size);

// Enters each entered contestant whose result makes the table. names is the
// contest's name table (32 bytes a contestant) or null for the players' own
// names from playername.
void TOPTEN_InsertTable(TopTenEntry *table, const uint8_t *result, const uint8_t *setup, const uint8_t *names,
                        TopTenNameFn playername);
// The entry of standing 0..9 (0 the best): name, tag, the team's low byte and
// the four keys; texts come out terminated whatever the table holds. 0 for a
// standing outside 0..9 (out left cleared), else 1.
int32_t TOPTEN_GetTable(const TopTenEntry *table, int32_t standing, TopTenEntry *out);
int32_t TOPTEN_HasEntriesTable(const TopTenEntry *table);
// Makes every text of a table read from a file end inside its field.
void TOPTEN_Terminate(TopTenEntry *table);
