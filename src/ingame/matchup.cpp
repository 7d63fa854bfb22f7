// The pause page's matchup panel: the line score of the moment the menu
// opened, a card for the batter and one for the pitcher with his energy bar
// and a second line that alternates between his count and his pitches.
#include <algorithm>
#include <cstdio>

#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "data/playerdb.h"
#include "grodx/scenecalls.h"
#include "ingame/intro.h"
#include "ingame/overlayname.h"
#include "ingame/overlaypanel.h"
#include "ingame/overlaytext.h"
#include "scene/hud.h"

namespace {
int32_t MatchupFrame;   // 0..55: 27 frames of the count, 28 of the pitches
// Only 1 drops the ending, so zero reads "0 Balls".
const char *plural(int32_t n, const char *ending) { return n == 1 ? "" : ending; }
// A 16.16 product with the carry of bit 15.
int32_t scaled(int32_t fixed, int32_t n) { return int32_t((int64_t(fixed) * n + 0x8000) >> 16); }
}  // namespace

// Picks the bar's colour from the share of full energy left, a rating of 99 meaning a full value
// of 255. Rating 80 gives 206: energy 83 is then 40 percent and takes the first colour, 82 is 39
// and takes the second, 51 is 24 and takes the third. The floor of 1 keeps a rating of 0 from
// dividing by zero.
uint32_t OVERLAY_EnergyColour(int32_t energy, int32_t rating) {
    int32_t m = rating * 255 / 99;
    if (m <= 0) m = 1;
    const int32_t p = energy * 100 / m;
    return p >= 40 ? 0xff356235u : p >= 25 ? 0xffbd9018u : 0xff754e4eu;
}

void OVERLAY_PitcherCountLine(char *out, size_t size, int32_t balls, int32_t strikes, int32_t k) {
    snprintf(out, size, "%d Ball%s   %d Strike%s   %d K", balls, plural(balls, "s"), strikes, plural(strikes, "s"),
             k);
}

void OVERLAY_PitcherPitchLine(char *out, size_t size, int32_t pitches, int32_t hits) {
    snprintf(out, size, "%d Pitch%s   %d Hit%s Allowed", pitches, plural(pitches, "es"), hits, plural(hits, "s"));
}

void OVERLAY_DrawMatchupPanel() {
    const GameState &g = GameArea;
    if (g.status.contest || !OverlayText.font) return;
    OVERLAY_DrawLineScore();
    OVERLAY_SetTextColour(OVC_WHITE);
    const FieldActor *b = GAME_Actor(g.roles.batter), *p = GAME_Actor(g.roles.pitcher);
    // Without both actors only the line score is drawn, and MatchupFrame stands still.
    if (!b || !p) return;
    const int32_t W = DisplaySize().width, rh = OverlayText.lineheight + 2 * OverlayText.toppad;
    // Measured over both alternating lines at their widest, so the card keeps its width when the
    // text changes.
    const int32_t widest =
        std::max(OVTEXT_Width("33 Balls  33 Strikes  33 K"), OVTEXT_Width("333 Pitches  333 Hits Allowed"));
    // The factors are about 1.15 and 1.3 in 16.16: a text 200 wide gives a pitcher's card of 230.
    const int32_t pw = scaled(75366, widest), bw = scaled(85196, OVTEXT_Width("AVG .888  88 HR  88 RBI"));
    // n is taken off the room for each name; px leaves the same margin on the right as bx does on
    // the left.
    const int32_t n = OVTEXT_Width("CF 88"), bx = bw / 6, px = W - bx - pw;
    const int32_t cardh = int32_t(2.1f * float(rh));
    OVERLAY_MarkRect(bx, 4 * rh, bw, cardh);
    OVERLAY_MarkRect(px, 4 * rh, pw, cardh);
    OVERLAY_FramedPanel(bx, 5 * rh, bw, rh - 3);
    const int32_t ps = ACTOR_Side(p), pslot = ACTOR_RosterSlot(p) % GAME_ROSTER;
    const int32_t bs = ACTOR_Side(b), bslot = ACTOR_RosterSlot(b) % GAME_ROSTER;
    // An index of GAME_PITCHERS or more reads no card and leaves rating and energy at 0, which
    // gives an empty bar.
    const int32_t pcard = g.status.pitchermap[ps][pslot];
    int32_t rating = 0, e = 0;
    if (pcard < GAME_PITCHERS) {
        rating = int32_t(PLAYERDB_PitchCardField(&g.pitchingcards[ps][pcard], 53));
        e = int32_t(PLAYERDB_PitchCardField(&g.pitchingcards[ps][pcard], 46));
    }
    // The same scale as in OVERLAY_EnergyColour, so the bar's length and colour agree.
    const int32_t m = std::max(rating * 255 / 99, 1);
    const uint32_t colour = OVERLAY_ApplyTranslucency(OVERLAY_EnergyColour(e, rating));
    OVERLAY_FramedPanel(px, 5 * rh, pw + 1, rh - 3);
    OVERLAY_SetTranslucent(0);
    // Energy above full is cut to full. With pw 230, m 206 and e 103 the bar is 114 wide; the
    // outer max keeps an empty bar from coming out as -1.
    OVERLAY_Box(px + 1, 5 * rh, std::max(pw * std::min(e, m) / m - 1, 0), rh - 4, colour);
    char number[12], name[NAME_LENGTH], line[96];
    snprintf(number, sizeof number, "%d", int32_t(PLAYERDB_CardField(&g.cards[bs][bslot], 6)));
    NAME_Abbreviate(name, sizeof name, g.names[bs][bslot], bw - n, OVTEXT_Width, 0);
    OVERLAY_TextRow(number, name, nullptr, bx, 4 * rh, bw, 0, 0x1d);
    char avg[16];
    STATS_BattingAverage(bs, bslot, avg, GAMEREC_SEASON, 0);
    snprintf(line, sizeof line, "AVG %s   %d HR   %d RBI", avg, STATS_GameStat(bs, bslot, GAMEREC_SEASON, 5, 0),
             STATS_GameStat(bs, bslot, GAMEREC_SEASON, 10, 0));
    const int32_t ty = 5 * rh + (rh - 5 - OverlayText.lineheight) / 2;
    OVERLAY_SetTextColour(OVC_WHITE);
    OVTEXT_DrawCentred(line, bx + bw / 2, ty);
    char era[16];
    STATS_Era(ps, pslot, era, GAMEREC_SEASON, 9);
    NAME_Abbreviate(name, sizeof name, g.names[ps][pslot], pw - n, OVTEXT_Width, 0);
    OVERLAY_TextRow(name, nullptr, era, px, 4 * rh, pw, 0, 0x1d);
    const int32_t balls = STATS_GameStat(ps, pslot, GAMEREC_GAME, 54, 9);
    const int32_t strikes = STATS_GameStat(ps, pslot, GAMEREC_GAME, 55, 9);
    // Draws 0 to 26 show the count, 27 to 55 the pitches, with the hits taken from the other
    // side's totals. The counter steps once a draw, not by time.
    if (MatchupFrame < 27)
        OVERLAY_PitcherCountLine(line, sizeof line, balls, strikes, STATS_GameStat(ps, pslot, GAMEREC_GAME, 14, 15));
    else OVERLAY_PitcherPitchLine(line, sizeof line, balls + strikes, g.totals[1 - ps][1]);
    OVERLAY_SetTextColour(OVC_WHITE);
    OVTEXT_DrawCentred(line, px + pw / 2, ty);
    if (++MatchupFrame > 55) MatchupFrame = 0;
}
