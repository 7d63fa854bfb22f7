// The "Due up" cards under the inning banner at a half-inning's start: the
// batting team's logo, a title bar and one row for each of the next three
// batters with his position, number, name, season average, today's hits and
// at-bats, season home runs and runs batted in.
#include <cstdio>

#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "grodx/scenecalls.h"
#include "ingame/intro.h"
#include "ingame/overlay.h"
#include "ingame/overlayname.h"
#include "ingame/overlaypanel.h"
#include "ingame/overlaytext.h"

// Finds the roster slot of the batter i places on from the side's current one: the batting order
// gives a fielding place, and the actor at that place gives the slot.
int32_t OVERLAY_DueUpSlot(int32_t side, int32_t i) {
    const GameState &g = GameArea;
    side &= 1;
    // The order wraps after nine: index 8 with i = 2 is 10, so row 1. A negative sum leaves a
    // negative remainder, which the next line lifts by 9.
    const int32_t row = (int32_t(g.status.battingindex[side]) + i) % 9;
    int32_t place = g.battingorder[side][row < 0 ? row + 9 : row];
    if (place >= GAME_FIELDSLOTS) place = 0;
    // With the designated hitter the pitcher's spot is his.
    if (GameSetupBlock.dhflag == 1 && place == 1) place = 9;
    // Actors of both sides lie in one array, one block a side; the remainder is the slot within a
    // team, as the names and cards are indexed.
    return ACTOR_RosterSlot(&g.actors[side * GAME_FIELDSLOTS + place]) % GAME_ROSTER;
}

void OVERLAY_DrawDueUp(int32_t) {
    const DisplaySizeRecord d = DisplaySize();
    const float sx = OverlayText.xscale, sy = OverlayText.yscale;
    const int32_t W = d.width, H = d.height;
    // Sizes follow the font: a line height of 18 gives rows of 26, one of 27 gives 39.
    const int32_t rh = 26 * OverlayText.lineheight / 18, pad = int32_t(8.0f * sx);
    const int32_t side = GameArea.status.battingside & 1;
    const int32_t top = 6 * H / 10;
    OVERLAY_TextRow(nullptr, nullptr, "Due up:", pad / 2, top, 35 * W / 100, 0, 2);
    OVERLAY_DrawLogo(side, pad / 2, top + rh - OVERLAY_LogoHeight(side) / 2);
    // Column widths come from sample strings and not from the batters' data, so the three rows
    // line up.
    const int32_t S = OVTEXT_Width("  "), M = OVTEXT_Width("MM"), N = OVTEXT_Width("888");
    const int32_t P = OVTEXT_Width("Abcde Fghijklmnopq"), A = OVTEXT_Width(".888"), T = OVTEXT_Width("0-10");
    const int32_t R1 = OVTEXT_Width("20 HR"), R2 = OVTEXT_Width("20 RBI");
    // Puts the bar's right end pad pixels from the screen's edge.
    const int32_t tw = pad + M + N + P + A + T + R1 + R2 + 12 * S, tx = W - tw - pad;
    // c0 is the right edge of the position text; the others are left edges.
    const int32_t c0 = tx + M + 4, c1 = c0 + S, c2 = c1 + N, c3 = c2 + P, c4 = c3 + A + 3 * S;
    const int32_t c5 = c4 + T + 3 * S, c6 = c5 + R1 + 3 * S;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t slot = OVERLAY_DueUpSlot(side, i);
        // With sy at 1 and rh at 26 the bars start 50, 96 and 142 below top.
        const int32_t y = int32_t(float(top) + 50.0f * sy + float(i) * (20.0f * sy + float(rh)));
        OVERLAY_Bar(tx, y, tw, 1);
        const int32_t ty = y + 2;
        char text[NAME_LENGTH + 8];
        OVERLAY_SetTextColour(OVC_WHITE);
        NAME_Abbreviate(text, sizeof text, GameArea.names[side][slot], P - 5, OVTEXT_Width, 0);
        OVTEXT_DrawLeft(text, c2, ty);
        // The buffer is reused for each column, so a text must be drawn before the next is
        // written.
        OVERLAY_PositionText(text, side, slot);
        OVERLAY_SetTextColour(OVC_GREEN);
        OVTEXT_DrawRight(text, c0, ty);
        snprintf(text, sizeof text, "%d", int32_t(PLAYERDB_CardField(&GameArea.cards[side][slot], 6)));
        OVTEXT_DrawLeft(text, c1, ty);
        STATS_BattingAverage(side, slot, text, GAMEREC_SEASON, 0);
        OVTEXT_DrawLeft(text, c3, ty);
        snprintf(text, sizeof text, "%d-%d", STATS_GameStat(side, slot, GAMEREC_GAME, 17, 0),
                 STATS_GameStat(side, slot, GAMEREC_GAME, 1, 0));
        OVTEXT_DrawLeft(text, c4, ty);
        snprintf(text, sizeof text, "%d HR", STATS_GameStat(side, slot, GAMEREC_SEASON, 5, 0));
        OVTEXT_DrawLeft(text, c5, ty);
        snprintf(text, sizeof text, "%d RBI", STATS_GameStat(side, slot, GAMEREC_SEASON, 10, 0));
        OVTEXT_DrawLeft(text, c6, ty);
    }
}
