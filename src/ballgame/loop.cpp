/*
 * Paces and runs a ball game. A timer call turns elapsed units into pending ticks; GAME_Frame
 * takes them, runs GAME_LogicTick for them and draws. A logic tick steps ball, figures, fielding
 * and play state in that order, or runs the replay or menu view instead. GAME_Begin must succeed
 * before ticks run, and GAME_End closes the game: GAME_Play does so with timer and drawing,
 * GAME_RunHeadless without either. State lives in GameArea, and both loops go on while runstate is
 * 1. In a network game the pending count comes from the network service.
 */
#include "ballgame/loop.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "audio/gamesound.h"
#include "ballgame/actors.h"
#include "ballgame/ball.h"
#include "ballgame/park.h"
#include "stadium/stadium.h"
#include "ballgame/batting.h"
#include "ballgame/cameradelay.h"
#include "ballgame/contest.h"
#include "ballgame/fielding.h"
#include "ballgame/gamestats.h"
#include "ballgame/manager.h"
#include "ballgame/movement.h"
#include "ballgame/playstate.h"
#include "ballgame/random.h"
#include "ballgame/runners.h"
#include "ballgame/services.h"
#include "cmn/abort.h"
#include "cmn/bytes.h"
#include "cmn/fixmath.h"
#include "comms/comms.h"
#include "data/nvram.h"
#include "motion/banks.h"
#include "win/timer.h"

GameLoopSettings GameLoop = {0, 4, 0, 0};
uint32_t NetControllerFlags[8];

// Chords are button bits of a controller; the arming chord is held besides.
const CommandSequence CommandSequences[GAME_COMMANDS + 1] = {
    {3, {1, 2, 1, 2, 4, 8, 4, 8, 0xFFFF}},
    {2, {2, 1, 2, 1, 8, 4, 8, 4, 0xFFFF}},
    {71, {1, 4, 1, 4, 1, 4, 0xFFFF}},
    {72, {4, 1, 4, 1, 2, 8, 2, 8, 0xFFFF}},
    {21, {1, 1, 2, 2, 0xFFFF}},
    {22, {2, 2, 1, 1, 0xFFFF}},
    {23, {4, 4, 8, 8, 0xFFFF}},
    {24, {8, 8, 4, 4, 0xFFFF}},
    {25, {1, 8, 1, 8, 0xFFFF}},
    {30, {8, 1, 8, 1, 0xFFFF}},
    {69, {1, 2, 4, 8, 4, 2, 0xFFFF}},
    {0, {0xFFFF}},
};

