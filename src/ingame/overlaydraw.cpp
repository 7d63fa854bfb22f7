// The overlays' drawers: the call word, the home-run distance, the
// substitution notice, the inning line and scoreboard, the contest score,
// the count, the wind, the score bug with its runner dots, the player and
// batter cards, control help and the pitch overlays. They read the game
// and write nothing of it.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ballgame/contest.h"
#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "cmn/fixmath.h"
#include "cmn/ticks.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "grodx/scenecalls.h"
#include "ingame/overlay.h"
#include "ingame/overlayname.h"
#include "ingame/overlaypanel.h"
#include "ingame/overlaytext.h"
#include "ingame/pad.h"
#include "scene/hud.h"
#include "scene/scene.h"
#include "scene/view.h"
#include "shell/lang.h"

namespace {

const GameStatus &st() { return GameArea.status; }
DisplaySizeRecord screen() { return DisplaySize(); }
float xs() { return OverlayText.xscale; }
float ys() { return OverlayText.yscale; }
int32_t u() { return OVERLAY_BoxHeight(); }
int32_t stance() { return st().battinghand; }
uint32_t white() { return OVERLAY_ApplyTranslucency(OVERLAY_ApplyTranslucency(OVC_WHITE)); }

// An index outside the table gives an empty string, not null, so callers can pass the result
// straight to the text routines.
const char *gametext(int32_t n) { return n >= 0 && n < LANG_GAMECOUNT ? GameTextTable[n] : ""; }
// Team names are read from entry 161 of the text table onward, so team 3 is entry 164. The side is
// masked to 0 or 1.
const char *teamname(int32_t side) { return gametext(161 + st().teams[side & 1]); }

void lowered(char *text) {
    for (char *p = text; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = char(*p - 'A' + 'a');
}

// The side is masked and the slot wraps at GAME_ROSTER, so a slot past the roster reads another
// player's card. The slot must not be negative, since % keeps the sign.
int32_t number(int32_t side, int32_t slot) {
    return int32_t(PLAYERDB_CardField(&GameArea.cards[side & 1][slot % GAME_ROSTER], 6));
}
int32_t rosterposition(int32_t side, int32_t slot) {
    return int32_t(PLAYERDB_CardField(&GameArea.cards[side & 1][slot % GAME_ROSTER], 9));
}
const char *name(int32_t side, int32_t slot) { return GameArea.names[side & 1][slot % GAME_ROSTER]; }

const FieldActor *batter() { return GAME_Actor(GameArea.roles.batter); }
const FieldActor *pitcher() { return GAME_Actor(GameArea.roles.pitcher); }

// Fills the two rows under a heading of one row at y 10. Side 1, which bats in the top half, comes
// first. With u() at 20 the rows start at y 30 and 50, so the caller's box must be three rows
// tall.
void teamrows(int32_t x, int32_t w) {
    char runs[16];
    for (int32_t row = 0; row < 2; ++row) {
        const int32_t side = row == 0 ? 1 : 0, y = (row + 1) * u() + 10;
        OVTEXT_DrawLeft(teamname(side), int32_t(float(x) + 11.0f * xs()), y);
        snprintf(runs, sizeof runs, "%d ", st().runs[side]);
        OVTEXT_DrawRight(runs, int32_t(float(x + w) - 6.0f * xs()), y);
    }
}

int32_t lowerordinal(char *out, int32_t n) {
    OVERLAY_Ordinal(out, n);
    lowered(out);
    return 0;
}

// Gives 0 both for no actor and for an actor without a controller record. Both help texts treat 0
// as the device with letter keys.
int32_t devicekind(const FieldActor *a) {
    const ControllerRecord *c = a ? INPUT_RecordOf(a) : nullptr;
    return c ? c->kind : 0;
}

int32_t human(const FieldActor *a) { return a && INPUT_ActorIsHuman(a) ? 1 : 0; }

// A sample pitcher name of 18 capitals and a space sets the pitcher line.
constexpr const char *PITCHER_SAMPLE = "WWWWWWW WWWWWWWWWWW";
// Its measured width sets the width of the substitution notice, so the panel keeps one size
// whatever names are in it.
constexpr const char *SUBSTITUTION_SAMPLE = "    FOR 2B 88 W. WWWWWWWWWWWWW    ";
static_assert(sizeof("    FOR 2B 88 W. WWWWWWWWWWWWW    ") == 35);

}  // namespace

// ---- notices ----

void OVERLAY_DrawCall(int32_t word) {
    if (OVERLAY_IntroPanelShown()) return;
    const char *text = OVERLAY_CallWord(word);
    if (!text) return;
    const DisplaySizeRecord d = screen();
    // With no minimum width the panel shrinks to the word and is centred on the screen. On a
    // display 480 high its top is at 348.
    OVERLAY_TextPanel(d.width / 2, int32_t(0.725f * float(d.height)), text, 2, 2, 0, 0);
}

void OVERLAY_DrawDistance(int32_t) {
    // The distance is held in sixteenths of a foot and rounded to the nearest foot, an exact half
    // going down: 6408 gives 400 and 6409 gives 401.
    const int32_t feet = (int32_t(GameArea.ball.distance) + 7) / 16;
    char text[64];
    snprintf(text, sizeof text, st().contest ? "Official Distance Scored: %03d ft" : "Estimated distance: %03d ft",
             feet);
    const DisplaySizeRecord d = screen();
    // Sits a sixteenth of the display height below the row of the call word: at 480 high, 378
    // against 348.
    OVERLAY_TextPanel(d.width / 2, int32_t(0.725f * float(d.height) + float(d.height / 16)), text, 2, 2, 0, 0);
}

void OVERLAY_DrawSubstitutions(int32_t state) {
    if (state == 1) return;
    const int32_t side = Overlays.subside & 1;
    // The panel has room for three changes at most; entries after the third are not drawn.
    const int32_t n = Overlays.subcount[side] < 3 ? Overlays.subcount[side] : 3;
    const DisplaySizeRecord d = screen();
    const int32_t w = OVTEXT_Width(SUBSTITUTION_SAMPLE), box = u();
    // One title row and two rows for each change: two changes need five rows. Change i uses rows
    // 2i+1 and 2i+2, so the second one lands on rows 3 and 4.
    const int32_t p = (2 * n + 1) * box, x = d.width / 2 - w / 2, y = d.height / 2 - p / 2;
    OVERLAY_FramedPanel(x, y, w, p);
    OVERLAY_TextRow(nullptr, gametext(48), nullptr, x, y, w, 0, 0);
    OVERLAY_SetTextColour(white());
    for (int32_t i = 0; i < n; ++i) {
        const SubstitutionEntry &e = Overlays.subs[side][i];
        char num[8], fitted[NAME_LENGTH], row[96];
        // Position 1 is shown as PH when the player's own card has another position. A player
        // whose card also says 1 gets the ordinary position name.
        const char *pos = e.position == 1 && rosterposition(side, e.player) != 1 ? "PH"
                                                                                  : OVERLAY_PositionName(e.position);
        snprintf(num, sizeof num, "%d", number(side, e.player));
        NAME_Abbreviate(fitted, sizeof fitted, name(side, e.player), w - 4, OVTEXT_Width, 0);
        snprintf(row, sizeof row, "%s  %s  %s", num, pos, fitted);
        OVTEXT_DrawCentred(row, d.width / 2, y + (2 * i + 1) * box);
        snprintf(num, sizeof num, "%d", number(side, e.replaced));
        NAME_Abbreviate(fitted, sizeof fitted, name(side, e.replaced), w - 4, OVTEXT_Width, 0);
        snprintf(row, sizeof row, "For %s %s", num, fitted);
        OVTEXT_DrawCentred(row, d.width / 2, y + (2 * i + 2) * box);
    }
    OVERLAY_SetTranslucent(0);
}

// ---- score displays ----

void OVERLAY_DrawInningLine() {
    const GameStatus &s = st();
    if (!OverlayInfoFlag) return;
    // Before the first half inning has ended there is no finished half to report.
    if (s.inning <= 1 && s.battingside == 1) return;
    const DisplaySizeRecord d = screen();
    // The sample text fixes the width, so the box does not change size from inning to inning. The
    // box goes to the side of the screen away from the player cards, which cardplace puts at the
    // left when stance() is nonzero.
    const int32_t w = OVTEXT_Width(" Bottom 20th "), x = stance() ? d.width - w - 10 : 10;
    OVERLAY_FillBox(x, 10, w, 3 * u(), OVERLAY_ApplyTranslucency(OVC_WHITE));
    // The black box is inset two pixels at the sides and one at top and bottom, so the white one
    // beneath shows as a frame.
    OVERLAY_Box(x + 2, 11, w - 4, 3 * u() - 2, OVERLAY_ApplyTranslucency(OVC_BLACK));
    OVERLAY_SetTextColour(white());
    char ordinal[16], line[40];
    // The line names the half just finished. In inning 5 with side 0 to bat it reads Mid and the
    // ordinal of 5; with side 1 to bat, End and the ordinal of 4.
    lowerordinal(ordinal, s.battingside == 0 ? s.inning : s.inning - 1);
    snprintf(line, sizeof line, "%s %s", s.battingside == 0 ? "Mid" : "End", ordinal);
    OVTEXT_DrawCentred(line, x + w / 2, 10);
    teamrows(x, w);
}

void OVERLAY_DrawScoreboard() {
    const GameStatus &s = st();
    if (!OverlayInfoFlag) return;
    const DisplaySizeRecord d = screen();
    const int32_t w = OVTEXT_Width(" Bottom 20th "), x = stance() ? d.width - w - 10 : 10;
    OVERLAY_SetTranslucent(0);
    OVERLAY_FillBox(x, 10, w, u(), OVERLAY_ApplyTranslucency(OVC_WHITE));
    OVERLAY_Box(x + 2, 11, w - 4, u() - 2, OVERLAY_ApplyTranslucency(OVC_BLACK));
    // Only the two team rows are see-through. Translucency is set before the colour is made and
    // switched off again before the text.
    OVERLAY_SetTranslucent(1);
    OVERLAY_FillBox(x, u() + 10, w, 2 * u(), OVERLAY_ApplyTranslucency(OVC_BLACK));
    OVERLAY_SetTranslucent(0);
    OVERLAY_SetTextColour(white());
    char ordinal[16], line[40];
    lowerordinal(ordinal, s.inning);
    snprintf(line, sizeof line, "%s %s", s.battingside == 1 ? "Top" : "Bottom", ordinal);
    OVTEXT_DrawCentred(line, x + w / 2, 10);
    teamrows(x, w);
}

void OVERLAY_DrawContestScore() {
    const GameStatus &s = st();
    const DisplaySizeRecord d = screen();
    // Placed on the opposite side from the scoreboard, which is the same side as the count row.
    // OVERLAY_CountRow moves down in a contest to stay clear of it.
    const int32_t w = OVTEXT_Width("WWWWWWWWWWWW"), x = stance() ? 10 : d.width - w - 10;
    const int32_t current = HRD_CurrentIndex() & 1;
    // OVERLAY_Bar clears the lowest two flag bits, so the 1 changes nothing and a plain opaque bar
    // is drawn.
    OVERLAY_Bar(x, 10, w, 1);
    // Three rows under the heading: two for the contestants and the last for the outs.
    OVERLAY_FramedPanel(x, u() + 10, w, 3 * u());
    OVERLAY_SetTextColour(white());
    char ordinal[16], line[48], fitted[NAME_LENGTH];
    lowerordinal(ordinal, s.inning);
    snprintf(line, sizeof line, "%s %s", current == 0 ? "Top" : "Bottom", ordinal);
    OVTEXT_DrawCentred(line, x + w / 2, 10);
    // Names get three quarters of the width less the left inset and four pixels, which leaves the
    // right quarter for the totals. With w 200 and scale 1 the limit is 135.
    const int32_t limit = int32_t(float(3 * w / 4) - 11.0f * xs() - 4.0f);
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t y = (i + 1) * u() + 10;
        OVERLAY_SetTextColour(i == current ? OVC_GREEN : OVC_WHITE);
        // Both contestants' names are in the list of side 0, at slots 0 and 1, unlike in a game,
        // where each team has its own list.
        NAME_Abbreviate(fitted, sizeof fitted, GameArea.names[0][i], limit, OVTEXT_Width, 0);
        OVTEXT_DrawLeft(fitted, int32_t(float(x) + 11.0f * xs()), y);
        snprintf(line, sizeof line, "%d ", HRD_TotalHomeRuns(i));
        OVTEXT_DrawRight(line, int32_t(float(x + w) - 6.0f * xs()), y);
    }
    OVERLAY_SetTextColour(white());
    const int32_t outs = HRD_Outs();
    snprintf(line, sizeof line, "%d Out%s", outs, outs == 1 ? "" : "s");
    OVTEXT_DrawCentred(line, x + w / 2, 3 * u() + 10);
}

