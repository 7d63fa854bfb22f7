#include "ballgame/playend.h"

#include <cstdlib>
#include <cstring>

#include "audio/ballsound.h"
#include "audio/gamesound.h"
#include "ballgame/actors.h"
#include "ballgame/actorsvc.h"
#include "ballgame/align.h"
#include "ballgame/ball.h"
#include "ballgame/batting.h"
#include "ballgame/fielding.h"
#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "ballgame/loop.h"
#include "ballgame/manager.h"
#include "ballgame/movement.h"
#include "ballgame/pitchcall.h"
#include "ballgame/pitcher.h"
#include "ballgame/playstate.h"
#include "ballgame/runners.h"
#include "ballgame/scoring.h"
#include "ballgame/overlayid.h"
#include "ballgame/services.h"
#include "ballgame/walls.h"
#include "cmn/fixmath.h"
#include "cmn/random.h"

namespace {

constexpr uint32_t BATTER_INACTION = 0x30400;   // the batter's swing, bunt and reaction stages

// The play-over state's ticks; the ticks the live play has gone on; the
// ticks of the state now running (for the waits that have no count of
// their own). None is saved: a save is taken between pitches, when none
// of these states runs.
uint32_t PlayOverTicks, LiveTicks, TickState = ~0u, StateTicks;
bool TrotScriptStarted;

GameState &g() { return GameArea; }
GameStatus &st() { return GameArea.status; }
FieldActor *role(uint32_t offset) { return GAME_Actor(offset); }
int32_t fieldingside() { return (st().battingside ^ 1) & 1; }
uint32_t frameticks() { return g().timing.frameTicks; }

uint8_t addticks(uint8_t count) {
    uint32_t v = count + frameticks();
    return uint8_t(v > 255 ? 255 : v);
}
uint16_t get16(const uint8_t b[2]) { return uint16_t(b[0] | b[1] << 8); }
void put16(uint8_t b[2], uint32_t v) {
    if (v > 0xFFFF) v = 0xFFFF;
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
}

// Ticks of the state now running, 1 on its first tick.
uint32_t stateticks() {
    if (TickState != g().playstate) {
        TickState = g().playstate;
        StateTicks = 0;
    }
    return ++StateTicks;
}

// A live play past its limit is over whatever is still going on.
bool liveover() {
    if (++LiveTicks <= PLAY_LIVELIMIT) return false;
    st().ballremark[0] = st().ballremark[1] = 0;
    PLAY_Go(PS_PLAYOVER);
    return true;
}

void go(uint32_t state) {
    st().ballremark[0] = st().ballremark[1] = 0;
    PLAY_Go(state);
}

bool onspot(const FieldActor *a, const int32_t spot[3]) { return a->anim.pos[0] == spot[0] && a->anim.pos[2] == spot[2]; }

int32_t horizontal(const int32_t a[3], const int32_t b[3]) { return length2d(a[0] - b[0], a[2] - b[2]); }

// A thrown ball out of the park: play stops and every runner gets a base.
void deadball() {
    Services.overlayhideallbutcall();
    st().deadballadvance = 1;
    BALL_Stop(1);
    go(PS_DEADBALL);
}

// The fielder handed to the fielding side's controller as the ball is hit.
FieldActor *firstcontrolfielder() {
    GameState &a = g();
    FieldActor *chaser = FIELD_Chaser();
    if (!chaser) return nullptr;
    const int32_t *mound = a.homepositions[1];
    auto asground = [&] { return chaser->position > 5 ? FIELD_Fielder(FIELD_InfieldExitFielder()) : chaser; };
    auto asfly = [&]() -> FieldActor * {
        if (!Services.inputsidehascontroller(fieldingside()) || horizontal(a.ball.catchpt, mound) <= 2560) return chaser;
        if (chaser->position >= 6 && chaser->position <= 8) return chaser;
        const ChaseEntry *rank = FIELD_RankChasers();
        for (int32_t k = 0; rank && k < 9; ++k)
            if (rank[k].slot >= 6)
                if (FieldActor *f = FIELD_Fielder(rank[k].slot)) return f;
        return chaser;
    };
    switch (st().contactkind) {
    case BATTED_GROUND: return asground();
    case BATTED_LINE: return horizontal(a.ball.catchpt, mound) < 1920 ? asground() : asfly();
    case BATTED_FLY:
    case BATTED_POPUP: return asfly();
    default: return chaser;
    }
}

// A runner's target base as the end states read it: 1..4, or his own base
// when he is going back or has none.
int32_t targetbase(const FieldActor *r) {
    int32_t t = FIELD_RunnerTarget(r);
    return t >= 1 && t <= 4 ? t : r->standBase;
}

// The runners of slots 0..3 sent a base at a time toward target(slot);
// 1 once none is left on his way.
template <typename Target>
int32_t runnerson(Target target) {
    int32_t waiting = 0;
    for (int32_t slot = 0; slot < 4; ++slot) {
        FieldActor *r = FIELD_Runner(slot);
        if (!FIELD_RunnerLive(r) || r->standBase >= 4) continue;
        int32_t to = target(slot, r);
        if (to > 4) to = 4;
        if (r->standBase >= to) continue;
        waiting = 1;
        if (MOVE_Arrived(r)) RUNNER_RunTo(r, r->standBase, r->standBase + 1, 1);
    }
    return waiting ? 0 : 1;
}

bool batteratbat(const FieldActor *b) {
    return b && !(b->flagsA & ACTA_OUT) && b->standBase == 0;
}

// The distance to where a batted ball's straight line from home meets the
// wall, past the point where it comes down; 0 when it comes down inside.
int32_t beyondwall(const int32_t p[3]) {
    const int32_t home[3] = {0, 0, 0};
    int32_t hit[3] = {0, 0, 0}, normal[3];
    int32_t to[3] = {p[0], p[1] > 0 ? p[1] : 0, p[2]};
    if (!WALL_BallCollide(home, to, hit, normal)) return 0;
    return horizontal(p, hit);
}

// Where the foul lines meet the wall, less 100 feet toward home.
int32_t linedistance(int32_t third) {
    int32_t a[3] = {0, 32, 0}, b[3] = {third ? -16000 : 0, 32, third ? 0 : 16000};
    int32_t hit[3] = {0, 0, 0}, normal[3];
    int32_t along = 0;
    bool found = WALL_BallCollide(a, b, hit, normal) != 0;
    if (third) {
        along = found && hit[0] >= -8000 ? hit[0] : -4800;
        return along + 1600;
    }
    along = found && hit[2] <= 8000 ? hit[2] : 4800;
    return along - 1600;
}

}  // namespace

