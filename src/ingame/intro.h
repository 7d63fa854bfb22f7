// Player introductions: the short statistical remark about a batter or
// pitcher made between pitches (which remark, whether his numbers are worth
// it, its text), and the wide panel near the bottom of the screen that
// carries it for 113 drawn frames; and the due-up cards of a half-inning's
// start; and the line score. The remarks draw from the library's
// generator, never the ball game's, and the per-player memories they keep in
// FieldActor::statLine are presentation state the simulation never reads.
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

struct FieldActor;

// ---- the remarks ----
// Kinds that make text: 0 today's hits, 11 home runs, 12 runs batted in,
// 27 earned-run average, 28 strikeouts, 29 wins, 30 saves.
enum : int32_t {
    INTRO_TODAY = 0, INTRO_HOMERUNS = 11, INTRO_RBI = 12, INTRO_ERA = 27, INTRO_STRIKEOUTS = 28, INTRO_WINS = 29,
    INTRO_SAVES = 30,
};
// (kind, weight) byte pairs; the last weight is 255.
struct IntroPick {
    uint8_t kind, weight;
};
extern const IntroPick IntroBatterTable[];
extern const IntroPick IntroNextBatterTable[];
extern const IntroPick IntroPitcherTable[];

// statLine bytes: 0..1 the leader categories said, 2..5 the recent kinds.
constexpr int32_t INTRO_LEADERBYTES = 2, INTRO_RECENTBYTES = 4;

void STATLINE_ShowIntro(FieldActor *actor);
void STATLINE_ShowNextBatterIntro(FieldActor *actor);
void STATLINE_ShowPitcherIntro(FieldActor *actor);
int32_t STATLINE_BuildIntro(int32_t kind, FieldActor *actor);   // 1 when a line was built and shown
int32_t STATLINE_PickKind(const IntroPick *table);
int32_t STATLINE_LeaderCheck(FieldActor *actor, int32_t *scope, int32_t *standing, int32_t *category, int32_t *kind);
// The projected season total, -1 when none is given.
int32_t STATLINE_OnPace(int32_t count, int32_t games, int32_t seasongames);
int32_t STATLINE_RecentlyShown(const FieldActor *actor, int32_t kind);
void STATLINE_RememberKind(FieldActor *actor, int32_t kind);
// The league (0, 1) of a team id.
int32_t STATLINE_League(int32_t team);

// ---- the panel ----
constexpr int32_t INTRO_BODY = 252, INTRO_LINES = 5, INTRO_COLUMNS = 8;
constexpr int32_t INTRO_APPEAR = 7, INTRO_HOLD = 100, INTRO_LEAVE = 6;
struct IntroPanelRecord {
    uint32_t player;             // the actor whose line is shown, an offset into the game area (0 none)
    int32_t shown;
    int32_t appear, hold, leave;   // frame counters
    char body[INTRO_BODY + 1];   // laid out: tabs and line ends are zeros; body[252] is always 0
    int16_t lines;               // 1..5
    int16_t columns[INTRO_LINES][INTRO_COLUMNS];   // starts in body; 252 (empty) where there is none
    int16_t liney[INTRO_LINES];  // pixels below the first line
    int16_t columnx[INTRO_COLUMNS];   // pixels from the text's left edge
};
extern IntroPanelRecord IntroPanel;
// Set while the statistics card is up: the panel then stays and its
// counters stand still.
extern uint8_t OverlayStatCardUp;

void OVERLAY_SetIntroPanelText(const char *body);
void OVERLAY_StartIntroPanel();   // the counters of a new line, shown
void OVERLAY_DrawIntroPanel();
void OVERLAY_CloseIntroPanel();
// The wrap width of the layout and the pixel width of the kind-0 game line.
int32_t OVERLAY_IntroWrapWidth();

// ---- the due-up cards (dueup.cpp) ----
// The roster slot of the batter i places after the side's current one
// (the designated hitter in the pitcher's spot).
int32_t OVERLAY_DueUpSlot(int32_t side, int32_t i);
void OVERLAY_DrawDueUp(int32_t state);

// ---- the line score (linescore.cpp) ----
// Nine inning columns from `first` (0-based), then runs, hits and errors;
// row 0 is side 1's (it bats first), row 1 side 0's; -1 a blank cell.
struct LineScoreView {
    int32_t first;
    char labels[12][3];
    int32_t cells[2][12];
};
extern LineScoreView LineScoreShown;
void OVERLAY_BuildLineScore();
void OVERLAY_DrawLineScore();

// ---- the pause page's matchup panel (matchup.cpp) ----
// The energy bar's colour: green from 40 percent of his stamina rating's
// energy, orange from 25, else red.
uint32_t OVERLAY_EnergyColour(int32_t energy, int32_t rating);
void OVERLAY_PitcherCountLine(char *out, size_t size, int32_t balls, int32_t strikes, int32_t strikeouts);
void OVERLAY_PitcherPitchLine(char *out, size_t size, int32_t pitches, int32_t hits);
void OVERLAY_DrawMatchupPanel();
