/*
 * Runs a baseball game as a table of state handlers, one handler for each call of PLAY_RunState. A
 * handler does a step of its work and either returns to be called again or names its successor
 * through PLAY_Go, which also sets the matching phase byte. The path here runs from the intro to
 * the half-inning, the batter and the wait for the replay, then hands over to the pitch and play
 * handlers, and picks up again after scoring to choose the next pitch, batter, half or the end of
 * the game. The handlers share the game area plus a few file-local timers, which must be back at 0
 * when a new wait begins.
 */
#include "ballgame/playstate.h"

#include <cstring>

#include "audio/gamesound.h"
#include "ballgame/actors.h"
#include "ballgame/actorsvc.h"
#include "ballgame/align.h"
#include "ballgame/ball.h"
#include "ballgame/batting.h"
#include "ballgame/contest.h"
#include "ballgame/fielding.h"
#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "ballgame/loop.h"
#include "ballgame/manager.h"
#include "ballgame/movement.h"
#include "ballgame/pitchcall.h"
#include "ballgame/pitcher.h"
#include "ballgame/playend.h"
#include "ballgame/playratings.h"
#include "ballgame/runners.h"
#include "ballgame/scoring.h"
#include "ballgame/overlayid.h"
#include "ballgame/services.h"
#include "data/nvram.h"
#include "data/playerdb.h"

// The current batter's name. PLAY_SetBatter zeroes the whole buffer before copying, so a short
// name leaves no tail of a longer one.
char PlayBatterLine[64];

// The phase byte for each state, indexed by state number. The last state, the wait for the replay,
// takes phase 3, so the row skips from 2 to 4 and state 3 has phase 4. Batter up, replay wait and
// pre-pitch thus show phases 2, 3, 4 in order although their state numbers are 2, 29, 3.
const uint8_t PlayPhases[PS_MACHINE] = {
    0, 1, 2, 4, 5, 6, 7, 8, 9, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 3,
};

// The pitch and the call (states 3..10) are pitchcall's, the ball in play,
// the walk and the end of a play (11..20) playend's, the scoring of a play
// (21) scoring's.
PlayStateHandler PlayStates[PLAY_STATES] = {
    PLAY_GameIntro, PLAY_HalfInningStart, PLAY_BatterUp,
    PLAY_PrePitch, PLAY_PitchSelect, PLAY_Windup, PLAY_PickoffThrow, PLAY_PitchInFlight, PLAY_CallStrike,
    PLAY_CallBall, PLAY_AfterCall, PLAY_BallInPlay, PLAY_HomeRun, PLAY_HomeRunTrot, PLAY_WaitRunners,
    PLAY_DeadBallAdvance, PLAY_BallFour, PLAY_Walk, PLAY_LiveBall, PLAY_PlayOver, PLAY_ResetField, PLAY_ScorePlay,
    PLAY_NextPitchOrBatter, PLAY_HalfInningEnd, PLAY_ChangeSides, PLAY_GameOver, PLAY_GameOverWait,
    PLAY_FinalScene, PLAY_EndGame, PLAY_WaitReplayEnd,
};