// ---- calls and cues ----

void PLAY_CallFoul() {
    GameStatus &s = st();
    Services.overlaytext(OVL_CALL, "Foul");
    if (s.strikes != 3) return;
    if (s.contactkind == BATTED_BUNT) RUNNER_PutOut(role(g().roles.batter));   // a foul bunt with two strikes
    else s.strikes = 2;
}

void PLAY_HitByPitch() {
    BATTING_HitByPitch();
    if (!g().timing.pitch.hitbypitch) return;
    Services.overlaytext(OVL_CALL, "Walk");
    FIELD_RelaxStance();
    BALL_Rebound();
    RUNNER_SetForces();
    PLAY_CallReaction();
}

void PLAY_ButtonCues(int32_t side) {
    const GameStatus &s = st();
    for (int32_t c = 0; c < 8; ++c) {
        uint8_t owner = s.controllersides[c];
        if (owner == 2 || (side != 2 && owner != side)) continue;
        if (Services.inputpressed(c, 21)) SOUND_ButtonCue21();
        else if (Services.inputpressed(c, 22)) SOUND_ButtonCue22();
        else if (Services.inputpressed(c, 23)) SOUND_ButtonCue23();
    }
}

int32_t PLAY_ChooseBattedBallCamera() {
    GameState &a = g();
    const BallState &b = a.ball;
    const int32_t *v = b.vel, *p = b.catchpt, *w = b.wallcross;
    bool contest = st().contest != 0;
    auto start = [](int32_t script, int32_t at, int32_t parameter) {
        Services.replaydirstartat(script, at, parameter);
        return 1;
    };
    // How steeply it climbs: across over up, 16.16, with the sign of up.
    int64_t steep = 1000LL << 16;
    if (v[1] != 0) steep = ((int64_t(std::abs(v[0])) + std::abs(v[2])) << 16) / v[1];
    bool high = b.catchfound && steep < (5LL << 16);
    if (!high) {
        if (p[0] > 16) {   // foul side of the first-base line
            if (w[0] == 0 && p[2] > 1360) return 0;
            const FieldActor *first = role(a.roles.first);
            bool far = !first || horizontal(p, first->anim.pos) > 240;
            return contest || far || w[0] != 0 ? start(0x1F, 0x26, 0) : 0;
        }
        if (p[2] < -16) {  // foul side of the third-base line
            if (w[2] == 0 && p[0] < -1360) return 0;
            const FieldActor *third = role(a.roles.third);
            bool far = !third || horizontal(p, third->anim.pos) > 240;
            return contest || far || w[2] != 0 ? start(0x1F, 0x21, 0) : 0;
        }
    }
    if (w[1] == 0) return 0;   // it stays in the park
    int32_t d = beyondwall(p);
    if (w[0] < 0 && w[2] > 0 && (w[1] > 400 || contest)) {
        if (!(d > 320 || contest)) return 0;
        if (w[0] > -240) return start(0x13, 0x2D, 0);
        if (w[2] < 240) return start(0x13, 0x2E, 0);
        const FieldActor *batter = role(a.roles.batter);
        int32_t id = batter ? a.rosterids[ACTOR_Side(batter)][ACTOR_RosterSlot(batter) % GAME_ROSTER] : 0;
        return start(0x0D, -w[0] < w[2] ? 1 : 0, id == 802 ? 0x7B : 0);
    }
    if (w[0] > 0 && d > 320) {
        int32_t line = linedistance(0);
        return start(0x1F, w[2] < 1440 ? 0x27 : w[2] > line ? 0x29 : 0x28, 0);
    }
    if (w[2] < 0 && d > 320) {
        int32_t line = linedistance(1);
        return start(0x1F, w[0] > -1440 ? 0x22 : w[0] < line ? 0x25 : 0x24, 0);
    }
    return 0;
}