void OVERLAY_CountRow(const char *left, const char *centre, const char *right) {
    const DisplaySizeRecord d = screen();
    // The row is 105 units wide with a margin of 20. On a display 640 wide at scale 1 it starts at
    // 20 or at 515.
    const int32_t x = stance() == 1 ? int32_t(20.0f * xs()) : d.width - int32_t(105.0f * xs()) - int32_t(20.0f * xs());
    int32_t y = int32_t(7.0f * ys());
    // A contest has its score at the top of the same side, so the row drops by 110 units, from 7
    // to 117 at scale 1.
    if (st().contest) y = int32_t(float(y) + 110.0f * ys());
    OVERLAY_TextRow(left, centre, right, x, y, int32_t(105.0f * xs()), 0, ROW_SEETHROUGH);
}

void OVERLAY_DrawCount() {
    const GameStatus &s = st();
    // The pitch speed is drawn through OVERLAY_CountRow too, so the count has to stay away while
    // it is shown or the two would overlap.
    if (OVERLAY_IsShown(OVL_PITCHSPEED) || s.phase == 3) return;
    char outs[16], count[16];
    snprintf(outs, sizeof outs, "%d Out", s.outs);
    // In phases 12 to 19 balls and strikes are left out and the outs move to the centre of the
    // row.
    if (s.phase >= 12 && s.phase <= 19) {
        OVERLAY_CountRow(nullptr, outs, nullptr);
        return;
    }
    snprintf(count, sizeof count, "%d - %d", s.balls, s.strikes);
    OVERLAY_CountRow(count, nullptr, outs);
}

