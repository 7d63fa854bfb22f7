// The line score: runs by inning for the nine innings up to the current one
// (the last nine from the 25th on), then runs, hits and errors; side 1, which
// bats first, on the top row. Built when the pause menu opens and by the
// half-inning card, drawn without touching the game.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ballgame/gamestate.h"
#include "grodx/scenecalls.h"
#include "ingame/intro.h"
#include "ingame/overlaypanel.h"
#include "ingame/overlaytext.h"
#include "scene/hud.h"
#include "shell/lang.h"

LineScoreView LineScoreShown;

void OVERLAY_BuildLineScore() {
    const GameState &g = GameArea;
    const GameStatus &s = g.status;
    LineScoreView &v = LineScoreShown;
    const int32_t n = s.inning;
    v.first = std::clamp(n - 9, 0, LINESCORE_INNINGS - 9);
    for (int32_t j = 0; j < 9; ++j) {
        const int32_t k = v.first + j;
        snprintf(v.labels[j], sizeof v.labels[j], "%d", k + 1);
        if (k >= n) {
            v.cells[0][j] = v.cells[1][j] = -1;
            continue;
        }
        v.cells[0][j] = s.linescore.runs[1][k];
        v.cells[1][j] = k + 1 == n && s.battingside == 1 ? -1 : s.linescore.runs[0][k];
    }
    const char *const totals[3] = {"R", "H", "E"};
    for (int32_t j = 0; j < 3; ++j) {
        snprintf(v.labels[9 + j], sizeof v.labels[9 + j], "%s", totals[j]);
        for (int32_t row = 0; row < 2; ++row) {
            const int32_t side = 1 - row;
            v.cells[row][9 + j] = j == 0 ? s.runs[side] : g.totals[side][j];
        }
    }
}

void OVERLAY_DrawLineScore() {
    const GameStatus &s = GameArea.status;
    // Laid out in the overlay font's lines: nothing without one.
    if (s.contest || !OverlayText.font) return;
    const LineScoreView &v = LineScoreShown;
    const int32_t W = DisplaySize().width;
    const float sx = OverlayText.xscale;
    const int32_t rh = OverlayText.lineheight + 2 * OverlayText.toppad;
    const int32_t T = OVTEXT_Width(" 000 "), cw = (W - 2 * W / 5 - T) / 12, X = W / 5;
    OVERLAY_SetTextColour(OVC_WHITE);
    OVERLAY_MarkRect(X, rh, T + 12 * cw, 3 * rh + 1);
    OVERLAY_Bar(X, rh, 13 * cw + 2, 1);
    const int32_t wide = 13 * cw + 3;
    const int32_t kept = OVERLAY_SetTranslucent(1);
    OVERLAY_Box(X, 2 * rh, wide, 2 * rh, OVERLAY_ApplyTranslucency(OVC_BLACK));
    OVERLAY_SetTranslucent(0);
    OVERLAY_Box(X, 3 * rh - 1, wide, 1, OVC_WHITE);
    OVERLAY_Box(X, 4 * rh - 1, wide, 1, OVC_WHITE);
    OVERLAY_Box(X, 2 * rh, 2, 2 * rh, OVC_WHITE);
    OVERLAY_Box(X + wide, 2 * rh, 2, 2 * rh, OVC_WHITE);
    // The team's short name: the first three letters of its name.
    for (int32_t row = 0; row < 2; ++row) {
        char abbrev[4] = "";
        snprintf(abbrev, sizeof abbrev, "%s", GameTextTable[161 + s.teams[1 - row] % 64]);
        OVTEXT_DrawCentred(abbrev, int32_t(float(X) + 12.0f * sx) + 5, int32_t(float((2 + row) * rh) + sx));
    }
    for (int32_t j = 0; j < 12; ++j) {
        const int32_t cx = X + T + j * cw + cw / 2;
        OVTEXT_DrawCentred(v.labels[j], cx, int32_t(float(rh) + sx));
        char cell[12];
        for (int32_t row = 0; row < 2; ++row)
            if (v.cells[row][j] >= 0) {
                snprintf(cell, sizeof cell, "%d", v.cells[row][j]);
                OVTEXT_DrawCentred(cell, cx, (2 + row) * rh + 1);
            }
        OVERLAY_Box(X + T + j * cw, rh, 1, rh, OVC_WHITE);
        OVERLAY_Box(X + T + j * cw, 2 * rh, 1, 2 * rh, OVC_WHITE);
    }
    OVERLAY_SetTranslucent(kept);
}