// ---- the states ----

void PLAY_BallInPlay() {
    GameState &a = g();
    GameStatus &s = a.status;
    BallState &b = a.ball;
    s.runnersphase = 3;
    if (PLAY_IsGameOver()) {   // the winning run has crossed
        go(PS_PLAYOVER);
        return;
    }
    if (liveover()) return;
    PBP_BallInPlayStep();
    // The umpire of each base a runner is heading for watches him.
    for (int32_t slot = 0; slot < 4; ++slot) {
        const FieldActor *r = FIELD_Runner(slot);
        if (!FIELD_RunnerLive(r)) continue;
        int32_t t = FIELD_RunnerTarget(r);
        if (t < 1 || t > 4) continue;
        static constexpr int32_t Look[5] = {16, 13, 14, 15, 16};
        ANIM_SetLookHead(&a.umpires[t & 3].anim, Look[t], false);
    }
    if (!s.firstcontrol && b.kind == BALLKIND_BATTED && b.sincelaunch >= 12 && FIELD_Chaser()) {
        FieldActor *f = firstcontrolfielder();
        if (f && !f->controller) Services.inputattachfielding(f);
        s.firstcontrol = 1;
    }
    // The fielders' tick (chase, jobs, collisions, the person's fielder,
    // the grab), once a tick however often it is called; the runners.
    FIELD_BallInPlayTick();
    RUNNER_Control();
    RUNNER_SendOffOut(0);
    if (b.foul && !b.pastbases) {
        if (!s.foul) {
            SOUND_OnBallLeavesPark();
            s.foulticks = 0;
            s.foul = 1;
            return;
        }
        s.foulticks = addticks(s.foulticks);
        if (s.foulticks > PLAY_FOULWAIT) {
            PLAY_CallFoul();
            go(PS_PLAYOVER);
            return;
        }
    }
    if (b.overwall && !b.foul) {
        if (b.kind == BALLKIND_LOOSE) {
            deadball();
        } else if (b.kind == BALLKIND_BATTED && b.airborne) {
            go(PS_HOMERUN);
        } else {
            Services.overlayhideallbutcall();
            Services.overlaytext(OVL_CALL, "Ground Rule Double");
            PBP_SetPriority(0x1B);
            PBP_SayGroundRuleDouble();
            s.groundruledouble = 1;
            go(PS_WAITRUNNERS);
        }
        return;
    }
    if (!FIELD_Holder()) return;
    if (s.foul) {   // a foul ball picked up
        PLAY_CallFoul();
        go(PS_PLAYOVER);
        return;
    }
    FIELD_PositionFielders(2);
    Services.ballshadow(0, 0, 0);
    ALIGN_SetOutfield(16, 0, 0);
    go(PS_LIVEBALL);
    Services.mouseresetpointer();
}