namespace {

// Shared with the timer thread: the busy flag, and the accumulator and the
// pending count, reached through atomic references.
std::atomic_flag Busy = ATOMIC_FLAG_INIT;
std::atomic_ref<uint32_t> accumulator() { return std::atomic_ref<uint32_t>(GameArea.timing.accumulator); }
std::atomic_ref<uint32_t> pending() { return std::atomic_ref<uint32_t>(GameArea.timing.pending); }

// Command-sequence progress per controller: a countdown and per entry the
// index of the chord expected (top bit: matched, awaiting release).
constexpr uint32_t RELEASE = 0x80000000u;
uint32_t Countdown[8];
uint32_t Progress[8][GAME_COMMANDS];

int32_t Announcer;              // ticks to the next public-address clip in a menu or replay view
int32_t RecordTail;             // replay ticks still to record after a play ended, -1 none armed
int32_t NetSlot = -1;           // this machine's network player slot

// Phases are compared by order as well as by equality: runners step from 6 to 0x13 and replay
// recording covers 7 to 0x14, so renumbering a phase moves it in or out of those ranges.
constexpr uint8_t PHASE_WAITPITCH = 6, PHASE_INPLAY = 0x0C, PHASE_LIVE = 0x13, PHASE_PLAYOVER = 0x14;

// Reads the copy in the status, not GameLoop.network: GAME_End may clear the setting first and
// still has to take its network branch afterwards.
bool network() { return GameArea.status.network != 0; }

void clearsequences(int32_t c) {
    Countdown[c] = 0;
    for (uint32_t &p : Progress[c]) p = 0;
}

// The figures the loop steps: umpires that are visible, active spare
// figures, the batting side's ten, then the fielding side's ten.
template <typename F>
void eachfigure(F step, bool withmove) {
    for (UmpireActor &u : GameArea.umpires)
        if (u.visible) step(&u.anim);
    for (SpareFigure &f : GameArea.figures)
        if (f.active) step(&f.anim);
    int32_t batting = GameArea.status.battingside & 1;
    // The exclusive or gives the other side: with battingside 1 the order is 1, 0, so actors 10 to
    // 19 are stepped before 0 to 9.
    for (int32_t side : {batting, batting ^ 1})
        for (int32_t k = 0; k < GAME_FIELDSLOTS; ++k) {
            FieldActor &a = GameArea.actors[side * GAME_FIELDSLOTS + k];
            if (!ACTOR_Active(&a)) continue;
            // The actor is moved before his animation steps; umpires and spare figures get no
            // movement here.
            if (withmove) MOVE_Tick(&a);
            step(&a.anim);
        }
}

// Acts on the one pending code and clears it, so a command runs once; a code without a case is
// cleared too. Codes 2 and 3 return early and stay pending from tick to tick.
void dispatchcommand() {
    GameState &g = GameArea;
    switch (g.timing.tickCommand) {
    case 0: case 2: case 3: return;   // the pitch and the contact consume 2 and 3
    case 21:
        PBP_SetPriority(0x17);
        PBP_SayGameStart(Services.stadiumnumber(), GameSetupBlock.b3b[0]);
        break;
    case 22:
        if (!Services.stadiumroofed()) {
            PBP_SetPriority(0x17);
            PBP_SayAttendance(g.timing.windSpeed > 0x12B39B ? 1 : 0, GameSetupBlock.b3b[1]);
        }
        break;
    case 23: PBP_SetPriority(0x17); break;
    case 24:
        PBP_SetPriority(0x17);
        PBP_SayFiller();
        break;
    case 25:
        // A negative index means there is no remark for this park; the speech priority is then
        // left as it was.
        if (int32_t entry = PBP_BallparkRemarkIndex(Services.stadiumnumber()); entry >= 0) {
            PBP_SetPriority(0x18);
            PBP_SayBallpark(entry);
        }
        break;
    case 26: SOUND_OnTickCommand26(); break;
    case 27: SOUND_OnTickCommand27(); break;
    case 28: SOUND_OnTickCommand28(); break;
    case 29: SOUND_OnTickCommand29(); break;
    case 30: Services.statlineshowintro(GAME_Actor(g.roles.batter)); break;
    case 69: Services.cameratogglefree(); break;
    case 71: Services.scenetoggleflags(); break;
    case 72:
        GameLoop.widelens ^= 1;
        Services.lens(GameLoop.widelens);
        break;
    default: break;
    }
    g.timing.tickCommand = 0;
}

// Runs the waits of a directed replay, at most one kind per call: a wait for a mark comes before a
// hold, and a hold before a pause. Each counts down by frameTicks, which is 1 inside a logic tick,
// and lets the director run on when it ends. An open menu freezes the countdowns.
void replaywaits() {
    ReplayControl *r = Services.replaycontrol();
    GameState &g = GameArea;
    if (g.status.runstate != 1 || !r || g.status.menuopen || !(r->flags & 1)) return;
    int32_t n = int32_t(g.timing.frameTicks);
    if (r->flags & 2) Services.replaydirrun();
    if (r->markwait) {
        // Reaching the mark ends the wait normally; if the countdown runs out first, the director
        // is started afresh instead of continued.
        if (Services.replaydirismarked(r->markwait)) {
            r->markwait = 0;
            Services.replaydirrun();
        } else if ((r->markcountdown = int16_t(r->markcountdown - n)) <= 0) {
            r->markwait = 0;
            printf("done wait\n");
            fflush(stdout);
            Services.replaydirstart(1);
        }
    } else if (r->holdcountdown) {
        if ((r->holdcountdown = int16_t(r->holdcountdown - n)) <= 0) {
            Services.statlinereleasegame();
            r->holdcountdown = 0;
            Services.replaydirrun();
        }
    } else if (r->pausecountdown > 0) {
        if ((r->pausecountdown = int16_t(r->pausecountdown - n)) <= 0) {
            r->pausecountdown = 0;
            Services.replaydirrun();
        }
    }
}

// Records the ticks of a play and a short tail after it. The play-over phase arms the tail with 3;
// once the phase leaves the range, 3, 2 and 1 each record a tick, and the call that finds 0
// disarms it with -1. A contest has no such phases to test and records each tick with the menu
// closed.
void recordreplay() {
    GameState &g = GameArea;
    if (g.status.menuopen) return;
    if (g.status.contest) {
        Services.replayrecordtick();
        return;
    }
    uint8_t phase = g.status.phase;
    if (phase >= 7 && phase <= PHASE_PLAYOVER) {
        if (phase == PHASE_PLAYOVER && RecordTail < 0) RecordTail = 3;
        Services.replayrecordtick();
    } else if (RecordTail > 0) {
        --RecordTail;
        Services.replayrecordtick();
    } else {
        RecordTail = -1;
    }
}

}  // namespace

