// The one layout of the uniform and in-game parts: their names in row
// order, which page each lies on, and its rectangle there. The game's table
// is filled from it and the data tool paints its pages by it, so the two
// cannot drift apart. Pages are 128 x 128 texels; the parts of a page share
// it in a grid of equal cells, row by row.
#pragma once
#include <cstdint>

#include "scene/teamtex.h"

// The parts of one uniform set, in row order: 37 without a page, then 11 on
// each of the three pages.
inline constexpr const char *TEAMTEX_UniformParts[TEAMTEX_SETPARTS] = {
    "bac0", "N00 ", "N01 ", "N02 ", "N03 ", "N04 ", "N05 ", "N06 ", "N07 ", "N08 ", "N09 ",
    "MMM ", "WWW ", "XXX ", "AAA ", "CCC ", "NNN ", "PPP ", "YYY ", "BBB ", "DDD ", "EEE ", "FFF ", "GGG ",
    "HHH ", "JJJ ", "KKK ", "LLL ", "OOO ", "QQQ ", "RRR ", "SSS ", "TTT ", "UUU ", "ZZZ ", "VVV ", "III ",
    "leg ", "legc", "LOGO", "HEAD", "HEAD", "back", "sleg", "slgc", "sjrc", "sjrs", "shoe",
    "HEAD", "HEAD", "HEAD", "HEAD", "HEAD", "HEAD", "HEAD", "HEAD", "jerc", "back", "back",
    "jerf", "jers", "back", "back", "back", "back", "back", "back", "back", "slvl", "slvr",
};
inline constexpr int32_t TEAMTEX_UNIFORMPAGED = 37;   // first row on a page

// The in-game parts: 39 on page 0, 100 on page 1, one on page 2.
inline constexpr const char *TEAMTEX_InGameParts[TEAMTEX_PARTS - 2 * TEAMTEX_SETPARTS] = {
    "Uleg", "Hhup", "Hump", "radr", "Ujer", "thov", "rdbs", "base", "rdhm", "batb", "wndr", "arr0", "arr1",
    "arr2", "arr3", "arr4", "PNTR", "cgl1", "cgl2", "thmd", "Usho", "runB", "sarB", "sarH", "runS", "hog0",
    "hog1", "hog2", "hog3", "hog4", "lck0", "lck1", "lck2", "stmG", "stmR", "hol0", "shdH", "shdW", "shdB",
    // page 1
    "clod", "joy0", "joy0", "joy0", "joy0", "joy0", "lcn0", "lcn0", "lcn0", "lcn0", "lcn0", "mos0", "mos0",
    "mos0", "mos0", "mos0", "pad0", "pad0", "pad0", "pad0", "pad0", "pdd0", "pdd0", "pdd0", "pdd0", "pdd0",
    "armB", "armH", "armW", "Usll", "Uslr", "fl01", "ball", "thbs", "thhm", "BUTH", "BUTT", "CAMH", "CAMR",
    "CANC", "CANH", "DISH", "DISK", "END ", "ENDH", "FFOH", "FFOR", "FORH", "FORW", "FREH", "FREV", "HELH",
    "HELP", "HOME", "HOMH", "REVE", "REVH", "STOH", "STOP", "bat0", "bat1", "bat2", "hndB", "hndH", "hndW",
    "bgl1", "bgl2", "Hmth", "sarW", "STRK", "BUNT", "PBAL", "blu1", "blu2", "blu3", "blu4", "gren", "red1",
    "red2", "red3", "red4", "yelo", "lck3", "lck4", "MID ", "GRND", "FLY ", "hol1", "hol2", "hol3", "hol4",
    "hol5", "sol0", "sol1", "sol2", "sol3", "sol4", "sol5", "MOBC", "MOPC",
    // page 2
    "chlk",
};
inline constexpr int32_t TEAMTEX_INGAMEPAGE1 = 39, TEAMTEX_INGAMEPAGE2 = 139;


inline constexpr int32_t TEAMTEX_PAGESIZE = 128;