void PLAY_HomeRun() {
    GameState &a = g();
    GameStatus &s = a.status;
    Services.overlayhideallbutcall();
    Services.replaydirmarkonce(-17);
    Services.replaydirmarkonce(-16);
    int32_t side = s.battingside & 1;
    bool loaded = FIELD_Runner(1) && FIELD_Runner(2) && FIELD_Runner(3);
    PBP_SetPriority(0x1B);
    PBP_SayHomeRun(loaded ? 1 : 0, s.teams[side], side == 1 ? 1 : 0);
    PBP_ClearFielded();
    const int32_t *home = a.basespots[0];
    int32_t feet = GAME_PlanarDistance(home, a.ball.catchpt);
    int32_t kind = feet - GAME_PlanarDistance(home, a.ball.pos) >= 10 ? 1 : 0;
    PBP_SetPriority(0x1A);
    PBP_SayHomeRunDistance(kind, a.field.pendingerror, feet, side == 0 ? 1 : 0);
    SOUND_OnGameOver();
    s.homerun = 1;
    put16(s.trotticks, 0);
    TrotScriptStarted = false;
    FIELD_TrotPositions();
    Services.overlayshow(OVL_DISTANCE);
    STATS_CountBallInPlay();
    PLAY_Go(PS_HOMERUNTROT);
}

void PLAY_HomeRunTrot() {
    GameState &a = g();
    GameStatus &s = a.status;
    if (!s.contest && s.battingside == 0) Services.setfireworks(1);
    uint32_t trot = get16(s.trotticks);
    const ReplayControl *r = Services.replaycontrol();
    if (trot > 180 && !TrotScriptStarted && !(r && (r->flags & 1))) {
        Services.replaydirstart(0x18);
        TrotScriptStarted = true;
    }
    trot += frameticks();
    put16(s.trotticks, trot);
    PLAY_ButtonCues(s.battingside & 1);
    int32_t done = RUNNER_EndPlay();
    const FieldActor *batter = role(a.roles.batter);
    if (batter && batter->standBase == 3) Services.replaydirmark(-18);
    FIELD_TrotPositions();
    bool over = liveover();
    if (over) return;
    if ((trot > PLAY_TROTLIMIT || done == 1) && !Services.overlayshown(OVL_DISTANCE)) go(PS_PLAYOVER);
}

void PLAY_WaitRunners() {
    STATS_CountBallInPlay();
    if (liveover()) return;
    // Two bases from where each began: the batter to second, the rest home or to third.
    if (runnerson([](int32_t slot, const FieldActor *) { return slot + 2; })) go(PS_PLAYOVER);
}

void PLAY_DeadBallAdvance() {
    GameStatus &s = st();
    if (s.deadballadvance) {
        // One base beyond the base each was heading for; the batter only
        // when he had started for first.
        for (int32_t slot = 0; slot < 4; ++slot) {
            FieldActor *r = FIELD_Runner(slot);
            if (!FIELD_RunnerLive(r) || r->standBase >= 4) continue;
            if (slot == 0 && r->moveKind < 1) {
                r->lastBase = r->standBase;
                continue;
            }
            int32_t to = targetbase(r) + 1;
            r->lastBase = uint8_t(to > 4 ? 4 : to);
        }
        s.deadballadvance = 0;
    }
    if (liveover()) return;
    if (runnerson([](int32_t, const FieldActor *r) { return int32_t(r->lastBase); })) go(PS_PLAYOVER);
}