void OVERLAY_DrawWind() {
    const GameTiming &t = GameArea.timing;
    if (!OverlayOptions.wind || t.windSpeed == 0 || OVERLAY_IntroPanelShown()) return;
    const DisplaySizeRecord d = screen();
    const int32_t w = d.width, W = OVTEXT_Width("100000 MPH ");
    const float h2 = float(d.height) / 2.0f;
    // The translucency found on entry is kept here and put back at the end, because the drawing
    // below switches it several times.
    const int32_t kept = OVERLAY_SetTranslucent(-1);
    // Scales the stored speed by 25631 / 2^32 and drops the fraction: 1675700 becomes 10. The
    // product is far beyond 32 bits, so it has to be formed in 64.
    const int32_t mph = int32_t((int64_t(t.windSpeed) * 0x641f) >> 32);
    // The angle is taken relative to the camera's yaw, so the arrow turns as the view turns.
    const int32_t a = t.windDirection - CurrentView.yaw;
    const int32_t s = angsin(a), c = angcos(a);
    char speed[32];
    snprintf(speed, sizeof speed, "%d MPH", mph);
    // The panel is four and a half rows tall, centred on half the display height. The caption
    // takes the top row and the speed the bottom one, leaving two and a half rows for the arrow.
    const float b = 4.5f * float(u());
    const int32_t top = int32_t(h2 - b / 2.0f - 1.0f), tall = int32_t(b + 2.0f);
    const uint32_t frame = OVERLAY_ApplyTranslucency(OVC_WHITE);
    OVERLAY_FillBox(w - W - 22, top, W + 4, 1, frame);
    OVERLAY_FillBox(w - W - 22, int32_t(h2 + b / 2.0f), W + 4, 1, frame);
    OVERLAY_FillBox(w - W - 22, top, 2, tall, frame);
    OVERLAY_FillBox(w - 20, top, 2, tall, frame);
    OVERLAY_SetTranslucent(1);
    OVERLAY_FillBox(w - 20 - W, int32_t(h2 - b / 2.0f), W, int32_t(b), OVERLAY_ApplyTranslucency(OVC_BLACK));
    OVERLAY_SetTextColour(white());
    const int32_t cx = w - 20 - W + W / 2;
    OVTEXT_DrawCentred(gametext(411), cx, int32_t(h2 - b / 2.0f));
    OVTEXT_DrawCentred(speed, cx, int32_t(h2 + b / 2.0f - float(u())));
    OVERLAY_SetTranslucent(0);
    // A wind that rounds down to 0 MPH still gets its panel but no arrow.
    if (mph != 0) {
        // Turns a point given as p along the arrow and q across it into screen pixels. The sine
        // and cosine are in 16.16, hence the shift, and 20 units make one pixel at scale 1. With s
        // 0 and c 65536, p -540 lands 27 pixels above the centre.
        auto point = [&](int32_t p, int32_t q, int32_t *sx, int32_t *sy) {
            const int64_t across = (int64_t(p) * s + int64_t(q) * c) >> 16;
            const int64_t down = (int64_t(p) * c - int64_t(q) * s) >> 16;
            *sx = int32_t(float(cx) + float(across / 20) * xs());
            *sy = int32_t(h2 + float(down / 20) * ys());
        };
        // The tip is at o - along and the base at o + along, so the arrow points towards negative
        // p. The large head at -350 runs from -540 to -160 and is 250 wide to each side.
        auto triangle = [&](int32_t o, float k) {
            const int32_t along = int32_t(190.0f * k), wide = int32_t(250.0f * k);
            int32_t x0, y0, x1, y1, x2, y2;
            point(o - along, 0, &x0, &y0);
            point(o + along, wide, &x1, &y1);
            point(o + along, -wide, &x2, &y2);
            HUD_Triangle(x0, y0, x1, y1, x2, y2, OVC_YELLOW);
        };
        triangle(-350, 1.0f);
        // Stronger wind shortens the cycle: 10 MPH gives 23 steps, and 25 MPH or more gives 8. The
        // added 8 keeps the modulo below from ever dividing by zero.
        const int32_t period = (mph < 25 ? 25 - mph : 0) + 8;
        const int32_t phase = int32_t((TimerTicks.load() / 4) % uint32_t(period));
        // The three small heads start at -50, 250 and 550 and slide 300 units towards the large
        // one during a cycle. Each ends about where the one ahead of it began, so the restart does
        // not show as a jump.
        for (int32_t j = 1; j <= 3; ++j) triangle(-350 + 300 * j - phase * 300 / period, 0.5f);
    }
    OVERLAY_SetTranslucent(kept);
}