namespace {

// The intro's counters; the final scene's timer.
uint16_t IntroTicks;
// 0 while nobody has asked to skip the intro; a skip sets it to 20 and the intro ends when it has
// counted down.
uint8_t IntroCountdown;
// In the final scene this counts elapsed frame ticks. In PLAY_EndGame it is a flag instead: 0
// while the winners' line-up is still running, nonzero once it is done or was not wanted.
uint16_t FinalTimer;
// PLAY_ChangeSides counts its wait here too, so a state that finishes waiting sets this back to 0
// for the next one.
uint32_t EndTicks;                    // ticks the end scene now running has waited (leaving, the line-up)
constexpr uint32_t END_WAIT = 3600;   // the players off and the line-up go on without the stragglers after this
constexpr uint32_t SIDES_SENDOFF = 120, SIDES_WAIT = 1800;   // the change of sides waiting for the last batter

constexpr int32_t SKIP_BUTTON = 27;       // the controllers' skip condition
constexpr int32_t TIE_LIMIT = 255;

GameState &g() { return GameArea; }
GameStatus &st() { return GameArea.status; }

// Side 0's slots come first in the one actor array, then side 1's: side 1, slot 3 is
// GAME_FIELDSLOTS + 3. Only the side is masked; the slot must already be in range.
FieldActor *sideactor(int32_t side, int32_t slot) { return &GameArea.actors[(side & 1) * GAME_FIELDSLOTS + slot]; }
int32_t fieldingside() { return st().battingside ^ 1; }
FieldActor *pitcher() { return GAME_Actor(GameArea.roles.pitcher); }

// An actor's card is a byte offset into the game area, not a pointer. An offset that falls outside
// the card array answers false before anything is read through it.
bool ispitcher(const FieldActor *a) {
    uint32_t card = a->card;
    if (card < offsetof(GameState, cards) || card + sizeof(PlayerCard) > offsetof(GameState, cards) + sizeof GameArea.cards)
        return false;
    const PlayerCard *c = reinterpret_cast<const PlayerCard *>(reinterpret_cast<const uint8_t *>(&GameArea) + card);
    return PLAYERDB_CardField(c, 9) == 1;
}

int32_t runs(int32_t side) { return GameArea.status.runs[side & 1]; }

// The throw target moves along with the ball. The pitcher is found through the roles, so
// PLAY_SetRoles has to run first whenever the sides have changed.
void ballToPitcher() {
    FieldActor *p = pitcher();
    BALL_GiveTo(p);
    g().throwtarget = GAME_ActorOffset(p);
}

// Clearing the tick count here makes a later entry to the intro begin with its first-tick setup
// again.
void endIntro() {
    Services.camerasetmode(0);
    Services.replaydirstart(0x38);
    PLAY_Go(PS_HALFSTART);
    IntroTicks = 0;
}

// The event log takes single bytes, so a score of 300 is logged as 255 and a negative value as 0.
uint8_t clampbyte(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

// An impossible state number becomes 0, but the phase is stored as given; PLAY_Go is the call that
// keeps the two matched.
void PLAY_SetState(uint32_t state, uint8_t phase) {
    GameArea.playstate = state < PLAY_STATES ? state : 0;
    GameArea.status.phase = phase;
}

// The check comes before the table read because PlayPhases has entries only below PS_MACHINE. A
// larger number falls back to the intro, phase included.
void PLAY_Go(uint32_t state) {
    if (state >= PS_MACHINE) state = PS_INTRO;
    PLAY_SetState(state, PlayPhases[state]);
}

// Resets the file-local timers as well as the state, since they would otherwise carry over from
// the previous game. A tie limit of 0 means none was set and becomes 255.
void PLAY_Start() {
    // The energy fraction every pitcher's drain carries starts each game
    // afresh, so a game from the same random state plays the same.
    GameArea.energyfraction = 0;
    PLAY_Go(PS_INTRO);
    IntroTicks = 0;
    IntroCountdown = 0;
    FinalTimer = 0;
    EndTicks = 0;
    if (st().tielimit == 0) st().tielimit = TIE_LIMIT;
}

// The state is read once, so a handler that calls PLAY_Go does not run its successor in the same
// call; that one starts on the next.
void PLAY_RunState() {
    uint32_t state = GameArea.playstate;
    if (state < PLAY_STATES && PlayStates[state]) PlayStates[state]();
}

void PLAY_ClearFlags() {
    GameArea.status.playflags[0] = GameArea.status.playflags[1] = 0;
    PLAY_ClearPlayCounters();
}

// Fills the table at run time. The three installers come after the direct entries, so a slot that
// one of them writes replaces what was put there before.
void PLAY_InstallStates() {
    PlayStates[PS_INTRO] = PLAY_GameIntro;
    PlayStates[PS_HALFSTART] = PLAY_HalfInningStart;
    PlayStates[PS_BATTERUP] = PLAY_BatterUp;
    PlayStates[PS_NEXTPITCH] = PLAY_NextPitchOrBatter;
    PlayStates[PS_HALFEND] = PLAY_HalfInningEnd;
    PlayStates[PS_CHANGESIDES] = PLAY_ChangeSides;
    PlayStates[PS_GAMEOVER] = PLAY_GameOver;
    PlayStates[PS_GAMEOVERWAIT] = PLAY_GameOverWait;
    PlayStates[PS_FINALSCENE] = PLAY_FinalScene;
    PlayStates[PS_ENDGAME] = PLAY_EndGame;
    PlayStates[PS_WAITREPLAY] = PLAY_WaitReplayEnd;
    PLAY_InstallPitchStates();
    PLAY_InstallEndStates();
    HRD_InstallStates();
}



// ---- the innings ----

int32_t PLAY_IsGameOver() {
    // Side 0 is the home team and bats second. With 9 innings, a 4-3 home lead after three outs in
    // the top of the ninth ends the game without a bottom half. A 3-3 tie after the bottom of the
    // ninth goes on, but with a tie limit of 12 the same tie after the bottom of the twelfth ends
    // it. A limit below the scheduled innings can end a game early.
    const GameStatus &s = st();
    int32_t i = s.inning, n = s.innings, limit = s.tielimit ? s.tielimit : TIE_LIMIT;
    int32_t h = runs(0), v = runs(1);
    if (i < n && i < limit) return 0;
    if (s.battingside == 0) {
        if (h > v) return 1;               // the home team went ahead: at once
        if (s.outs < 3) return 0;
        if (v > h) return 1;
        return i >= limit ? 1 : 0;
    }
    if (s.outs < 3) return 0;
    return h > v ? 1 : 0;
}

// Doubles as the index of the winning side: 0 for home, 1 for the visitors. A tie such as 2-2
// gives 1, so callers always have a side to treat as the winner.
int32_t PLAY_VisitorsNotBehind() { return runs(0) <= runs(1) ? 1 : 0; }

// Derives the roles from the batting side alone, so it must run again after each change of sides.
// Roles are stored as offsets into the game area.
void PLAY_SetRoles() {
    GameState &a = g();
    int32_t bat = st().battingside & 1, field = bat ^ 1;
    a.roles.batting = GAME_ActorOffset(sideactor(bat, 0));
    a.roles.fielding = GAME_ActorOffset(sideactor(field, 0));
    // This list is in slot order, catcher 0 to right field 8; the loop below pairs the two by
    // position, so reordering it would hand out wrong roles.
    uint32_t *role[9] = {&a.roles.catcher, &a.roles.pitcher, &a.roles.first, &a.roles.second, &a.roles.shortstop,
                         &a.roles.third, &a.roles.left, &a.roles.centre, &a.roles.right};
    for (int32_t slot = 0; slot < 9; ++slot) *role[slot] = GAME_ActorOffset(sideactor(field, slot));
    a.umpirelist = uint32_t(offsetof(GameState, umpires));
    a.picked[0] = a.picked[1] = 0;
    st().runnerselection = 19;
}

// Finds the batter k places from the side's current one without moving the order. The added 9
// keeps negative steps in range: at index 0, k = -1 gives (0 + 8) % 9 = 8, and at index 8, k = 1
// gives 0.
FieldActor *PLAY_BatterFromOrder(int32_t side, int32_t k) {
    side &= 1;
    int32_t at = (st().battingindex[side] % 9 + (k % 9 + 9)) % 9;
    int32_t slot = GameArea.battingorder[side][at];
    // A crafted area may name a slot past the side's ten.
    if (slot >= GAME_FIELDSLOTS) slot = at;
    return sideactor(side, slot);
}

// Moves only the batting side's place, so each side resumes where it stopped in its previous half.
// The ninth man, index 8, is followed by index 0.
void PLAY_AdvanceOrder() {
    uint8_t &index = st().battingindex[st().battingside & 1];
    index = uint8_t((index % 9 + 1) % 9);
}

void PLAY_SetBatter() {
    Services.setfireworks(0);
    // At the start of a half the count still belongs to the half before, so its last batter is
    // kept here. The count is then zeroed, which stops the second call, from PLAY_BatterUp, from
    // overwriting him with the new leadoff man.
    if (st().battersthishalf & 0x7F) GameArea.previousbatter = GameArea.roles.batter;
    int32_t side = st().battingside & 1;
    FieldActor *batter = PLAY_BatterFromOrder(side, 0);
    GameArea.roles.batter = GAME_ActorOffset(batter);
    GameArea.ondeck = GAME_ActorOffset(PLAY_BatterFromOrder(side, 1));
    // The statistics line itself is the overlays'; the name and slot stand in.
    const char *name = GameArea.names[side][ACTOR_RosterSlot(batter) % GAME_ROSTER];
    memset(PlayBatterLine, 0, sizeof PlayBatterLine);
    memcpy(PlayBatterLine, name, strnlen(name, sizeof GameArea.names[0][0]));
}

// Sends the batting side to its dugout as inactive and puts fielding slots 0 to 8 on their spots.
// Slot 9 has no field position and waits in the dugout like the batters.
void PLAY_PlaceFielders() {
    GameState &a = g();
    int32_t bat = st().battingside & 1, field = bat ^ 1;
    for (int32_t slot = 0; slot < GAME_FIELDSLOTS; ++slot) {
        FieldActor *b = sideactor(bat, slot);
        memcpy(b->anim.pos, a.dugouts[bat], sizeof b->anim.pos);
        MOVE_Clear(b);
        b->flagsA &= ~ACTOR_ACTIVE;
        b->standBase = 5;
        FieldActor *f = sideactor(field, slot);
        if (slot == 9) {
            memcpy(f->anim.pos, a.dugouts[field], sizeof f->anim.pos);
            MOVE_Clear(f);
            f->flagsA &= ~ACTOR_ACTIVE;
            continue;
        }
        memcpy(f->anim.pos, a.homepositions[slot], sizeof f->anim.pos);
        MOVE_Clear(f);
        f->flagsA |= ACTOR_ACTIVE;
        f->action = 0x200;
    }
    for (uint32_t &c : a.cover) c = 0;
}

// Runs for every batter, unlike PLAY_PlaceFielders, and leaves the batting side alone, so runners
// on base are not disturbed.
void PLAY_PlaceFieldingSide() {
    GameState &a = g();
    int32_t field = fieldingside();
    for (int32_t slot = 0; slot < 9; ++slot) {
        FieldActor *f = sideactor(field, slot);
        memcpy(f->anim.pos, a.homepositions[slot], sizeof f->anim.pos);
        MOVE_Clear(f);   // an order given before the placing would pull him back
        f->flagsA |= ACTOR_ACTIVE;
        f->action = 0x200;
    }
    FieldActor *p = sideactor(field, 1), *c = sideactor(field, 0);
    p->anim.facing = 0x280;
    ANIM_Play(&c->anim, 0x9D, 0x80, 0);
    Services.inputattachfielding(p);
    Services.camerarequest(0, 0);
}

// ---- the states ----

void PLAY_GameIntro() {
    GameStatus &s = st();
    // Asks the first PLAY_BatterUp to place everyone; PLAY_HalfInningEnd raises the same flag for
    // later halves.
    s.playflags[PLAYFLAG_PLACEFIELDERS] = 1;
    // A contest or demo can skip the setup below because PLAY_HalfInningStart sets the roles, the
    // ball and the fielders itself.
    if (s.contest || s.demo) {
        PLAY_Go(PS_HALFSTART);
        return;
    }
    // The ceiling keeps the 16-bit count from wrapping round to 1, which would run the first-tick
    // setup again in the middle of the intro.
    if (IntroTicks < 65520) ++IntroTicks;
    // A network game waits exactly 60 calls and looks at neither speech nor buttons.
    if (s.network) {
        if (IntroTicks != 60) return;
        IntroTicks = 0;
        PLAY_SetRoles();
        ballToPitcher();
        FIELD_PlaceFielders(0);
        PLAY_Go(PS_HALFSTART);
        return;
    }
    if (IntroTicks == 1) {
        SOUND_OnGameIntro();
        SOUND_OnGameIntroCheer();
        PLAY_SetRoles();
        Services.resetcontrollers();
        ballToPitcher();
        FIELD_PlaceFielders(0);
        PBP_SetPriority(0x1E);
        PBP_SayWelcome();
        Services.statlinereleasegame();
    }
    bool speechon = GameSetupBlock.commentaryvolume != 0;
    int32_t idle = AUDIO_SpeechIdle();
    // After 800 ticks the intro ends by itself once speech is idle. An idle answer of 1 counts
    // only with the commentary volume up; a negative one counts either way.
    if (IntroCountdown == 0 && IntroTicks > 800 && (idle < 0 || (speechon && idle == 1))) {
        endIntro();
        return;
    }
    // A button works only after 60 ticks. With the commentary silent, 1200 ticks start the same
    // countdown without a press.
    if (IntroCountdown == 0 && IntroTicks > 60 &&
        (Services.inputanyside(SKIP_BUTTON) || (!speechon && IntroTicks >= 1200))) {
        IntroCountdown = 20;
        return;
    }
    if (IntroCountdown > 0 && --IntroCountdown == 0) {
        PBP_Reset();
        endIntro();
        PBP_SetPriority(0x1E);
    }
}

void PLAY_HalfInningStart() {
    GameState &a = g();
    GameStatus &s = st();
    s.playflags[PLAYFLAG_PLAYOVERTICKS] = 0;
    PLAY_ClearPlayCounters();
    a.camerarestart = 0;
    s.opening = 0;   // the opening sequence ends with the first half-inning
    s.halfinning = 1;
    int32_t field = fieldingside();
    FieldActor *mound = sideactor(field, 1);
    // The handler is entered again on each call until a pitcher is on the mound, so the lines
    // above this test have to bear repeating.
    if (Services.inputsidehuman(field) && !ispitcher(mound)) {
        // A person must choose the pitcher first.
        if (!Services.menuisopen()) Services.menusubstitution(field);
        return;
    }
    // Nobody carries a move or a batter-runner's mark into the new half.
    MOVE_ResetAll();
    PLAY_SetRoles();
    PLAY_SetBatter();
    Services.resetcontrollers();
    ballToPitcher();
    // True only for the top of the first inning, with the visitors (side 1) batting.
    bool first = s.inning == 1 && s.battingside == 1 && !s.demo;
    FIELD_PlaceFielders(first ? 1 : 0);
    UMP_Place();
    if (!ispitcher(mound)) CPUMGR_DecideSubstitution(field);
    RUNNER_Reset();
    ALIGN_CloseMenus();
    ALIGN_SetInfield(ALIGNIF_DEFAULT);
    ALIGN_SetOutfield(ALIGNOF_DEFAULT, 0, 1);
    if (!s.demo) {
        Services.resetcontrollers();
        Services.assigncontrollers();
    }
    // The outs have to stay at three until now: PLAY_HalfInningEnd and PLAY_ChangeSides both ask
    // PLAY_IsGameOver, which needs them to see that the half is complete.
    s.outs = 0;
    // The strikeout that ended the last half is no pending out for the
    // first batter of this one (his motion's end would put him out).
    s.strikeout = 0;
    s.battersthishalf = 0;
    Services.overlayinfo(1);
    Services.overlayshow(OVL_INNING);
    PLAY_Go(PS_BATTERUP);
}

int32_t PLAY_FirstTimeUp(const FieldActor *batter) {
    // No at-bat, walk, hit-by-pitch or sacrifice booked for him yet today.
    for (int32_t stat : {1, 6, 8, 9})
        if (STATS_ActorStat(batter, GAMEREC_GAME, stat, SPLIT_BATTOTAL)) return 0;
    return 1;
}

void PLAY_BatterUp() {
    GameState &a = g();
    GameStatus &s = st();
    // Holds the batter back, with nothing yet changed, while the inning overlay is up.
    if (Services.overlayshown(OVL_INNING)) return;
    if (s.playflags[PLAYFLAG_PLACEFIELDERS]) {
        PLAY_PlaceFielders();
        PITCHER_IdleReset();
        s.playflags[PLAYFLAG_PLACEFIELDERS] = 0;
    }
    ANIM_LoadMatchup(1);
    BATTING_ClearSwing();
    PLAY_SetBatter();
    CPUMGR_AtBatStep();
    // The outs and the home side's lead as they stand when the at-bat begins; 2-5 gives a lead of
    // -3.
    s.atbatouts = s.outs;
    s.atbatlead = int16_t(runs(0) - runs(1));
    FieldActor *batter = GAME_Actor(a.roles.batter);
    // A batter who reached base earlier in the half starts from the box again.
    if (batter) batter->flagsA &= ~(ACTA_BATTERSTART | ACTA_BATTERRUN);
    EVENTLOG_Add(EVT_BATTER);
    EVENTLOG_Add(EVENTLOG_PlayerByte(batter));
    RUNNER_Reset();
    a.pitchorder = 0;
    s.strikes = s.balls = s.strikeout = 0;
    // The low seven bits count batters and the top bit is carried through untouched; a count of
    // 127 wraps to 0 without spilling into it.
    s.battersthishalf = uint8_t((s.battersthishalf & 0x80) | ((s.battersthishalf + 1) & 0x7F));
    int32_t id = batter ? a.rosterids[ACTOR_Side(batter)][ACTOR_RosterSlot(batter) % GAME_ROSTER] : 0;
    Services.replaydirstart(id == 806 ? 0x30 : 0x2C);
    ALIGN_AutoInfield(1);
    ALIGN_AutoOutfield(1);
    PLAY_PlaceFieldingSide();
    FIELD_IdleFidgets();
    Services.overlayinfo(0);
    Services.overlayshow(OVL_BATTERCARD);
    SOUND_OnBatterUp();
    if (batter) {
        PBP_SetPriority(id > 800 ? 31 : 17);
        PBP_SayBatterIntro(id, s.teams[ACTOR_Side(batter) & 1], PLAY_FirstTimeUp(batter), s.teams[ACTOR_Side(batter) & 1]);
    }
    PLAY_Go(PS_WAITREPLAY);
}

void PLAY_WaitReplayEnd() {
    const ReplayControl *r = Services.replaycontrol();
    // Bit 0 set keeps the pitch waiting. Without a replay control there is nothing to wait for.
    if (r && (r->flags & 1)) return;
    Services.replaydircue(2);
    PLAY_Go(PS_PREPITCH);
}

void PLAY_NextPitchOrBatter() {
    GameStatus &s = st();
    Services.replaydirmark(-15);
    uint32_t next = PS_PREPITCH;
    // If the third out comes while the at-bat is unfinished, this is skipped and the same man
    // leads off his side's next half. Otherwise the order moves on even when the half ends, while
    // the batting side is still the one he belongs to.
    if (s.atbatover) {
        s.atbatover = 0;
        // His strikeout is booked: no motion's end may put out the next man.
        s.strikes = s.balls = s.strikeout = 0;
        PLAY_AdvanceOrder();
        RUNNER_AtBatStep();
        next = PS_BATTERUP;
    }
    // Tested last so that the end of the half overrides both choices above. The second test
    // catches a home side going ahead in its last half with fewer than three outs.
    if (s.outs >= 3 || PLAY_IsGameOver()) next = PS_HALFEND;
    PLAY_Go(next);
}

void PLAY_HalfInningEnd() {
    GameState &a = g();
    GameStatus &s = st();
    s.playflags[PLAYFLAG_PLACEFIELDERS] = 1;
    for (FieldActor &f : a.actors)
        if (ACTOR_Active(&f)) f.controller = 0;
    BAT_TossClear();
    ANIM_ClearMatchups();   // the other side's pitcher reads his bank again
    Services.overlayhideallbutcall();
    bool over = PLAY_IsGameOver();
    if (!over) {
        // Set only when the bottom of the last scheduled inning leaves the score level and play
        // goes on.
        s.tiedlast = s.battingside == 0 && s.inning == s.innings && runs(0) == runs(1);
        PBP_SetPriority(s.battingside == 1 ? 0x1C : 4);
        if (s.battingside == 1) PBP_SayInningEnd(s.inning, s.innings);
        PLAY_InningSummaryCommentary();
    }
    // Halves are numbered from 0: the top of the first is 0, the bottom 1, and the bottom of the
    // ninth 2 * 9 - 2 + 1 = 17.
    int32_t half = 2 * s.inning - 2 + (s.battingside == 0 ? 1 : 0);
    EVENTLOG_Add(EVT_HALFINNING);
    EVENTLOG_Add(clampbyte(half));
    EVENTLOG_Add(clampbyte(runs(1)));
    EVENTLOG_Add(clampbyte(runs(0)));
    // Momentum beyond 50 either way is cut to 25 on the same side; exactly 50 is left as it is.
    if (s.momentum > 50) s.momentum = 25;
    if (s.momentum < -50) s.momentum = -25;
    if (over) {
        EVENTLOG_Add(EVT_GAMEOVER);
        PLAY_FinalCommentary();
    }
    s.newbatterswing = 1;
    SOUND_OnHalfInningEnd();
    PLAY_Go(PS_CHANGESIDES);
}

void PLAY_ChangeSides() {
    GameState &a = g();
    GameStatus &s = st();
    // The score and outs have not changed since PLAY_HalfInningEnd asked, so both states reach the
    // same answer.
    if (PLAY_IsGameOver()) {
        for (UmpireActor &u : a.umpires) u.visible = 0;
        FIELD_LeaveTheField(2);
        s.gameover = 1;
        Services.resetcontrollers();
        STATS_BookDecisions(PLAY_VisitorsNotBehind());
        EndTicks = 0;
        PLAY_Go(PS_GAMEOVER);
        if (s.network) Services.netbarrier(60);
        return;
    }
    s.halfover = 1;
    Services.camerasetmode(0);
    FieldActor *batter = GAME_Actor(a.roles.batter);
    if (!FIELD_AllOffField() || (batter && ACTOR_Active(batter))) {
        // The sides change once the last batter is off. One who stays (a
        // batter-runner put out at first is left standing there) is sent to
        // his dugout, and after a while taken off, so the game goes on.
        ++EndTicks;
        // Equality makes the send-off happen once, at tick 120. Past tick 1800 the change goes
        // ahead even if someone is still on the field.
        if (EndTicks == SIDES_SENDOFF) FIELD_LeaveTheField(s.battingside);
        if (EndTicks <= SIDES_WAIT) return;
        if (batter) {
            MOVE_Clear(batter);
            batter->flagsA &= ~ACTOR_ACTIVE;
        }
    }
    EndTicks = 0;
    s.halfover = 0;
    s.newpitcher = 1;
    // The inning number rises only after the home half, and stops at 255.
    if (s.battingside == 1) {
        s.battingside = 0;
    } else {
        s.battingside = 1;
        if (s.inning < 255) ++s.inning;
    }
    PLAY_Go(PS_HALFSTART);
}

// ---- the end of the game ----

int32_t PLAY_FinalScoreKind(int32_t winruns, int32_t winhits, int32_t loseruns, int32_t losehits) {
    // The tests run in order and the first match decides. A 3-1 win gives 2; 8-6 gives 3 whatever
    // the hits; 5-2 gives 3 with 12 hits but 4 with 11, since the losers have at most four runs.
    if (winruns <= 3) return 2;
    if (winruns >= 8 || (winruns >= 5 && winhits >= 12)) return 3;
    if (loseruns <= 4) return 4;
    if (losehits <= 8) return 4;
    return winruns - loseruns > 2 ? 0 : 1;
}

void PLAY_FinalCommentary() {
    const GameStatus &s = st();
    int32_t w = PLAY_VisitorsNotBehind(), l = w ^ 1;
    int32_t kind = PLAY_FinalScoreKind(runs(w), GameArea.totals[w][1], runs(l), GameArea.totals[l][1]);
    bool playoff = GameSetupBlock.gametype == GAMETYPE_PLAYOFF;
    int32_t mark = playoff && Services.seriesdecided(w) ? 5 : 0;
    PBP_SetPriority(0x1D);
    // The summary ends with the sign-off itself.
    PBP_SayGameSummary(s.teams[0], s.teams[1], runs(0), runs(1), mark, kind, s.inning);
}

void PLAY_InningSummaryCommentary() {
    const GameStatus &s = st();
    bool star = GameSetupBlock.gametype == 6;
    // PLAY_HalfInningEnd calls this only while the game is not over, so a finished last scheduled
    // inning here means a tie and extra innings.
    bool extra = s.battingside == 0 && s.inning == s.innings;
    bool big = GameArea.timing.windSpeed > 0x12B39B;
    PBP_SetPriority(4);
    PBP_SayInningSummary(s.inning, s.innings, s.battingside == 0 ? 1 : 0, s.teams[0], s.teams[1], star, star, runs(0),
                         runs(1), extra ? 1 : 0, 0, 0, 0, big ? 1 : 0, GameSetupBlock.b3b[1], 0);
}

namespace {

// Listens to the controllers assigned to this side. If the side has none, a press from anyone
// counts, so the scene can still be skipped.
bool skippressed(int32_t side) {
    bool controlled = false;
    for (int32_t c = 0; c < 8; ++c) {
        if (st().controllersides[c] != side) continue;
        controlled = true;
        if (Services.inputpressed(c, SKIP_BUTTON)) return true;
    }
    return !controlled && Services.inputanyside(SKIP_BUTTON);
}

}  // namespace

void PLAY_GameOver() {
    GameState &a = g();
    GameStatus &s = st();
    int32_t w = PLAY_VisitorsNotBehind();
    FieldActor *p = pitcher();
    if (p && ACTOR_Side(p) != w && (p->action & (1u << 18 | 1u << 23 | 1u << 24))) p->action = 0;
    // A walk-off: the winners are the batting side.
    bool walkoff = w == s.battingside;
    // With a home win the sound call runs with side 0 as the batting side, even if the visitors
    // made the last out. The true value goes back at once because the walk-off choices below
    // depend on it.
    if (w == 0) {
        uint8_t batting = s.battingside;
        s.battingside = 0;
        SOUND_OnGameOver();
        s.battingside = batting;
    }
    // Either way this is the losing side: the fielders after a walk-off, otherwise the side that
    // was batting.
    int32_t leaving = walkoff ? fieldingside() : s.battingside;
    bool off = FIELD_LeaveTheField(leaving) && FIELD_AllOffField();
    // Waits for the field to clear, but for no more than END_WAIT calls.
    if (!off && ++EndTicks <= END_WAIT) return;
    EndTicks = 0;
    // The winners gather at the first base spot after a walk-off, otherwise at the pitcher's
    // position. The camera call below compares the first coordinate to tell which was chosen.
    const int32_t *at = walkoff ? a.basespots[0] : a.homepositions[1];
    memcpy(a.gathering, at, sizeof a.gathering);
    FIELD_GatherWinners(walkoff ? s.battingside : fieldingside());
    uint8_t type = GameSetupBlock.gametype;
    bool playoff = type == GAMETYPE_PLAYOFF;
    if ((playoff || type == 3 || type == 4) && w == 0) Services.setfireworks(1);
    Services.replaydirstartat(playoff ? 0x42 : 0x35, a.gathering[0] == a.basespots[0][0] ? 0 : 1, 0);
    PLAY_Go(PS_GAMEOVERWAIT);
}

void PLAY_GameOverWait() {
    FinalTimer = 0;
    EndTicks = 0;
    PLAY_Go(PS_FINALSCENE);
}

void PLAY_FinalScene() {
    int32_t w = PLAY_VisitorsNotBehind();
    bool playoff = GameSetupBlock.gametype == GAMETYPE_PLAYOFF;
    uint32_t limit = playoff ? 1200 : 1500;
    // Adds elapsed frame ticks rather than calls, so the scene's length follows time. The sum is
    // made in 32 bits and held at 65535 so it cannot wrap back under the limit.
    uint32_t t = FinalTimer + GameArea.timing.frameTicks;
    FinalTimer = uint16_t(t > 0xFFFF ? 0xFFFF : t);
    PLAY_ButtonCues(w);
    FIELD_Celebrate(w);
    if (FinalTimer <= limit && !skippressed(w)) return;
    // The timer 0 tells the last state the winners' line-up is on.
    if (FinalTimer == 0) FinalTimer = 1;
    if (playoff && Services.seriesdecided(w)) {
        PBP_Reset();
        LINEUP_Start(w);
        FinalTimer = 0;
    }
    EndTicks = 0;
    PLAY_Go(PS_ENDGAME);
}

void PLAY_EndGame() {
    if (FinalTimer == 0) {
        // A line-up that cannot finish (a player who never gets to his
        // place) ends after a while.
        FinalTimer = uint16_t(LINEUP_Step() || ++EndTicks > END_WAIT ? 1 : 0);
        return;
    }
    PBP_FadeOut(1000, 0);
    FIELD_LeaveTheField(2);
    Services.overlayfinal();
    // PLAY_ChangeSides set this flag, so the run state moves on only after it has been cleared;
    // until then the closing calls repeat.
    if (!st().gameover) st().runstate = 5;
}