void PLAY_BallFour() {
    GameState &a = g();
    GameStatus &s = a.status;
    s.playwatch = 0;
    uint32_t t = stateticks();
    if (t == 1) {
        if (RUNNER_BasesLoaded()) Services.camerarequest(0x16, 0);
        else Services.replaydirstart(0x3D);
    }
    FieldActor *batter = role(a.roles.batter);
    bool umpire = (a.umpires[0].anim.animFlags & ANIMF_DONE) != 0;
    bool batterdone = !batter || (batter->anim.animFlags & ANIMF_DONE) || s.balls >= 4;
    if (!(umpire && batterdone) && t <= PLAY_WALKWAIT) return;
    Services.overlayhide(OVL_PITCHBOX);
    Services.overlayhide(OVL_BATTINGMARK);
    FIELD_RelaxStance();
    RUNNER_SetForces();
    if (batter) {
        batter->anim.animFlags = 0;
        RUNNER_RunTo(batter, 0, 1, 2);
    }
    PLAY_Go(PS_WALK);
}

void PLAY_Walk() {
    GameState &a = g();
    GameStatus &s = a.status;
    uint32_t t = stateticks();
    if (t == 1) Services.overlaytext(OVL_CALL, "Walk");
    s.runnersphase = 4;
    RUNNER_AdvanceForced();
    PITCHER_AfterPlay();
    FieldActor *batter = role(a.roles.batter);
    bool ended = !batter || (batter->anim.animFlags & ANIMF_DONE) || t > PLAY_WALKWAIT;
    if (!ended) return;
    s.playwatch = 0;
    if (!RUNNER_WalkDone() && t <= PLAY_LIVELIMIT) return;
    FieldActor *catcher = role(a.roles.catcher), *thrower = role(a.thrower);
    BALL_GiveTo(catcher);
    a.ball.kind = BALLKIND_LOOSE;
    if (catcher) Services.inputattach(catcher, thrower ? thrower->controller : 0);
    BALL_ClearMotion();
    a.throwtarget = 0;
    // The pitcher who put him on is the one his run is charged to.
    if (batter)
        if (const FieldActor *p = role(a.roles.pitcher))
            batter->flagsB = (batter->flagsB & ~RUNB_PITCHER) | uint32_t(ACTOR_RosterSlot(p) & 0x1F) << RUNB_PITCHERSHIFT;
    PLAY_Go(PS_PLAYOVER);
}

void PLAY_LiveBall() {
    GameState &a = g();
    GameStatus &s = a.status;
    BallState &b = a.ball;
    FieldActor *pitcher = role(a.roles.pitcher);
    if ((s.throwpending || s.lastpitch == 8) && FIELD_Holder() && FIELD_Holder() != pitcher) s.runnersphase = 3;
    // The holder's decision and the throw, the catch of a throw, tags and
    // the person's fielder, once a tick however often it is called.
    FIELD_LiveBallTick();
    RUNNER_Control();
    RUNNER_SendOffOut(0);
    FIELD_Collide();
    BATTING_SettleAfterPitch();
    if (b.overwall && !b.foul) {
        if (b.kind == BALLKIND_LOOSE) deadball();
        else liveover();
        return;
    }
    if (a.field.fielderror == 4) {   // the ball got away: chase it again
        Services.camerarequest(0, 0);
        a.field.fielderror = 0;
        FIELDER_RankForBall();
        go(PS_BALLINPLAY);
        Services.mouselooseballpointer();
        return;
    }
    if (liveover()) return;
    if (s.outs >= 3 || PLAY_IsGameOver()) {
        s.liveballend = addticks(s.liveballend);
        if (s.liveballend > 45) {
            go(PS_PLAYOVER);
            return;
        }
    }
    if (b.active) return;
    FieldActor *holder = FIELD_Holder();
    if (!holder) return;
    if (holder == pitcher) {
        if (pitcher->anim.endCallback || RUNNER_PlayUnsettled()) {
            s.playwatch = 0;
            s.liveballend = 0;
            return;
        }
        const int32_t *home = a.homepositions[1];
        if (onspot(pitcher, home)) FIELD_IdleFidgets();
        s.liveballend = addticks(s.liveballend);
        if (s.liveballend > 40) {
            // He walks back to the mound before the play is over.
            if (!onspot(pitcher, home)) MOVE_To(pitcher, pitcher->anim.pos, home, MOVEK_POSITION);
            go(PS_PLAYOVER);
        }
        return;
    }
    FieldActor *catcher = role(a.roles.catcher);
    if (s.playwatch == 1) {
        bool lastthrower = catcher && role(a.thrower) == catcher;
        if (RUNNER_PlayUnsettled() || holder != catcher || !MOVE_Arrived(catcher) ||
            (lastthrower && role(a.throwtarget) != pitcher)) {
            s.playwatch = 0;
        } else if (!lastthrower && catcher->controller) {
            go(PS_PLAYOVER);
            return;
        }
    }
    // Fielding keeps the pending base play in its record of the play.
    if (a.field.targetbase == FIELD_NOBASE && !RUNNER_PlayUnsettled()) {
        s.idleholder = addticks(s.idleholder);
        if (s.idleholder > 120) go(PS_PLAYOVER);
    } else {
        s.idleholder = 0;
    }
}

