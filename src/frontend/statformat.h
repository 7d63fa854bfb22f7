// Display statistics: one player's statistic as the text a statistics screen
// shows and the number it sorts by. Screens keep their columns as lists of
// StatIds, so every table of the front end reads the same way.
#pragma once
#include <cstdint>

#include "data/playerdb.h"
#include "data/stats.h"
#include "shell/lang.h"

constexpr int32_t STAT_IDCOUNT = 68;           // StatId 0..67
// A caller's buffer holds the longest text: a front-end text (position and
// hand names) with its NUL. The module buffer used for a null one is as big.
constexpr uint32_t STAT_TEXTSIZE = LANG_ENTRYSIZE;

// Writes the text of statistic id into buffer (the module buffer when null,
// overwritten by the next call) and returns the buffer used. *value always
// receives the sort value: the count, a rate in thousandths, the earned-run
// average in 16.16, -1 for "-" (the statistic does not apply), 0 for "BAD".
// A missing batting record reads as all zero; a missing pitching record
// shows "-"; a missing card reads as all zero.
char *STAT_Format(char *buffer, int32_t id, const BattingRecord *batting, const PitchingRecord *pitching,
                  const PlayerCard *card, int32_t *value, uint32_t row);