// Gives the units one timer call adds. Bits 6 and 7 of the options choose the speed, where
// settings 1 and 3 both give 60. Slow motion scales the result by 256ths: 60 with slowmotion 64 is
// 60 * 192 / 256 = 45.
uint32_t GAME_TimerUnits() {
    static constexpr uint32_t bySpeed[4] = {57, 60, 66, 60};
    int32_t units = int32_t(bySpeed[(GameSetupBlock.options & 0xC0) >> 6]);
    if (ReplayControl *r = Services.replaycontrol(); r && (r->flags & 1) && r->slowmotion)
        units = (units * (256 - int32_t(r->slowmotion))) >> 8;
    return uint32_t(units);
}

// Runs on the timer thread and produces what GAME_TakeTicks consumes. A network game only drives
// the network service here, since GAME_NetFrame sets the pending count.
void GAME_TimerTick() {
    if (network()) {
        if (!Busy.test_and_set(std::memory_order_acquire)) {
            Services.nettick();
            Busy.clear(std::memory_order_release);
        }
        return;
    }
    // While paused or held no units are added, so play does not jump ahead when it resumes.
    if (Services.statlinepausestep(1) || Services.statlinegameheld()) return;
    // A call that finds another still at work gives up at once instead of waiting, and its units
    // are not added.
    if (Busy.test_and_set(std::memory_order_acquire)) return;
    uint32_t acc = accumulator().load(std::memory_order_relaxed) + GAME_TimerUnits();
    // The comparison is strict: a sum of exactly GAME_TICKUNITS stays in the accumulator and
    // becomes a tick at the next call. The remainder is carried, so no fraction of a tick is lost.
    while (acc > GAME_TICKUNITS) {
        acc -= GAME_TICKUNITS;
        pending().fetch_add(1, std::memory_order_release);
    }
    accumulator().store(acc, std::memory_order_relaxed);
    Busy.clear(std::memory_order_release);
}

// Returns the ticks since the last call. The pending count is never reset here; the difference
// from the value last taken is used, so the timer can go on adding meanwhile.
int32_t GAME_TakeTicks() {
    GameTiming &t = GameArea.timing;
    uint32_t now = pending().load(std::memory_order_acquire);
    int32_t n = int32_t(now - t.taken);
    t.taken = now;
    // A negative difference is read as a count that wrapped at 2^30: taken 0x3FFFFFFE and now 1
    // give 3.
    if (n < 0) n += 1 << 30;
    // Ticks above the limit are dropped, not postponed, because taken has already moved up to now.
    // A network game keeps its full count.
    if (!network() && n > GAME_MAXFRAMETICKS) n = GAME_MAXFRAMETICKS;
    t.frameTicks = uint32_t(n);
    return n;
}

void GAME_StepBall() {
    GameState &g = GameArea;
    if (g.status.ballphysics) BALL_Update();
    else BALL_InPlay();
    BALL_CarryHeld();
}

void GAME_StepActors() {
    eachfigure([](AnimHead *h) { ANIM_Advance(h); }, true);
    Services.particlestep();
    BAT_TossUpdate();
}

void GAME_PoseActors() {
    eachfigure([](AnimHead *h) { ANIM_UpdatePose(h); }, false);
}