// Which page (0..2, -1 none) a row of a set lies on, its place among the
// page's parts and how many share the page.
inline int32_t TEAMTEX_PartPage(int32_t set, int32_t row, int32_t *place, int32_t *count) {
    if (set == TEAMTEX_HOME || set == TEAMTEX_VISITORS) {
        if (row < TEAMTEX_UNIFORMPAGED) return -1;
        *place = (row - TEAMTEX_UNIFORMPAGED) % 11;
        *count = 11;
        return (row - TEAMTEX_UNIFORMPAGED) / 11;
    }
    const int32_t first = row < TEAMTEX_INGAMEPAGE1 ? 0 : row < TEAMTEX_INGAMEPAGE2 ? TEAMTEX_INGAMEPAGE1 : TEAMTEX_INGAMEPAGE2;
    const int32_t last = row < TEAMTEX_INGAMEPAGE1 ? TEAMTEX_INGAMEPAGE1
                         : row < TEAMTEX_INGAMEPAGE2 ? TEAMTEX_INGAMEPAGE2
                                                     : TEAMTEX_PARTS - 2 * TEAMTEX_SETPARTS;
    *place = row - first;
    *count = last - first;
    return row < TEAMTEX_INGAMEPAGE1 ? 0 : row < TEAMTEX_INGAMEPAGE2 ? 1 : 2;
}

// Two pictures are drawn on screen at their texel size and so are bigger
// than the grid's cells: the score bug's radar on the in-game page 0 and the
// team logo on each uniform's page 0, which the batter card's placement
// expects about 64 texels tall. Those pages are grids of square cells (16
// texels in-game, 32 on a uniform) with the picture taking the 64 x 64 block
// at the bottom right; the other parts fill the cells in order around it.
inline constexpr int32_t TEAMTEX_RADARROW = 3, TEAMTEX_LOGOROW = 39, TEAMTEX_BIGSIZE = 64;

// The part's cell in texels: x, y, width, height (all 0 for a part with no page).
inline void TEAMTEX_PartCell(int32_t set, int32_t row, int32_t cell[4]) {
    int32_t place = 0, count = 0;
    cell[0] = cell[1] = cell[2] = cell[3] = 0;
    const int32_t page = TEAMTEX_PartPage(set, row, &place, &count);
    if (page < 0) return;
    if (page == 0) {
        const bool ingame = set == TEAMTEX_INGAME;
        const int32_t side = ingame ? 16 : 32, columns = TEAMTEX_PAGESIZE / side, block = TEAMTEX_BIGSIZE / side;
        const int32_t big = ingame ? TEAMTEX_RADARROW : TEAMTEX_LOGOROW - TEAMTEX_UNIFORMPAGED;
        if (place == big) {
            cell[0] = cell[1] = TEAMTEX_PAGESIZE - TEAMTEX_BIGSIZE;
            cell[2] = cell[3] = TEAMTEX_BIGSIZE;
            return;
        }
        // Walk the cells in order, stepping over the big picture's block.
        int32_t k = place > big ? place - 1 : place;
        for (int32_t c = 0; c < columns * columns; ++c) {
            const int32_t x = c % columns, y = c / columns;
            if (x >= columns - block && y >= columns - block) continue;
            if (k-- == 0) {
                cell[0] = x * side, cell[1] = y * side, cell[2] = cell[3] = side;
                return;
            }
        }
        return;
    }
    int32_t columns = 1;
    while (columns * columns < count) ++columns;
    const int32_t rows = (count + columns - 1) / columns;
    cell[2] = TEAMTEX_PAGESIZE / columns;
    cell[3] = TEAMTEX_PAGESIZE / rows;
    cell[0] = place % columns * cell[2];
    cell[1] = place / columns * cell[3];
}

// The rectangle of the table: (u, v) of left top, right top, right bottom,
// left bottom, over the page.
inline void TEAMTEX_PartRect(int32_t set, int32_t row, float rect[8]) {
    int32_t c[4];
    TEAMTEX_PartCell(set, row, c);
    const float s = 1.0f / float(TEAMTEX_PAGESIZE);
    const float l = float(c[0]) * s, t = float(c[1]) * s, r = float(c[0] + c[2]) * s, b = float(c[1] + c[3]) * s;
    const float out[8] = {l, t, r, t, r, b, l, b};
    for (int32_t i = 0; i < 8; i++) rect[i] = out[i];
}