// ---- score bug ----

namespace {
// Gives the size at which OVERLAY_DrawPart will draw the part, truncated in the same way, so
// places worked out from it match the picture.
void partscaled(int32_t part, int32_t *w, int32_t *h) {
    OVERLAY_PartSize(part, w, h);
    *w = int32_t(float(*w) * xs());
    *h = int32_t(float(*h) * ys());
}
// Rounds a 16.16 value to the nearest integer by adding a half before the shift: 0x18000 gives 2.
int32_t round16(int64_t v) { return int32_t((v + 0x8000) >> 16); }
}  // namespace

void OVERLAY_DrawScoreBug() {
    const GameStatus &s = st();
    if (OVERLAY_IsListed(OVL_SUBSTITUTION) || s.opening || s.phase >= 26) return;
    // The variant display comes in addition to the bug; there is no return here, so the radar, the
    // dots and the count still follow. The plain scoreboard stands in when no hook is set.
    if (OVERLAY_ScoreVariant() != 0) {
        if (OverlayHooks.drawscorevariant) OverlayHooks.drawscorevariant();
        else OVERLAY_DrawScoreboard();
    }
    int32_t pw, ph;
    partscaled(OVPART_RADAR, &pw, &ph);
    const int32_t y = int32_t(34.0f * ys());
    const int32_t x = stance() == 0 ? screen().width - pw - int32_t(28.0f * xs()) : int32_t(28.0f * xs());
    // Without a scene device only the radar picture and its mark are skipped. The dots and the
    // count are still drawn at the same place.
    if (SceneDevice.kind != SCENE_NODEVICE) {
        OVERLAY_DrawPart(OVPART_RADAR, x, y);
        OVERLAY_MarkRect(x - 4, y - 4, pw + 8, ph + 8);
    }
    if (OverlayHooks.drawrunpanel) OverlayHooks.drawrunpanel();
    OVERLAY_DrawRunnerDots(OVPART_RADAR, x, y, 26);
    OVERLAY_DrawCount();
}

