// The overlay list: which 2D overlays are up over the ballpark, their timers
// (advanced once per logic tick), the substitution-notice queue, the replay
// director's draw filter, and the per-frame pass that draws the fixed
// elements and every listed overlay. The ball game shows and hides overlays
// by OverlayId through its service table; it never draws one. Main thread
// only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ballgame/overlayid.h"

struct FieldActor;

constexpr int32_t OVERLAY_SLOTS = 10;
constexpr int32_t OVERLAY_SUBQUEUE = 10;

// Slot states: 0 and up active (the updater's age or phase).
enum : int16_t { OVS_CLOSED = -1, OVS_CLOSING = -2 };

struct OverlaySlot {
    int16_t id;
    int16_t state;
    uint8_t reshown;
    int32_t parameter;           // a value: the call word's index, a speed, an actor offset; never an address
};

struct SubstitutionEntry {
    uint8_t player, replaced, position;   // roster indices 0..24, position 0..9
};

struct OverlayListRecord {
    int16_t count;
    OverlaySlot slots[OVERLAY_SLOTS];
    uint8_t subside;                                     // the side whose notice is up
    uint8_t subcount[2];
    SubstitutionEntry subs[2][OVERLAY_SUBQUEUE];
};
extern OverlayListRecord Overlays;

struct OverlayFilterRecord {
    uint8_t on;
    int32_t ids[4];              // -1 free
};
extern OverlayFilterRecord OverlayFilter;

// The at-bat information flag (the half-inning start and the at-bat update
// set and clear it) and the kept hit distance of the contest, feet.
extern uint8_t OverlayInfoFlag;
extern int32_t OverlayHitDistance;

// Words of the umpire's call, by index; the call overlay's parameter is one.
enum : int32_t {
    CALL_STRIKE, CALL_BALL, CALL_FOUL, CALL_OUT, CALL_SAFE, CALL_WALK, CALL_GROUNDRULEDOUBLE, CALL_INFIELDFLY,
    CALL_WORDS,
};
const char *OVERLAY_CallWord(int32_t index);   // null outside the table
int32_t OVERLAY_CallIndex(const char *word);   // -1 for a word not in the table

// Options the overlays read that the option pages edit: the pitch-location
// box and the wind indicator (both on by default).
struct OverlayOptionsRecord {
    uint8_t pitchlocation, wind;
};
extern OverlayOptionsRecord OverlayOptions;

// What later overlays and other modules add; null entries draw nothing
// (the replay control state 7 = no panel).
struct OverlayHooksRecord {
    void (*drawpitchpanel)();
    void (*drawsettings)(int32_t id, int32_t parameter);
    void (*drawcontestbox)();
    void (*drawconteststats)();
    void (*drawreplaypanel)();
    int32_t (*replaycontrolstate)();
    int32_t (*drawstatcard)(int32_t card);   // the card's next value
    void (*drawrunpanel)();
    void (*drawscorevariant)();
    // The commentary's notice announcements (code, player id, team, batting).
    void (*saystatoverlay)(int32_t code, int32_t player, int32_t team, int32_t batting);
    void (*saystatoverlayteam)(int32_t code, int32_t player, int32_t team, int32_t batting);
    void (*setpriority)(int32_t priority);
    // The commentary's spoken leader remark (player id, scope 1 both leagues
    // or 2 + league, standing 1 leads .. 3 top twenty, category).
    void (*sayplayerintro)(int32_t player, int32_t scope, int32_t standing, int32_t category);
    // The in-game mouse plays: no introduction remark is made meanwhile.
    int32_t (*mouseactive)();
};
extern OverlayHooksRecord OverlayHooks;
// The table the hooks start as: the notice's two announcements are kept in
// OverlayAnnouncements (the last 16, kind 0 the opening one, 1 the team's)
// until the commentary fills its entries; the spoken leader remark is kept
// there too, as kind 2 with the category as code, the scope as team and the
// standing as batting.
extern const OverlayHooksRecord OverlayStandInHooks;
struct OverlayAnnouncement {
    int32_t kind, code, player, team, batting;
};
constexpr int32_t OVERLAY_ANNOUNCEMENTS = 16;
extern OverlayAnnouncement OverlayAnnouncements[OVERLAY_ANNOUNCEMENTS];
extern int32_t OverlayAnnouncementCount;   // all made so far

