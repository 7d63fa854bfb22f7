// The play-state machine as the loop drives it: the handler table indexed by
// the state number stored in the game area (a number, never an address, so
// a saved game names only states that exist), the states that open the game,
// a half-inning and an at-bat, the choice between the next pitch, the next
// batter and the end of a half-inning, the change of sides and the test of
// whether the game is decided.
#pragma once
#include <cstdint>

#include "ballgame/eventlog.h"

struct FieldActor;

constexpr uint32_t PLAY_STATES = 64;   // the save's bound on a stored state number
using PlayStateHandler = void (*)();
// One handler per state number; an empty entry does nothing. The table
// starts filled with the machine's states; tests may put their own in.
extern PlayStateHandler PlayStates[PLAY_STATES];

// State numbers. Each has its phase byte (PlayPhases); the replay wait has
// phase 3 and sits after the 29 states of the innings.
enum : uint32_t {
    PS_INTRO = 0, PS_HALFSTART, PS_BATTERUP, PS_PREPITCH, PS_PITCHSELECT, PS_WINDUP, PS_PICKOFF,
    PS_PITCHINFLIGHT, PS_CALLSTRIKE, PS_CALLBALL, PS_AFTERCALL, PS_BALLINPLAY, PS_HOMERUN, PS_HOMERUNTROT,
    PS_WAITRUNNERS, PS_DEADBALL, PS_BALLFOUR, PS_WALK, PS_LIVEBALL, PS_PLAYOVER, PS_RESETFIELD,
    PS_SCOREPLAY, PS_NEXTPITCH, PS_HALFEND, PS_CHANGESIDES, PS_GAMEOVER, PS_GAMEOVERWAIT,
    PS_FINALSCENE, PS_ENDGAME, PS_WAITREPLAY, PS_MACHINE,
};
extern const uint8_t PlayPhases[PS_MACHINE];

// Sets the state number and the phase byte together.
void PLAY_SetState(uint32_t state, uint8_t phase);
void PLAY_Go(uint32_t state);   // a state of the machine with its own phase
void PLAY_Start();              // the first state, the intro's counters cleared
void PLAY_RunState();           // the current state's handler, once
void PLAY_ClearFlags();         // the two play flags
void PLAY_InstallStates();      // the machine's handlers back into the table
// The pitch leaves the pitcher's hand at the release point (field units).
void PLAY_ReleasePitch(const int32_t release[3]);

// The play flags: the fielders must be placed before the next batter; the
// ticks since the play was over.
enum : int32_t { PLAYFLAG_PLACEFIELDERS = 0, PLAYFLAG_PLAYOVERTICKS = 1 };

int32_t PLAY_IsGameOver();          // 1 when the game is decided now
int32_t PLAY_VisitorsNotBehind();   // the winning side at the end: 1 visitors, 0 home
void PLAY_SetRoles();
FieldActor *PLAY_BatterFromOrder(int32_t side, int32_t k);
void PLAY_AdvanceOrder();
void PLAY_SetBatter();
void PLAY_PlaceFielders();          // both sides: the batting side to its dugout, the fielders to their spots
void PLAY_PlaceFieldingSide();      // the fielding side set for the pitch, the pitcher to his controller

// The handlers this machine holds.
void PLAY_GameIntro();
void PLAY_HalfInningStart();
void PLAY_BatterUp();
void PLAY_WaitReplayEnd();
void PLAY_NextPitchOrBatter();
void PLAY_HalfInningEnd();
void PLAY_ChangeSides();
void PLAY_GameOver();
void PLAY_GameOverWait();
void PLAY_FinalScene();
void PLAY_EndGame();

// The end of the game's commentary: the final score's kind from the
// winner's and the loser's runs and hits (0..4), and the lines.
int32_t PLAY_FinalScoreKind(int32_t winruns, int32_t winhits, int32_t loseruns, int32_t losehits);
void PLAY_FinalCommentary();
int32_t PLAY_FirstTimeUp(const FieldActor *batter);   // 1 before his first plate appearance today
void PLAY_InningSummaryCommentary();   // the half-inning's summary, before its marker is logged

// The batter's line for the overlay (presentation only, not saved).
extern char PlayBatterLine[64];