void OVERLAY_DrawRunnerDots(int32_t part, int32_t x, int32_t y, int32_t inset) {
    int32_t dw, dh;
    partscaled(part, &dw, &dh);
    // 46340 is the square root of one half in 16.16, the sine and cosine of 45 degrees. With it
    // the field is turned so that its diagonal runs up and down the radar.
    constexpr int64_t c = 46340;
    // Below a scale of 0.7 the small dot is used instead of a shrunken big one.
    const int32_t dot = xs() >= 0.7f ? OVPART_RUNBIG : OVPART_RUNSMALL;
    for (uint32_t offset : GameArea.runners) {
        const FieldActor *a = GAME_Actor(offset);
        // An entry that leads to no actor has no runner and gets no dot.
        if (!a) continue;
        // Moves the origin to x -684.48, z 684.48, the point drawn at the middle of the radar.
        const int64_t fx = int64_t(double(a->anim.pos[0]) + 684.48), fz = int64_t(double(a->anim.pos[2]) - 684.48);
        // A runner at x 0, z 0 has fx 684 and fz -684. The two rounded terms are 484 and -484, so
        // uu is 0 and vv is 968: on the centre line, at the lower end.
        const int32_t uu = round16(fx * c) + round16(fz * c), vv = round16(fx * c) - round16(fz * c);
        const int32_t px = int32_t(double(uu) / 1018.08 * double(float(dw) - float(inset) * xs()) * 0.5);
        const double across = double(float(dh) - float(inset) * ys());
        // Positive vv goes down and is divided by 968, negative goes up and is divided by 1068.48,
        // as the field reaches further on that side of the centre. With a part 126 high, scale 1
        // and inset 26, vv 968 gives 50 pixels.
        const int32_t py = int32_t(vv > 0 ? double(vv) / 968.0 * across * 0.5 : double(vv) / 1068.48 * across * 0.5);
        const int32_t cx = x + dw / 2 + px, cy = y + dh / 2 + py;
        int32_t w, h;
        OVERLAY_PartSize(dot, &w, &h);
        // Up to scale 1 the dot keeps its own pixel size, so it stays visible on small displays.
        // Above that it grows with the scale, and the scaled size is worked out here to centre
        // what OVERLAY_DrawPart draws.
        if (xs() <= 1.0f) {
            OVERLAY_DrawSprite(dot, cx - w / 2, cy - h / 2);
            OVERLAY_MarkRect(cx - w / 2, cy - h / 2, w, h);
        } else {
            const int32_t sw = int32_t(float(w) * xs()), sh = int32_t(float(h) * ys());
            OVERLAY_DrawPart(dot, cx - sw / 2, cy - sh / 2);
            OVERLAY_MarkRect(cx - sw / 2, cy - sh / 2, sw, sh);
        }
    }
}

// ---- cards ----

