// Statistics records written line by line: (index, value, row) triples.
#pragma once
#include <initializer_list>

#include "data/stats.h"

struct StatLine { int32_t index; uint32_t value; uint32_t row; };

inline BattingRecord battingof(std::initializer_list<StatLine> lines) {
    BattingRecord r = {};
    // Triples are applied in list order, so a later one for the same field and row replaces the
    // earlier; whatever is not listed keeps the zero from the initializer.
    for (auto l : lines) STATS_SetBattingRow(&r, l.index, l.value, l.row);
    return r;
}

inline PitchingRecord pitchingof(std::initializer_list<StatLine> lines) {
    PitchingRecord r = {};
    for (auto l : lines) STATS_SetPitchingRow(&r, l.index, l.value, l.row);
    return r;
}
