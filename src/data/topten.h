// The home-run contest's ten best results, kept in the persistent area and
// saved as "topten.bin". The table runs in ascending order: entry 9 is the
// best (standing 0), free entries are the lowest ones.
#pragma once
#include <cstdint>

#include "data/nvram.h"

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

// The same on the persistent area's table. names is the contest's name
// table, read when the settings ask for the contest's own names.
void TOPTEN_Insert(const uint8_t *result, const uint8_t *setup, const uint8_t *names);
int32_t TOPTEN_Get(int32_t standing, TopTenEntry *out);
int32_t TOPTEN_HasEntries();
