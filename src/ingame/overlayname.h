// Names fitted into a pixel width and a batter's line of this game, both
// measured with a width function (the overlays pass OVTEXT_Width). Both
// always terminate their output and never write past its size.
#pragma once
#include <cstddef>
#include <cstdint>

using TextWidthFn = int32_t (*)(const char *text);

constexpr size_t NAME_LENGTH = 32;   // an in-game name field; a name is read up to here

// Fits name (read up to NAME_LENGTH bytes or its NUL) into limit pixels: the
// first initial and the surname, the surname alone, then fewer letters;
// with force always shortened and the initial left out. Returns out.
char *NAME_Abbreviate(char *out, size_t outsize, const char *name, int32_t limit, TextWidthFn width,
                      int32_t force);

// Appends one counted item to line (of linesize bytes): 1 when appended or
// when count is 0, 0 when it does not fit (line unchanged).
int32_t STATLINE_AddGameItem(char *line, size_t linesize, int32_t count, const char *label, int32_t plural,
                             int32_t charlimit, int32_t pixelwidth, TextWidthFn width);

// The ten counts the line is made from, in its order: home runs, triples,
// doubles, singles, runs batted in, stolen bases, runs, walks (both kinds),
// hit by pitch, strikeouts.
constexpr int32_t STATLINE_ITEMS = 10;
void STATLINE_BuildFromCounts(const int32_t counts[STATLINE_ITEMS], char *out, size_t outsize, int32_t charlimit,
                              int32_t pixelwidth, int32_t shortform, TextWidthFn width);
// The same from the player's statistics of this game.
void STATLINE_BuildGameLine(int32_t side, int32_t slot, char *out, size_t outsize, int32_t charlimit,
                            int32_t pixelwidth, int32_t shortform, TextWidthFn width);
