// The statistical simulator: games nobody watches, played plate appearance
// by plate appearance from the players' ratings, into the same per-player
// records a played ball game fills, so posting reads both alike.
//
// A game: the set-up clears SimArea and calls SIM_SetUpGame (both sides
// loaded, pitchers rested, line-ups placed); SIM_PlayGame plays it whole;
// posting (SCHEDULE_PostSimResult) books it. Everything runs on tables in
// memory: no allocation and no file access during play.
#pragma once
#include <cstdint>

#include "league/season.h"
#include "league/simstate.h"

// Progress codes handed to the progress callback.
enum : int32_t { SIMPROGRESS_HALFINNING = 1, SIMPROGRESS_OVER = 2, SIMPROGRESS_START = 3 };
// The inning at which an endless game is given up as a tie: the inning
// counter is one byte, and no two real line-ups get near it.
constexpr int32_t SIM_LASTINNING = 250;

// The computer manager's moves come from the line-up code above this
// module; with the entries empty nobody is ever changed. A test may play
// plate appearances of its own choosing in place of the drawn ones.
struct SimServices {
    void (*managermoves)();      // LINEUP_ManagerMoves: may change the pitcher
    void (*managermovesall)();   // LINEUP_ManagerMovesAll
    void (*plateappearance)();   // empty: SIM_PlateAppearance
};
extern SimServices SimHooks;

// Values of the game in progress beside the block (not saved).
struct SimGameValues {
    int32_t fatigue[GAME_SIDES];     // energy a pitcher loses per batter: 4, or 3
    int32_t ofrecord[GAME_SIDES];    // the pitcher of record (roster slot): the win's, should the side win
    int32_t charged[GAME_SIDES];     // the pitcher charged with the go-ahead run: the loss's, should it lose
    int8_t reachedoff[GAME_SIDES * GAME_FIELDSLOTS];   // per actor: the pitcher he reached base against
    int32_t savecode[GAME_SIDES];    // the current pitcher's save-situation code
};
extern SimGameValues SimValues;

// The callback (may be null); it may set SimArea.status to SIM_CUTSHORT,
// which ends the game at the end of the inning without a result.
void SIM_SetProgress(void (*progress)(int32_t code));

// ---- set-up and game flow ----
void SIM_SetUpGame(int32_t teama, int32_t teamb);
void SIM_PlayGame();
void SIM_ResetGame();
void SIM_PlayHalfInning();
void SIM_SetBatters();
void SIM_NextInOrder();
void SIM_SaveSituation(int32_t side);
FieldActor *SIM_BatterAt(int32_t side, int32_t k);
void SIM_InitActors();
void SIM_LoadRosters();
void SIM_LoadSide(int32_t side, int32_t team);
void SIM_RestPitchers(int32_t side);
void SIM_SetLineups();
// Both sides' working charts from the stored ones, by team A's league's
// designated-hitter rule: what the ball game's line-up step does, for
// games set up without it.
void SIM_StartingLineups(int32_t teama, int32_t teamb);
// The game set-up of a simulated game when the front end hands in none:
// clears the block, applies the designated-hitter rule and the innings and
// calls SIM_SetUpGame.
void SIM_StartGame(const GameStartArgs *args);

// Plays the current day's unplayed games (each set up, simulated and
// posted), then advances the day. Answers the day's answer: 0, or 3 when
// the regular season has just ended; -1 when a game was cut short (the day
// stays, the cut game unposted). Clinch answers of the postings are
// or-ed into *clinched (bit 0 Harbor, bit 1 Summit) when given.
int32_t SIM_PlayDay(int32_t *clinched);

// ---- plate appearances ----
enum SimOutcome : int32_t {
    SIMOUT_STRIKEOUT,
    SIMOUT_GROUNDOUT,
    SIMOUT_AIROUT,
    SIMOUT_WALK,
    SIMOUT_HITBYPITCH,
    SIMOUT_SINGLE,
    SIMOUT_SINGLESTEAL,     // single and steal of second (perhaps third after it)
    SIMOUT_SINGLECAUGHT,    // single and caught stealing at second
    SIMOUT_DOUBLE,
    SIMOUT_DOUBLESTEAL,     // double and steal of third
    SIMOUT_DOUBLECAUGHT,
    SIMOUT_TRIPLE,
    SIMOUT_HOMERUN,
    SIMOUT_INNINGENDING,
    SIMOUT_INPLAY,          // the cascade's answer: the ball is put in play
};
int32_t SIM_BatterStrength(const PlayerCard *batter);
int32_t SIM_PitcherStrength(const PlayerCard *pitcher, const PitchingCard *card);
// The outcome of one plate appearance, drawn from the ratings; runners
// tells whether anyone is on first, second or third.
SimOutcome SIM_DrawOutcome(const PlayerCard *batter, const PlayerCard *pitcher, const PitchingCard *card,
                           bool runners);
SimOutcome SIM_RatingCascade(const PlayerCard *batter, const PlayerCard *pitcher);
SimOutcome SIM_BallInPlay(const PlayerCard *batter, bool runners);
// The current batter's plate appearance against the current pitcher, drawn
// and played.
void SIM_PlateAppearance();
// Plays an outcome with the current batter and pitcher.
void SIM_PlayOutcome(SimOutcome outcome);

void SIM_Strikeout(FieldActor *batter, FieldActor *pitcher);
void SIM_Walk(FieldActor *batter, FieldActor *pitcher);
void SIM_HitByPitch(FieldActor *batter, FieldActor *pitcher);
void SIM_Single(FieldActor *batter, FieldActor *pitcher);
void SIM_Double(FieldActor *batter, FieldActor *pitcher);
void SIM_Triple(FieldActor *batter, FieldActor *pitcher);
void SIM_HomeRun(FieldActor *batter, FieldActor *pitcher);
void SIM_RecordHitChart(FieldActor *batter, FieldActor *pitcher, int32_t hittype);
int32_t SIM_AirOut(FieldActor *pitcher);      // 1 when it was an error
int32_t SIM_GroundOut(FieldActor *pitcher);
void SIM_InningEndingPlay(FieldActor *pitcher);
void SIM_SingleAndSteal(FieldActor *batter, FieldActor *pitcher);
void SIM_SingleCaughtStealing(FieldActor *batter, FieldActor *pitcher);
void SIM_DoubleAndSteal(FieldActor *batter, FieldActor *pitcher);
void SIM_DoubleCaughtStealing(FieldActor *batter, FieldActor *pitcher);
void SIM_StealBase(FieldActor *batter, FieldActor *pitcher, int32_t base);
void SIM_AdvanceRunners(FieldActor *batter, FieldActor *pitcher, int32_t bases);
void SIM_ForceAdvance(FieldActor *batter, FieldActor *pitcher);
void SIM_ScoreRunner(FieldActor *batter, FieldActor *pitcher);
// The runner's side has just gone ahead on his run: its pitcher now is the
// win's, the pitcher the runner reached base against the other side's loss.
void SIM_LeadTaken(const FieldActor *runner);
void SIM_TakeBackAtBat(FieldActor *batter);

// The five base slots: 0 the plate, 1..3 the bases, 4 the runner who has
// just crossed home. Null for an empty slot.
FieldActor *SIM_BaseSlot(int32_t slot);
void SIM_SetBaseSlot(int32_t slot, FieldActor *actor);
// The actor of a side's field slot (0 catcher .. 9 designated hitter).
FieldActor *SIM_SideActor(int32_t side, int32_t fieldslot);