void PLAY_PlayOver() {
    GameState &a = g();
    GameStatus &s = a.status;
    Services.replaydirmark(-17);
    ++PlayOverTicks;
    bool timedout = PlayOverTicks > PLAY_PLAYOVERLIMIT;
    PBP_PlayOverStep();
    s.runnersphase = 4;
    const FieldActor *batter = role(a.roles.batter);
    bool batting = batter && ACTOR_Active(batter) && batter->runStart == 0 && (batter->action & BATTER_INACTION);
    bool ready = PITCHER_AfterPlay() == 1 && !batting;
    bool settled = RUNNER_ReturnUnsafe() == 1 || s.outs >= 3;
    if (!timedout && !(settled && ready)) return;
    PlayOverTicks = 0;
    LiveTicks = 0;
    if (s.strikes != 3) {
        int32_t step = CPUMGR_Momentum(), m = s.momentum;
        if (step) m += step;
        else m += m > 0 ? -1 : m < 0 ? 1 : 0;
        s.momentum = int8_t(m > 100 ? 100 : m < -100 ? -100 : m);
    }
    if (batteratbat(batter) && s.outs < 3 && !PLAY_IsGameOver()) {
        if ((getrandom() & 7) == 0) Services.statlineshowpitcher(role(a.roles.pitcher));
        else Services.statlineshowintro(role(a.roles.batter));
    }
    UMP_SignalEnd();
    s.halfinning = 1;
    s.settleticks = 0;
    PLAY_Go(PS_RESETFIELD);
}

void PLAY_ResetField() {
    GameStatus &s = st();
    uint32_t t = stateticks();
    bool ready = !Services.overlayshown(OVL_RESERVED4);
    RUNNER_SendOffOut(1);
    s.settleticks = addticks(s.settleticks);
    if (s.outs >= 3) {
        s.halfover = 1;
        if (s.settleticks < 60) ready = false;
        s.playwatch = 0;
    } else {
        FIELD_PositionFielders(1);
    }
    if (s.foul && !RUNNER_ReturnAll()) ready = false;
    // The field settles in its own time, but not for ever.
    if (!ready && t <= PLAY_PLAYOVERLIMIT) return;
    // The runners put out on the play stay in the table until the scorer
    // has booked them (caught stealing, pick-offs); it takes them off.
    PLAY_ClearPlayCounters();
    PLAY_Go(PS_SCOREPLAY);
}

void PLAY_ClearPlayCounters() {
    GameStatus &s = st();
    s.foulticks = s.liveballend = s.idleholder = s.settleticks = 0;
    put16(s.trotticks, 0);
    s.deadballadvance = 0;
    s.ballremark[0] = s.ballremark[1] = 0;
    PlayOverTicks = LiveTicks = 0;
    TickState = ~0u;
    StateTicks = 0;
    TrotScriptStarted = false;
}

uint32_t PLAY_PlayOverTicks() { return PlayOverTicks; }

void PLAY_InstallEndStates() {
    PlayStates[PS_BALLINPLAY] = PLAY_BallInPlay;
    PlayStates[PS_HOMERUN] = PLAY_HomeRun;
    PlayStates[PS_HOMERUNTROT] = PLAY_HomeRunTrot;
    PlayStates[PS_WAITRUNNERS] = PLAY_WaitRunners;
    PlayStates[PS_DEADBALL] = PLAY_DeadBallAdvance;
    PlayStates[PS_BALLFOUR] = PLAY_BallFour;
    PlayStates[PS_WALK] = PLAY_Walk;
    PlayStates[PS_LIVEBALL] = PLAY_LiveBall;
    PlayStates[PS_PLAYOVER] = PLAY_PlayOver;
    PlayStates[PS_RESETFIELD] = PLAY_ResetField;
    PlayStates[PS_SCOREPLAY] = PLAY_ScorePlay;
}