// Runners step each tick while the phase allows it; the choices of fielders and runners are made
// more rarely, after the ball and the actors have moved in the same tick.
void GAME_StepFielding() {
    GameState &g = GameArea;
    g.timing.fieldingTicks += g.timing.frameTicks;
    uint8_t phase = g.status.phase;
    if (phase >= PHASE_WAITPITCH && phase <= PHASE_LIVE) RUNNER_Step(1);
    // The fielders every tick of a batted ball and of the live ball after it.
    if (phase == PHASE_INPLAY) FIELD_BallInPlayTick();
    else if (phase == PHASE_LIVE) FIELD_LiveBallTick();
    // With one tick per call from zero, the seventh call decides and leaves 1, so decisions then
    // follow every 6 ticks.
    if (g.timing.fieldingTicks > 6) {
        FIELDER_PeriodicDecision();
        g.timing.fieldingTicks -= 6;
        if (phase == PHASE_LIVE) {
            FIELDER_Choose();
            RUNNER_Step(0);
            FIELDER_HolderThrowChoice();
            RUNNER_Decide();
            FIELD_AssignCovers();
        } else if (phase == PHASE_INPLAY) {
            FIELDER_Choose();
            FIELD_AssignCovers();
        }
    }
}

// Matches button sequences on eight controllers while the arming chord is held. Each chord must be
// pressed and then released down to the arming chord alone. For code 21 (1, 1, 2, 2) four press
// and release pairs bring the index to 4, where the end mark completes it on the next tick.
void GAME_Tick() {
    for (int32_t c = 0; c < 8; ++c) {
        uint32_t held = GameArea.controllers[c].held & 0xFFFF;
        // Letting go of the arming chord, or 60 ticks without a match or release, discards the
        // progress of all entries for this controller.
        if ((held & GAME_ARMINGCHORD) != GAME_ARMINGCHORD || Countdown[c] == 1) {
            if (Countdown[c] != 0) clearsequences(c);
            continue;
        }
        if (Countdown[c] > 0) --Countdown[c];
        uint32_t b = held & ~GAME_ARMINGCHORD;
        for (int32_t e = 0; e < GAME_COMMANDS; ++e) {
            uint32_t &p = Progress[c][e];
            // After a match the entry waits until the other buttons are up. Without this a held
            // button would match twice running in a sequence such as 1, 1.
            if (p & RELEASE) {
                if (b == 0) {
                    p = (p & ~RELEASE) + 1;
                    Countdown[c] = 60;
                }
                continue;
            }
            uint32_t chord = p < 11 ? CommandSequences[e].chords[p] : 0xFFFF;
            if (chord == 0xFFFF) {
                p = 0;
                // With the lock on, a completed sequence stores no code and the scan stops for
                // this tick; a code already pending is still dispatched.
                if (GameLoop.commandlock) goto dispatch;
                GameArea.timing.tickCommand = CommandSequences[e].code;
            } else if (chord == b) {
                p |= RELEASE;
                Countdown[c] = 60;
            } else if (b & ~chord) {
                // A button outside the expected chord starts the entry over. No button at all
                // keeps the progress until the countdown ends.
                p = 0;
            }
        }
    }
dispatch:
    dispatchcommand();
}

// Distance in the plane of the first and third coordinates; the second is ignored. The shift makes
// the result a sixteenth of the input scale: offsets of 48 and 64 become 3 and 4 and give 5. It
// also keeps the squares well inside 64 bits.
int32_t GAME_PlanarDistance(const int32_t a[3], const int32_t b[3]) {
    int64_t dx = (a[0] >> 4) - (b[0] >> 4), dz = (a[2] >> 4) - (b[2] >> 4);
    uint64_t sq = uint64_t(dx * dx + dz * dz);
    if (sq <= 0xFFFFFFFFu) return int32_t(isqrt(uint32_t(sq)));
    // Beyond 32 bits (far outside the park): the exact floor in 64.
    uint64_t r = uint64_t(std::sqrt(double(sq)));
    while (r * r > sq) --r;
    while ((r + 1) * (r + 1) <= sq) ++r;
    return int32_t(r);
}