void OVERLAY_DrawPlayerCard(const char *caption, const FieldActor *actor, int32_t x, int32_t y, int32_t width,
                            int32_t lines, int32_t direction) {
    // Kept so that a caller drawing in either mode finds its translucency unchanged after the
    // card.
    const int32_t kept = OVERLAY_SetTranslucent(-1);
    OVERLAY_SetTranslucent(0);
    const int32_t logoside = actor ? ACTOR_Side(actor) : 0;
    // The sign of e says where the logo goes: negative for the left, positive for the right, 0 for
    // none. With direction -1 and a logo 60 wide, e is -60 and OVERLAY_TextRow widens the bar by
    // 60 and moves its text right by as much.
    const int32_t e = direction ? direction * OVERLAY_LogoWidth(logoside) : 0;
    char left[24] = "";
    if (actor) {
        char pos[4];
        OVERLAY_PositionText(pos, ACTOR_Side(actor), ACTOR_RosterSlot(actor));
        snprintf(left, sizeof left, "%s %d", pos, number(ACTOR_Side(actor), ACTOR_RosterSlot(actor)));
    }
    const int32_t b = OVERLAY_BarHeight();
    // Any caption, even an empty one, takes the place of the name and the average. The batting
    // help passes an empty string for just this.
    if (caption) {
        OVERLAY_TextRow(left, caption, nullptr, x, y, width, 0, 5);
    } else {
        char fitted[NAME_LENGTH] = "", average[16] = "";
        if (actor) {
            // The name gets what the position, number and average leave free, measured on a sample
            // of all three.
            NAME_Abbreviate(fitted, sizeof fitted, name(ACTOR_Side(actor), ACTOR_RosterSlot(actor)),
                            width - OVTEXT_Width("SS  88 .888"), OVTEXT_Width, 0);
            // Only the player now batting has his average shown; for others the right column stays
            // empty.
            if (actor == batter()) STATS_BattingAverage(ACTOR_Side(actor), ACTOR_RosterSlot(actor), average, 0, 0);
        }
        OVERLAY_TextRow(left, fitted, average, x, y, width, e, 0x15);
    }
    // The rows below the heading are only a see-through background. The caller writes their text
    // after this returns.
    if (lines > 0) {
        OVERLAY_SetTranslucent(1);
        OVERLAY_MarkRect(x, y + b, width + std::abs(e), lines * b);
        OVERLAY_Box(x, y + b, width + std::abs(e), lines * b, OVERLAY_ApplyTranslucency(OVC_BLACK));
    }
    if (e != 0) {
        OVERLAY_SetTranslucent(0);
        // Centred over the heading and its extra rows. With one extra row, bars of 20 and a logo
        // 60 high, the logo starts 10 above the card.
        OVERLAY_DrawLogo(logoside, e > 0 ? x + width : x, y + ((lines + 1) * b - OVERLAY_LogoHeight(logoside)) / 2);
    }
    OVERLAY_SetTranslucent(kept);
}

namespace {
// Finds the place shared by the batter card and the batting help, near the bottom of the screen: 8
// units from the left edge when stance() is nonzero, otherwise with its right end 8 units from the
// right edge. The room reserved is 260 units plus the logo of side 0.
void cardplace(int32_t *x, int32_t *y) {
    const DisplaySizeRecord d = screen();
    *x = stance() ? int32_t(8.0f * xs())
                  : int32_t(float(d.width - OVERLAY_LogoWidth(0)) - 260.0f * xs() - 8.0f * xs());
    *y = d.height - 3 * OVERLAY_LogoHeight(0) / 4 - d.height / 100;
}
bool helpon() { return (GameSetupBlock.options & 0x100) != 0; }
}  // namespace

void OVERLAY_DrawBatterCard() {
    const GameStatus &s = st();
    if (!s.atbatview) return;
    const DisplaySizeRecord d = screen();
    const int32_t W = int32_t(0.4f * float(d.width));
    const FieldActor *b = batter();
    // The batting help is drawn at this same place, so the card gives way when help is on and the
    // batter's side has a controller.
    if (b && !OVERLAY_IntroPanelShown() && !(helpon() && INPUT_SideHasController(ACTOR_Side(b)))) {
        int32_t x, y;
        cardplace(&x, &y);
        OVERLAY_SetTranslucent(1);
        OVERLAY_MarkRect(x, y, int32_t(float(OVERLAY_LogoWidth(0)) + 260.0f * xs()), 2 * OVERLAY_BarHeight());
        OVERLAY_DrawPlayerCard(nullptr, b, x, y, int32_t(260.0f * xs()), 1, stance() ? -1 : 1);
        OVERLAY_SetTextColour(white());
        char today[32];
        snprintf(today, sizeof today, "Today %d - %d", STATS_GameStat(ACTOR_Side(b), ACTOR_RosterSlot(b), 1, 17, 0),
                 STATS_GameStat(ACTOR_Side(b), ACTOR_RosterSlot(b), 1, 1, 0));
        // Centred in the 260 units that hold text. A logo on the left shifts that area right by
        // the logo's width.
        OVTEXT_DrawCentred(today, int32_t(float(x) + 130.0f * xs()) + (stance() ? OVERLAY_LogoWidth(0) : 0), y + u());
        OVERLAY_SetTranslucent(0);
    }
    // The pitcher's line does not depend on the batter card above; it needs only OverlayInfoFlag
    // and a pitcher.
    const FieldActor *p = pitcher();
    if (OverlayInfoFlag && p) {
        const int32_t side = ACTOR_Side(p), slot = ACTOR_RosterSlot(p);
        char num[8], fitted[NAME_LENGTH], era[16] = "";
        snprintf(num, sizeof num, "%d", number(side, slot));
        // A fixed sample gives the limit, so a long name is shortened the same way whatever number
        // or average stands beside it.
        NAME_Abbreviate(fitted, sizeof fitted, name(side, slot), OVTEXT_Width(PITCHER_SAMPLE), OVTEXT_Width, 0);
        STATS_Era(side, slot, era, 0, 9);
        OVERLAY_TextRow(num, fitted, era, d.width / 2 - W / 2, int32_t(8.0f * ys()), W, 0, 0x15);
    }
}