// ---- the list ----
void OVERLAY_ResetList();
void OVERLAY_Show(int32_t id, int32_t parameter);
void OVERLAY_Hide(int32_t id);
int32_t OVERLAY_IsShown(int32_t id);
int32_t OVERLAY_IsListed(int32_t id);   // any state
void OVERLAY_HideAllButCall();
int32_t OVERLAY_SkipPressed();
void OVERLAY_Update();
void OVERLAY_DrawAll();
void OVERLAY_FilterBegin();
void OVERLAY_FilterAdd(int32_t id);
void OVERLAY_FilterEnd();
// The score-bug variant word (kept in the saved block).
int32_t OVERLAY_ScoreVariant();
void OVERLAY_SetInfoFlag();
void OVERLAY_ClearInfoFlag();
int32_t OVERLAY_IntroPanelShown();

// ---- the saved copy ----
constexpr size_t OVERLAY_SAVEDBYTES = 264;
// The list's 264-byte image, little-endian; parameters are written 0.
void OVERLAY_WriteImage(uint8_t out[OVERLAY_SAVEDBYTES]);
// What a load takes of an image: the score-bug variant word only (0 or 1;
// any other value reads 0). The list stays as it is (empty after a reset).
void OVERLAY_ReadImage(const uint8_t image[OVERLAY_SAVEDBYTES]);

// ---- the updaters ----
int32_t OVERLAY_UpdateDistance(int32_t state);
int32_t OVERLAY_UpdateSubstitutions(int32_t state);
int32_t OVERLAY_UpdatePitchSpeed(int32_t state);
int32_t OVERLAY_UpdateDueUp(int32_t state);
int32_t OVERLAY_QueueSubstitution(int32_t side, int32_t player, int32_t replaced, int32_t position);
// The announcement code of a queued substitution, -1 none.
int32_t OVERLAY_SubstitutionCode(int32_t side, const SubstitutionEntry &entry);

// ---- the drawers (overlaydraw.cpp) ----
void OVERLAY_DrawCall(int32_t word);
void OVERLAY_DrawDistance(int32_t state);
void OVERLAY_DrawSubstitutions(int32_t state);
void OVERLAY_DrawInningLine();
void OVERLAY_DrawScoreboard();
void OVERLAY_DrawContestScore();
void OVERLAY_CountRow(const char *left, const char *centre, const char *right);
void OVERLAY_DrawCount();
void OVERLAY_DrawWind();
void OVERLAY_DrawScoreBug();
void OVERLAY_DrawRunnerDots(int32_t part, int32_t x, int32_t y, int32_t inset);
void OVERLAY_DrawPlayerCard(const char *caption, const FieldActor *actor, int32_t x, int32_t y, int32_t width,
                            int32_t lines, int32_t direction);
void OVERLAY_DrawBatterCard();
void OVERLAY_DrawHelp();
void OVERLAY_DrawBattingHelp();
void OVERLAY_DrawPitchingHelp();
void OVERLAY_DrawPitchSpeed(int32_t speed, int32_t state);
void OVERLAY_DrawHitDistance();
void OVERLAY_DrawPitchBox();
const char *OVERLAY_BattingHelpText(int32_t kind);
const char *OVERLAY_PitchingHelpLine(int32_t kind, int32_t line, char *buffer, size_t size);

// ---- wiring ----
// Merges the overlay entries into the ball game's services and fills the
// scene's overlay hooks.
void OVERLAY_InstallServices();