// Builds the starting state of a game; returns 0 when the park or the motion data cannot be
// loaded, leaving the clean-up to GAME_Begin. It overwrites much of the game area, which is why a
// saved game is restored again after it.
int32_t GAME_InitState() {
    GameState &g = GameArea;
    GameStatus &s = g.status;
    PLAY_Start();
    PBP_ResetRunnerRemark();
    PBP_ResetSummaryRing();
    BAT_TossClear();
    // Clears accumulator, pending and taken together with plain writes, so this has to come before
    // the timer is added.
    g.timing = GameTiming{};
    memset(g.totals, 0, sizeof g.totals);
    s.runs[0] = s.runs[1] = 0;
    for (FieldActor &a : g.actors) memset(a.statLine, 0xFF, sizeof a.statLine);
    s.battingside = 1;
    s.inning = 1;
    // The setting counts pairs of innings beyond the first: 0 gives 1 inning and 4 gives 9.
    s.innings = uint8_t(2 * GameLoop.innings + 1);
    g.roles.holder = 0;
    s.alignmenu[0] = s.alignmenu[1] = 8;
    s.balls = s.strikes = s.outs = 0;
    s.zone88 = 88;
    const int16_t zone[6] = {69, 32, -16, 16, 48, -16};
    memcpy(s.zone, zone, sizeof zone);
    for (auto &box : g.aimbox) {
        const int32_t aim[6] = {69, 32, -16, 16, 0x10000, 0x10000};
        memcpy(box, aim, sizeof aim);
    }
    s.runstate = 1;
    s.menuopen = s.replayviewing = 0;
    BATTING_ZoneDefaults();
    BATTING_ClearSwing();
    memset(&s.linescore, 0, sizeof s.linescore);
    PBP_LoadOffsets();
    SOUND_OnGameIntro();
    FIELD_InitPositions();
    RUNNER_InitTable();
    // The reason is copied into ANIM_Error, the text GAME_Begin prints for a failed start, cut to
    // 150 characters.
    if (!PARK_Setup()) {   // the park's files were refused
        snprintf(ANIM_Error, sizeof ANIM_Error, "%.150s", STADIUM_Error);
        return 0;
    }
    Services.setupstadium();
    WEATHER_SetupWind();   // headless and drawn alike: it draws from the game's generator
    BALL_Reset();
    Services.overlayclosepanel();
    for (SpareFigure &f : g.figures) memset(&f, 0, sizeof f);
    FIELD_BuildWallTable();
    if (!GAME_LoadMotion()) return 0;
    Services.resetcontrollers();
    Services.mousereset();
    ACTOR_ResetAll();
    MOVE_ResetAll();
    MOVE_Setup();
    BATTING_BuildSwingTimers();
    FIELD_InitCatchTimers();
    Services.replaycreate();
    Services.overlayresetlist();
    g.camerarestart = 0;
    // The camera's start marks the game state on every road, drawn or not.
    if (g.status.demo) g.status.director = 1;
    else if (!g.status.contest) g.status.opening = 1;
    g.cameraarmed = 0, g.cameracounter = 0;
    // A waiting snapshot or replay brings its own view, which GAME_Begin sets up after restoring
    // it.
    if (!Services.snapshotwaiting() && !Services.replaywaiting()) Services.camerastart();
    SOUND_SetBallpark(Services.stadiumnumber());
    RecordTail = -1;
    Announcer = 600;
    return 1;
}

void GAME_Shutdown() {
    SOUND_PauseCrowd(200);
    AUDIO_Event(2, 0, 0, -1);
    AUDIO_Event(4, 0, 0, -1);
    SOUND_FreeBanks();
    Services.unloadstadium();
    PARK_Unload();
    ANIM_FreeJoints();
    ANIM_FreeBanks();
    PBP_Shutdown();
    Services.replayfree();
    MOVE_Free();
    BATTING_Free();
    FIELD_Free();
    Services.mouseshutdown();
    Services.setinballgame(0);
    CHAT_ClearHistory();
}