// ---- control help ----

const char *OVERLAY_BattingHelpText(int32_t kind) {
    // Kinds 1, 5 and 7 share one line. Kind 0 and any value not listed get the line with letter
    // keys.
    switch (kind) {
    case 1: case 5: case 7: return "  \x97" "  Power  \x92" "  Normal  \x93" "  Bunt ";
    case 2: return "  \x90" "  Power  \x98" "  Normal  \x99" "  Bunt  ";
    case 3: return "  \x90" "  Power  \x91" "  Bunt  ";
    case 4: return "  [ Right ] Power  [ Left ] Normal";
    case 6: return "  \x90" "  Power  \x91" "  Normal  \x98" "  Bunt  ";
    default: return "  A  Power  S  Normal  D  Bunt  ";
    }
}

const char *OVERLAY_PitchingHelpLine(int32_t kind, int32_t line, char *buffer, size_t size) {
    // This kind gets a constant string and leaves the buffer untouched, so callers must use the
    // returned pointer and not their buffer.
    if (kind == 4) return line == 0 ? "Left Click - Pitch Ball/Strike" : "Right Click - Pickoff/Pitchout";
    static const char *const buttons[8][2] = {
        {"S", "D"}, {"\x92", "\x93"}, {"\x98", "\x99"}, {"\x90", "\x91"}, {"", ""}, {"\x92", "\x93"},
        {"\x91", "\x98"}, {"\x92", "\x93"},
    };
    // Kinds outside the table fall back to row 0, the letter keys. Row 4 is blank because kind 4
    // has already returned.
    const int32_t k = kind >= 0 && kind <= 7 ? kind : 0;
    snprintf(buffer, size, "%s+\x89\x88\x86 \x87%s", buttons[k][line ? 1 : 0], line ? " - Ball" : " - Strike");
    return buffer;
}

void OVERLAY_DrawHelp() {
    if (!helpon()) return;
    const GameStatus &s = st();
    // A contest shows the batting help in nearly every phase without asking whether the batter is
    // human. Phase 0x20 and phases 0x24 to 0x28 go on to the ordinary tests below.
    if (s.contest && !(s.phase == 0x20 || (s.phase >= 0x24 && s.phase <= 0x28))) {
        OVERLAY_DrawBattingHelp();
        return;
    }
    const FieldActor *b = batter(), *p = pitcher();
    if (b && human(b) && s.atbatview == 1 && s.phase <= 6) OVERLAY_DrawBattingHelp();
    // The pitching help starts at the same height, top centre, as the pitcher's line of
    // OVERLAY_DrawBatterCard, which is drawn when OverlayInfoFlag is set. That flag therefore has
    // to be clear here.
    if (p && human(p) && s.atbatview == 1 && s.phase == 6 && !OverlayInfoFlag && s.nextpitch != PAD_NOPITCH)
        OVERLAY_DrawPitchingHelp();
}

void OVERLAY_DrawBattingHelp() {
    const FieldActor *b = batter();
    if (!b) return;
    const GameStatus &s = st();
    // The side is used only to move the text past a logo on the left. In a contest it comes from
    // the contestant's index: 0 gives side 1, anything else side 0.
    const int32_t side = s.contest ? (HRD_CurrentIndex() == 0 ? 1 : 0) : ACTOR_Side(b);
    const int32_t kept = OVERLAY_SetTranslucent(1);
    const int32_t W = int32_t(260.0f * xs());
    int32_t x, y;
    cardplace(&x, &y);
    // The empty caption keeps the name and average off the heading, and the single extra row is
    // the background for the help text.
    OVERLAY_DrawPlayerCard("", b, x, y, W, 1, stance() ? -1 : 1);
    OVERLAY_SetTextColour(white());
    OVTEXT_DrawLeft(OVERLAY_BattingHelpText(devicekind(b)), x + W / 12 + (stance() ? OVERLAY_LogoWidth(side) : 0),
                    y + u());
    OVERLAY_SetTranslucent(kept);
}