// Prepares a game and returns 1, or 0 after having shut down again, in which case the caller must
// not call GAME_End. With timed 0 no timer is added and the caller supplies the ticks.
int32_t GAME_Begin(int32_t contest, int32_t timed) {
    GameState &g = GameArea;
    GameStatus &s = g.status;
    // Walks eleven consecutive 32-bit words from holder, so the order and number of the role
    // fields matter here.
    uint32_t *roles = &g.roles.holder;
    for (int32_t i = 0; i < 11; ++i) roles[i] = 0;
    PLAY_ClearFlags();
    bool replay = Services.replaywaiting(), snapshot = false;
    if (replay) Services.restorereplay();
    // Restored once now, so that the setup below reads the saved game's state, and once more after
    // GAME_InitState has reset the area.
    if (Services.snapshotwaiting()) {
        snapshot = true;
        Services.restoresnapshot();
    } else if (!replay && !contest && !s.demo && !GameLoop.network) {
        Services.reservesnapshot();
    }
    Services.setinballgame(1);
    Services.setgamesaved(0);
    CHAT_ClearHistory();
    s.network = GameLoop.network;
    if (network()) {
        GAME_NetStartSync();
        // Drawn after the exchange: with the host's generator state on both machines, both get the
        // same weekday.
        s.weekday = uint8_t((RAND_Next() & 0x7FFF) % 7);
    }
    if (!replay && !snapshot) s.contest = uint8_t(contest ? 1 : 0);
    if (network() || s.contest || replay) {
        Services.setgamesaved(1);
        if (!(s.contest && !replay)) Services.setleaguesaved();
    }
    CPUMGR_LoadTables();
    if (!GAME_InitState()) {
        s.runstate = 4;
        GAME_Shutdown();
        MAIN_FatalExit("%s\n", ANIM_Error);
        return 0;
    }
    Services.overlaytakeoptions();
    // A resumed contest goes on where it stood (its state is in the area).
    if (s.contest && !snapshot && !replay) HRD_Start();
    // The appearances count in the split rows of this game's start, not of
    // the last plate appearance of a game played before it in this process.
    STATS_ForgetSplits();
    // The tenth slot of each side (k 9 and 19) counts as appearing only when dhflag is 1.
    for (int32_t k = 0; k < GAME_SIDES * GAME_FIELDSLOTS; ++k)
        if (k % GAME_FIELDSLOTS != 9 || GameSetupBlock.dhflag == 1) STATS_CountAppearance(&g.actors[k]);
    STATS_ResetGame();
    if (s.demo) g.timing.demoTicks = 0;
    if (network() && !Services.netbarrier(60)) COMMS_SetLinkError();
    Busy.clear();
    // The timer comes after the loading and the net barrier, so the time these take does not turn
    // into pending ticks.
    if (timed) addtimer(GAME_TimerTick);
    EVENTLOG_Add(0xA0);
    SOUND_StartCrowd();
    resetframerate();
    if (snapshot) {
        Services.restoresnapshot();
        STATS_ForgetSplits();   // the start's counts took a snapshot of a game not yet restored
        Services.camerasetview(GameSetupBlock.cameraview[0], 0);
        Services.camerasetview(GameSetupBlock.cameraview[1], 1);
    }
    if (replay) {
        Services.restorereplay();
        s.replayviewing = 0;
        Services.applyschemes();
        Services.replayviewprepare();
    }
    if (s.contest && (snapshot || replay)) HRD_Resume();
    // The banks were loaded afresh, the matchup bank with nothing in it; a
    // restored area names the bank of the run it was saved in, so the
    // recorded ids go and the pitcher's bank is read. The read marks him to
    // go back to the rubber, which a game resumed between pitches must not
    // do: he stays as he stood when it was saved.
    FieldActor *pitcher = GAME_Actor(g.roles.pitcher);
    uint32_t action = pitcher ? pitcher->action : 0;
    ANIM_ClearMatchups();
    ANIM_LoadMatchup(replay ? 0 : 1);
    if (snapshot && pitcher) pitcher->action = action;
    Services.scaletexcoords();
    if (snapshot) {
        Services.reposeall();
        Services.mouserefresh();
    }
    return 1;
}

// Runs one tick and returns whether the controllers were polled. While the game is held it returns
// false, and the callers do not count that tick.
bool GAME_LogicTick() {
    GameState &g = GameArea;
    GameStatus &s = g.status;
    if (s.menuopen) g.timing.menuClock += g.timing.frameTicks;
    if (s.replayviewing) Services.menupendingpage(95);
    bool polled = false;
    if (!Services.statlinegameheld()) {
        Services.pollall();
        GAME_NetTickClock();
        polled = true;
    }
    Services.replaydirautotrigger();
    GAME_Tick();
    CAMERA_DelayTick();
    if (s.replayviewing) {
        Services.replaymenutick();   // the shown replay's frame
        // Only a shown replay counts this down; menu and play put it back to 600. The first clip
        // therefore comes on the 601st replay tick in a row, later ones after a random pause.
        if (--Announcer < 0) {
            SOUND_PlayAnnouncer();
            Announcer = SOUND_RandomRange(1800, 3600);
        }
    } else if (s.menuopen) {
        Services.replaymenutick();
        Announcer = 600;
    } else {
        GAME_StepBall();
        GAME_StepActors();
        SOUND_UpdatePositional();
        if (!s.contest) GAME_StepFielding();
        PLAY_RunState();
        if (s.phase == PHASE_WAITPITCH) {
            // Counts consecutive ticks of waiting for a pitch; the 2401st updates the excitement
            // and starts the count again.
            if (++g.timing.idlePitchTicks > 2400) {
                SOUND_UpdateExcitement();
                g.timing.idlePitchTicks = 0;
            }
        } else {
            g.timing.idlePitchTicks = 0;
        }
        Services.overlaytick();
        if (!s.contest && s.phase != 0x0E && s.phase != 0x1C) Services.assigncontrollers();
        recordreplay();
        Announcer = 600;
    }
    Services.menutick();
    // The time limit alone does not stop a demo: it ends at the first play-over phase after it, so
    // a play is not cut off.
    if (s.demo && ++g.timing.demoTicks > uint32_t(GAME_DEMOTICKS) && s.phase == PHASE_PLAYOVER) s.runstate = 5;
    if (!s.replayviewing) GAME_PoseActors();
    replaywaits();
    return polled;
}

void GAME_Frame() {
    GameState &g = GameArea;
    AUDIO_ClipService();
    Services.checklostfocus();
    if (network()) GAME_NetFrame();
    int32_t n = GAME_TakeTicks();
    // Logic ticks run one at a time and each must see a frame length of 1; the real count goes
    // back in before drawing.
    g.timing.frameTicks = 1;
    // A held tick does not advance i, so a hold is worked through inside one frame until it is
    // released, a pause step breaks out or runstate changes. With n at 0 no tick runs, held or
    // not.
    for (int32_t i = 0; n > 0 && (i < n || Services.statlinegameheld());) {
        if (Services.statlinepausestep(0)) break;
        if (GAME_LogicTick()) {
            if (network()) Services.camerachoose(1);
            ++i;
        }
        if (g.status.runstate != 1) break;
    }
    if (network()) GAME_NetCheckLink();
    g.timing.frameTicks = uint32_t(n);
    Services.mouseframereset();
    Services.drawframe();
    PBP_Update(n);
}

// Closes what GAME_Begin opened; timed must have the same value as there, so that the timer is
// removed exactly when one was added.
void GAME_End(int32_t timed) {
    GameState &g = GameArea;
    GameStatus &s = g.status;
    if (!s.demo) {
        // GAME_Begin marks network games, contests and replays as saved, so they write no snapshot
        // here. For others one is written unless the game ended with runstate 5.
        if (!Services.isgamesaved()) {
            Services.freesnapshot();
            if (s.runstate != 5) Services.writesnapshot();
        } else if (GameSetupBlock.gametype == GAMETYPE_EXHIBITION) {
            Services.freesnapshot();
        }
    }
    Services.releasesnapshotblock();
    if (network()) {
        // After a game that ended with runstate 5 the link stays open and GameLoop.network stays
        // set. Any other end closes the link, with a shorter barrier first if it still stands.
        if (!COMMS_LinkLost() && s.runstate == 5) {
            Services.netbarrier(60);
        } else {
            if (!COMMS_LinkLost()) Services.netbarrier(5);
            COMMS_Close();
            GameLoop.network = 0;
        }
    }
    if (timed) removetimer(GAME_TimerTick);
    Services.camerashutdown();
    if (network()) {
        waitticks(2);
        s.network = 0;
        Services.netframeflag(0);
        Services.localsides();
    }
    if (s.contest) HRD_End();
    GAME_Shutdown();
}

void GAME_Play(int32_t contest) {
    if (!GAME_Begin(contest, 1)) return;
    while (GameArea.status.runstate == 1) GAME_Frame();
    GAME_End(1);
}

// Plays up to the given number of ticks with no timer or drawing and returns how many ran; 0 also
// when the game could not start.
uint32_t GAME_RunHeadless(int32_t contest, uint32_t ticks) {
    if (!GAME_Begin(contest, 0)) return 0;
    uint32_t run = 0;
    // Set after GAME_Begin, whose setup zeroes the timing block; with 0 the fielding clock would
    // not advance.
    GameArea.timing.frameTicks = 1;
    while (run < ticks && GameArea.status.runstate == 1) {
        if (!GAME_LogicTick()) continue;
        ++run;
        // A headless frame is one logic tick; the commentary hears it as
        // it hears a drawn frame.
        PBP_Update(1);
    }
    GAME_End(0);
    return run;
}