void OVERLAY_DrawPitchingHelp() {
    const GameStatus &s = st();
    if (s.phase != 6) return;
    // The pitch panel takes the place of this help once a pitch has been chosen.
    if (OVERLAY_IsShown(OVL_PITCHPANEL) && s.nextpitch != PAD_NOPITCH) return;
    const int32_t ws = OVTEXT_Width("Right Click - Pickoff/Pitchout     ");
    const int32_t px = screen().width / 2 - ws / 2, b = OVERLAY_BarHeight();
    OVERLAY_TextRow(nullptr, "Pitch Location", nullptr, px, int32_t(8.0f * ys()), ws, 0, 0);
    // Two rows and four pixels, directly under the title bar; the lines inside start three pixels
    // down.
    OVERLAY_FramedPanel(px, int32_t(float(b) + 8.0f * ys()), ws, 2 * b + 4);
    const int32_t kind = devicekind(pitcher());
    char line[64];
    OVTEXT_DrawCentred(OVERLAY_PitchingHelpLine(kind, 0, line, sizeof line), px + ws / 2,
                       int32_t(float(b) + 8.0f * ys() + 3.0f));
    OVTEXT_DrawCentred(OVERLAY_PitchingHelpLine(kind, 1, line, sizeof line), px + ws / 2,
                       int32_t(float(2 * b) + 8.0f * ys() + 3.0f));
}

// ---- pitch overlays ----

void OVERLAY_DrawPitchSpeed(int32_t speed, int32_t) {
    char text[32];
    snprintf(text, sizeof text, "%d MPH\n", speed);
    // Uses the row of the count, which OVERLAY_DrawCount leaves free while this is shown.
    OVERLAY_CountRow(nullptr, text, nullptr);
}

void OVERLAY_DrawHitDistance() {
    const BallState &b = GameArea.ball;
    // Until the first landing the distance from base spot 0 is worked out afresh at each call.
    // Afterwards the last value stays, so the figure stops growing as the ball rolls.
    if (b.landings == 0) {
        // Dropping four bits turns sixteenths into whole feet: offsets of 4800 and 6400 become 300
        // and 400, which give 500 feet. The squares are summed in 64 bits so that they cannot
        // overflow.
        const int64_t dx = int64_t(b.pos[0] >> 4) - (GameArea.basespots[0][0] >> 4);
        const int64_t dz = int64_t(b.pos[2] >> 4) - (GameArea.basespots[0][2] >> 4);
        OverlayHitDistance = int32_t(std::sqrt(double(dx * dx + dz * dz)));
    } else if (st().contest && OverlayHitDistance > 0) {
        // In a contest the marker's depth replaces the measured value after landing. It is stored
        // negated, so 6400 becomes -400, the test for a positive value then fails and the
        // replacement is not repeated. The sign is dropped for display.
        OverlayHitDistance = -(b.marker[2] / 16);
    }
    const int32_t feet = std::abs(OverlayHitDistance);
    // Hits of 100 feet or less show no figure.
    if (feet <= 100) return;
    char text[32];
    snprintf(text, sizeof text, "%d FT", feet);
    const DisplaySizeRecord d = screen();
    OVERLAY_TextPanel(d.width / 2, int32_t(float(d.height) * 0.76f - 25.0f), text, 2, 0, 0, 0);
}

void OVERLAY_DrawPitchBox() {
    if (!OverlayOptions.pitchlocation || GameArea.ball.kind != BALLKIND_PITCHED) return;
    const int32_t *l = GameArea.ball.plate;
    // Four corners around the plate point, in the order top, top, bottom, bottom around the
    // outline. An offset of 1.414 on both x and z is 2 along the diagonal, so the box is 4 by 4
    // before the casts cut the fractions.
    const int32_t points[12] = {
        int32_t(l[0] - 1.414), int32_t(l[1] + 2), int32_t(l[2] - 1.414), int32_t(l[0] + 1.414), int32_t(l[1] + 2),
        int32_t(l[2] + 1.414), int32_t(l[0] + 1.414), int32_t(l[1] - 2), int32_t(l[2] + 1.414),
        int32_t(l[0] - 1.414), int32_t(l[1] - 2), int32_t(l[2] - 1.414),
    };
    int32_t s[8];
    OVERLAY_ProjectPoints(4, points, s);
    // Depends on the corner order above: points 0 and 3 form the left edge, 1 and 2 the right, 0
    // and 1 the top, 2 and 3 the bottom. Three pixels are added all round for the lines.
    const int32_t x0 = std::min(s[0], s[6]) - 3, y0 = std::min(s[1], s[3]) - 3;
    const int32_t x1 = std::max(s[2], s[4]) + 3, y1 = std::max(s[5], s[7]) + 3;
    OVERLAY_MarkRect(x0, y0, x1 - x0, y1 - y0);
    const uint32_t yellow = OVERLAY_ApplyTranslucency(OVC_YELLOW);
    for (int32_t i = 0; i < 4; ++i) {
        // Wraps from the last corner to the first, so the fourth line closes the box.
        const int32_t j = (i + 1) % 4;
        HUD_Line(s[2 * i], s[2 * i + 1], s[2 * j], s[2 * j + 1], yellow);
    }
}