// ---- network ----

int32_t GAME_NetStartSyncWith(NetSyncWorld *w) {
    // Both sides send first and then wait, so neither blocks the other. The message holds the mark
    // 'I', six random words from byte 4, the player slot at 36 and eight controller flags from 40;
    // a guest leaves slot and flags zero.
    uint8_t out[NETSYNC_SIZE] = {};
    out[0] = 'I';
    for (int32_t i = 0; i < 6; ++i) put_le32(out + 4 + 4 * i, (*w->random)[i]);
    if (w->host) {
        put_le32(out + 36, uint32_t(*w->playerslot));
        for (int32_t c = 0; c < 8; ++c) {
            w->flags[c] = w->sides[c] != 2 ? 1 : 0;
            put_le32(out + 40 + 4 * c, w->flags[c]);
        }
    }
    if (COMMS_SendOn(w->link, out, NETSYNC_SIZE) != NETSYNC_SIZE) {
        COMMS_SetLinkErrorOn(w->link);
        return 0;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(w->waitms);
    uint8_t in[NETSYNC_SIZE];
    for (;;) {
        if (COMMS_LinkLostOn(w->link)) return 0;
        uint8_t head[2];
        if (COMMS_PeekOn(w->link, head, 2) > 0) {
            // Messages of another kind are skipped until the expected one arrives. The deadline is
            // tested only when no message is ready.
            if (head[0] != 'I') {
                COMMS_SkipOn(w->link);
                continue;
            }
            if (COMMS_ReceiveOn(w->link, in, NETSYNC_SIZE) != NETSYNC_SIZE) break;
            // The host needs just the guest's arrival and keeps its own values.
            if (w->host) return 1;
            // The host's values decide the guest's controllers: its player
            // is one of its own three controllers or none (-1), and anything
            // else is a broken peer.
            int32_t slot = int32_t(get_le32(in + 36));
            uint32_t flags[8];
            for (int32_t c = 0; c < 8; ++c) flags[c] = get_le32(in + 40 + 4 * c);
            // Slot and flags are checked before anything is stored, so a refused message leaves
            // the guest's random state, slot and flags unchanged.
            bool sound = slot >= -1 && slot <= 2;
            for (uint32_t f : flags) sound = sound && f <= 1;
            if (!sound) break;
            for (int32_t i = 0; i < 6; ++i) (*w->random)[i] = get_le32(in + 4 + 4 * i);
            *w->playerslot = slot;
            memcpy(w->flags, flags, sizeof flags);
            return 1;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    COMMS_SetLinkErrorOn(w->link);
    return 0;
}

// Runs the exchange over the current link with a wait of one minute. The host chooses the slot
// beforehand and the guest receives it; the controllers are dealt only on success.
int32_t GAME_NetStartSync() {
    uint32_t flags[8];
    NetSyncWorld w = {CommsCurrent, &GameRandomState, Services.nethost(), &NetSlot,
                      GameArea.status.controllersides, flags, 60 * 1000};
    if (w.host) NetSlot = Services.netplayerslot(0);
    int32_t ok = GAME_NetStartSyncWith(&w);
    if (ok) {
        memcpy(NetControllerFlags, flags, sizeof flags);
        Services.netdeal(NetSlot, flags);
    }
    return ok;
}

// Must run before GAME_TakeTicks in the frame, because it replaces the pending count with the
// network's.
void GAME_NetFrame() {
    Services.netframeflag(1);
    pending().store(Services.netpending(), std::memory_order_release);
    CHAT_InGameKeys();
    uint8_t head[2];
    // Looks at one message per frame. One that begins with 'J' is left in the queue; another is
    // offered to the chat and skipped if the chat does not take it.
    if (!COMMS_LinkLost() && COMMS_Peek(head, 2) > 0 && head[0] != 'J' && !CHAT_ReceiveLine()) COMMS_Skip();
}

void GAME_NetTickClock() { ++GameArea.timing.clock; }

// A lost link ends the game with runstate 4, but a game already at 5 keeps its result.
void GAME_NetCheckLink() {
    if (GameArea.status.runstate != 5 && COMMS_LinkLost()) GameArea.status.runstate = 4;
}
