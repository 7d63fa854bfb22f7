#include "ballgame/pitchcall.h"

#include <cstdlib>
#include <cstring>

#include "audio/gamesound.h"
#include "ballgame/actions.h"
#include "ballgame/actors.h"
#include "ballgame/align.h"
#include "ballgame/atbat.h"
#include "ballgame/ball.h"
#include "ballgame/batting.h"
#include "ballgame/contest.h"
#include "ballgame/eventlog.h"
#include "ballgame/fielding.h"
#include "ballgame/cameradelay.h"
#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "ballgame/manager.h"
#include "ballgame/movement.h"
#include "ballgame/pitcher.h"
#include "ballgame/playend.h"
#include "ballgame/playstate.h"
#include "ballgame/random.h"
#include "ballgame/runners.h"
#include "ballgame/overlayid.h"
#include "ballgame/services.h"
#include "ballgame/tuning.h"
#include "cmn/fixmath.h"
#include "data/nvram.h"
#include "motion/anim.h"

namespace {

constexpr uint8_t NORUNNER = 19;
// Ticks a state waits for a motion's release or a ball's landing before it
// goes on by itself, so a motion set without the event cannot stall a game.
constexpr uint16_t RELEASE_WAIT = 240, SETTLE_WAIT = 600;
// Ticks the pitcher waits for a batter who is not ready, and a call for the
// batter to settle, before they go on by themselves.
constexpr uint16_t BATTER_WAIT = 600, CALL_WAIT = 240;
// Ticks the pitch waits for the pitcher to be back on the rubber with the
// ball before he is put there.
constexpr uint16_t PITCHER_WAIT = 600;

GameStatus &st() { return GameArea.status; }
FieldActor *role(uint32_t offset) { return GAME_Actor(offset); }
int32_t fieldingside() { return (st().battingside ^ 1) & 1; }

void ballToCatcher() {
    GameState &g = GameArea;
    FieldActor *c = role(g.roles.catcher);
    BALL_ClearMotion();
    BALL_GiveTo(c);
    if (c) Services.inputattachfielding(c);
    g.throwtarget = 0;
    g.status.ballphysics = 0;
}

// The batter comes up when he is not yet on the field, and after a foul
// steps back into the box.
void placeBatter() {
    FieldActor *b = role(GameArea.roles.batter);
    if (!b) return;
    if (ACTOR_Active(b) && b->action != 0 && !(b->action & BAT_CONTACT)) return;
    BATTING_BatterUp();
    BATTING_BatterArrived();
}

// The pitching statistics each pitch books for the pitcher: strikes (a
// swing, a called strike, a ball put in play), balls (a hit batter too),
// and strikeouts.
constexpr int32_t STAT_STRIKEOUTS = 14, STAT_BALLS = 54, STAT_STRIKES = 55;
void book(int32_t index) {
    if (const FieldActor *p = role(GameArea.roles.pitcher)) STATS_AddPitching(p, nullptr, index);
}

void logPitch() {
    GameState &g = GameArea;
    int32_t mph = g.timing.pitchMph + 16;
    EVENTLOG_Add(EVT_PITCH + (st().lastpitch <= 8 ? st().lastpitch : 0));
    EVENTLOG_Add(mph < 0 ? 0 : mph > 254 ? 254 : mph);
    EVENTLOG_Add(PLAY_StrikeZoneCell());
}

}  // namespace

// ---- the pitch ----

int32_t (*PLAY_PitchOutRule)() = nullptr;
int32_t (*PLAY_WalkRule)() = nullptr;

void PLAY_CpuPitchOrder() {
    // The computer manager's calls before the pitch: the hook, pitch-outs
    // and walks, the batting side's orders and steals (manager.h).
    CPUMGR_BeforePitch();
    // Rules installed in the two seams take the place of his pitch orders.
    if (!PLAY_PitchOutRule && !PLAY_WalkRule) return;
    if (Services.inputsidehuman(fieldingside())) return;
    GameArea.pitchorder = 0;
    if (PLAY_PitchOutRule && PLAY_PitchOutRule()) GameArea.pitchorder = 5;
    if (PLAY_WalkRule && PLAY_WalkRule()) GameArea.pitchorder = 7;
}

void PLAY_ResetPitch() {
    GameState &g = GameArea;
    GameStatus &s = g.status;
    s.fieldingresult = s.contactkind = s.foul = s.strikeout = s.homerun = s.groundruledouble = 0;
    s.swing = s.strikecalled = s.ballcalled = s.hitbypitch = 0;
    s.throwpending = 0;
    s.runnerselection = NORUNNER;
    // The runners' counters of the play the scorer reads, and the runner the
    // fielders went after.
    s.outsthisplay = s.runsthisplay = s.runneradvanced = s.runscored = 0;
    g.playedrunner = 0;
    s.battedkind = 0;
    s.pitchreleased = 0;
    s.pitchwait = 0;
    s.swingplan = 0xFF;
    s.contactquality = 0;
    g.ball.foul = 0;
    g.ball.pastbases = 0;
    g.timing.pitch.zonepassed = 0;
    g.timing.pitch.hitbypitch = 0;
    if (FieldActor *b = role(g.roles.batter)) b->action &= ~0x40000u;
    s.newbatterswing = 1;
    BATTING_ClearSwing();
    PLAY_CpuPitchOrder();
    Services.overlayshow(OVL_PITCHSELECT);
    Services.overlayshow(OVL_BATTERCARD);
    Services.overlayshow(OVL_PITCHMARK);
    ATBAT_ResetPitchChoice();
    ATBAT_SetPitchDelay(1);
}

void PLAY_StartDelivery(int32_t windup) {
    GameState &g = GameArea;
    FieldActor *p = role(g.roles.pitcher);
    if (p) {
        ANIM_Play(&p->anim, windup ? 0x1000 : 0x1001, 0x280, 0);
        p->anim.queuedSeq = 9999;
        p->action = ACTION_DELIVERING;
    }
    g.timing.pitch.zonepassed = 0;
    Services.overlayinfo(0);
}

void PLAY_ReleasePitch(const int32_t release[3]) {
    GameState &g = GameArea;
    GameStatus &s = g.status;
    bool flight = g.playstate == PS_PITCHINFLIGHT || (s.contest && g.playstate == HRD_STATEBASE + HRD_INFLIGHT);
    if (s.pitchreleased || !flight) return;
    if (!s.contest) {
        Services.overlayclosepanel();
    }
    PitchOrder order = {};
    ATBAT_ComputePitch(&order);
    // The target on the plate line (the diagonal between the foul lines),
    // the height the middle of the zone, then the aim across (u) and up.
    int32_t a = FX_Mul(g.timing.targetX, 46341);
    int32_t target[3] = {-32, (s.zone[0] + s.zone[1]) / 2, 32};
    if (s.nextpitch == 8) {
        int32_t away = s.battinghand == 1 ? -48 : 48;
        target[0] += away;
        target[2] += away;
    } else {
        target[0] += a;
        target[2] += a;
        target[1] += g.timing.targetY - BallTune.pitchaimdrop;
    }
    memcpy(g.pitchtarget, target, sizeof target);
    s.ballphysics = 1;
    BALL_StartPitch(release, target, order);
    s.pitchreleased = 1;
    s.pitchwait = 0;
    if (FieldActor *p = role(g.roles.pitcher)) p->action = ACTION_RELEASED;
    g.thrower = g.roles.pitcher;
    g.throwtarget = g.roles.catcher;
}

uint8_t PLAY_StrikeZoneCell() {
    const GameStatus &s = st();
    const int32_t *p = GameArea.ball.plate;
    int32_t u = int32_t((int64_t(p[0] + p[2]) * 0xB504) >> 16), y = p[1];
    int32_t left = s.zone[2], right = s.zone[3], bottom = s.zone[1], top = s.zone[0];
    int32_t width = right - left, height = top - bottom;
    if (width <= 0) width = 1;
    if (height <= 0) height = 1;
    int32_t cu = u - left, cy = y - bottom;
    cu = cu < 0 ? 0 : cu > width - 1 ? width - 1 : cu;
    cy = cy < 0 ? 0 : cy > height - 1 ? height - 1 : cy;
    return uint8_t((cu * 16 / width) << 4 | (cy * 16 / height));
}

void PLAY_ShowPitchSpeed() {
    if (!(GameSetupBlock.options & 0x08)) return;
    Services.overlayshow(OVL_PITCHSPEED);
}

// A strikeout with men on base past the second inning while the game's
// momentum runs the batting side's way.
static bool tensestrikeout(const GameStatus &s) {
    int32_t mo = s.momentum;
    bool menon = RUNNER_OnBaseAny(1) || RUNNER_OnBaseAny(2) || RUNNER_OnBaseAny(3);
    return s.inning > 2 && menon && (s.battingside == 0 ? mo > 10 : mo < -10);
}

void PLAY_CallReaction() {
    const GameStatus &s = st();
    // The director shows a hit batter again, knowing whether the bases are loaded.
    if (s.hitbypitch) Services.replaydirstartat(0x39, RUNNER_BasesLoaded(), 0);
    if (s.hitbypitch || s.balls >= 4) SOUND_OnWalk();
    else if (s.strikeout && tensestrikeout(s)) SOUND_OnStrikeoutTense();
    else if (s.strikeout && s.swing) SOUND_OnStrikeoutSwinging();
    else if (s.strikeout) SOUND_OnStrikeout();
    else if (s.strikecalled) SOUND_OnStrikeCall();
    else if (s.ballcalled) SOUND_OnBallCall();
    else if (s.swing) SOUND_OnSwingResult();
}

void PLAY_Contact() {
    GameState &g = GameArea;
    GameStatus &s = g.status;
    Services.replaydirmark(-20);
    ++s.strikes;
    BATTING_ContactLaunch();
    // The runners react to the contact; a player's steal gives way to the
    // running decisions, and the batter is forced to first.
    RUNNER_ContactReact();
    RUNNER_ClearPlayerSteals();
    RUNNER_SetForces();
    RUNNER_SetAdvanceLatch();
    s.runnersphase = RUNPHASE_INPLAY;
    PLAY_ChooseBattedBallCamera();
    Services.overlayhideallbutcall();
    // A fly or a liner coming down inside the park shows where it will land.
    if ((s.battedkind == 1 || s.battedkind == 4) && !g.ball.markeronwall && !GameSetupBlock.noballshadow)
        Services.ballshadow(1, 0, 0);
    s.firstcontrol = 0;
    g.previousbatter = g.roles.batter;
    CAMERA_ArmDelay();
}

// ---- the states ----

void PLAY_PrePitch() {
    GameState &g = GameArea;
    if (Services.overlayshown(OVL_RESERVED3) || Services.overlayshown(OVL_SUBSTITUTION)) return;
    Services.replaydirmark(-14);
    // Whatever the director still runs from the last play ends here.
    Services.replaydirstart(1);
    Services.replaydirrun();
    placeBatter();
    BAT_TossClear();
    g.throwtarget = 0;
    RUNNER_Reset();
    g.status.runnersphase = RUNPHASE_LEADS;
    // The infield for the runners and outs of this pitch; the outfield (the
    // batter's) back where it stood before the ball was put in play.
    ALIGN_AutoInfield(1);
    ALIGN_AutoOutfield(0);
    BALL_GiveTo(role(g.roles.pitcher));
    g.status.ballphysics = 0;
    g.status.pitchwait = 0;
    g.status.atbatview = 1;
    STATS_ForgetSplits();
    // Before the first pitch to a batter, the runners he comes up with.
    if (g.status.balls + g.status.strikes == 0) {
        bool first = RUNNER_OnBase(1), second = RUNNER_OnBase(2), third = RUNNER_OnBase(3);
        if (first && !second && !third) {
            PBP_SetPriority(18);
            PBP_SayRunnerOnFirst();
        } else if (third && !first && !second) {
            PBP_SetPriority(18);
            PBP_SayRunnerOnThirdOnly();
        } else if (first && third && !second) {
            PBP_SetPriority(18);
            PBP_SayCornersOccupied();
        }
    }
    PLAY_Go(PS_PITCHSELECT);
}

void PLAY_PitchSelect() {
    GameState &g = GameArea;
    GameStatus &s = g.status;
    RUNNER_Control();
    if (s.pitchwait < 0xFFFF) ++s.pitchwait;
    bool ready = PITCHER_ReceiveBall() && PITCHER_AfterPlay();
    if (!ready && s.pitchwait < PITCHER_WAIT) return;
    if (!ready) PITCHER_Reset(0);
    PITCHER_TakeSet();
    PLAY_ResetPitch();
    if (s.balls + s.strikes == 1) {
        PBP_SetPriority(18);
        PBP_SayPitchNumber();
    } else if (s.balls == 3 && s.strikes == 0 && SOUND_Random(4) == 0) {   // the sound's generator, never the game's
        PBP_SetPriority(18);
        PBP_SayPitchCount30();
    }
    if (FieldActor *p = role(g.roles.pitcher)) p->anim.queuedSeq = 9999;
    PLAY_Go(PS_WINDUP);
    Services.mouseplay(MOUSEPLAY_PITCHSELECT);
}

void PLAY_Windup() {
    GameState &g = GameArea;
    GameStatus &s = g.status;
    Services.overlayshow(OVL_BATTERCARD);
    if (s.pitchwait < 0xFFFF) ++s.pitchwait;
    FIELD_IdleFidgets();
    RUNNER_Control();
    ALIGN_Menu();
    RUNMENU_Menu();
    int32_t r = ATBAT_Update(s.pitchwait > BATTER_WAIT);
    FieldActor *mound = role(g.roles.pitcher);
    if (r != 1 && (!mound || !mound->controller)) PLAY_CpuPickoff();
    s.halfover = 0;
    if (r != 1) {
        if (PLAY_PickoffCheck()) {
            ALIGN_CloseMenus();
            PLAY_Go(PS_PICKOFF);
            Services.mouseplay(MOUSEPLAY_PICKOFF);
        }
        return;
    }
    s.pitchwait = 0;
    s.lastpitch = s.nextpitch;
    bool bases = (s.bases & 7) != 0 || RUNNER_AnyOnBase();
    PLAY_StartDelivery(bases ? 0 : 1);
    // The runners go with the pitch: the steals the manager or the player
    // ordered, and the fielders who cover for them.
    RUNNER_StealStart();
    s.runnersphase = RUNPHASE_PITCH;
    FIELD_CoverSteal();
    Services.overlayshow(OVL_PITCHBOX);
    Services.replaymarkstart();
    int32_t side = fieldingside();
    if (s.pitchcount[side] < 0xFFFF) ++s.pitchcount[side];
    PLAY_Go(PS_PITCHINFLIGHT);
    Services.overlayshow(OVL_WINDUPMARK);
    Services.mouseplay(MOUSEPLAY_RELEASE);
}

// ---- pick-off moves ----

int32_t (*PLAY_RunnerLead)(int32_t base) = RUNNER_LeadMargin;

uint8_t PLAY_CpuPickoffChoice(const int32_t lead[3], int32_t rating, int32_t skill) {
    // The chance (of 32768) at a lead of -8 and of 8, by computer skill.
    static constexpr int32_t Chance[3][2] = {{0, 1200}, {200, 2400}, {400, 4000}};
    skill = skill < 0 ? 0 : skill > 2 ? 2 : skill;
    int32_t leadbase = 0;
    for (int32_t b = 3; b >= 1 && !leadbase; --b)
        if (lead[b - 1] >= -8) leadbase = b;
    uint8_t chosen = NORUNNER;
    int32_t smallest = 1 << 30;
    for (int32_t b = 1; b <= 3; ++b) {
        if (lead[b - 1] < -8) continue;   // no runner there, or none leading off
        int32_t l = lead[b - 1] > 8 ? 8 : lead[b - 1];
        int32_t t = (l + 8) * 65536 / 16;
        int32_t p = BATTING_Lerp(t, Chance[skill][0] << 16, Chance[skill][1] << 16) >> 16;
        if (rating < 120) p *= 2;
        if (b != leadbase) p /= 2;
        if (int32_t(RAND_Get()) < p && l < smallest) {
            smallest = l;
            chosen = uint8_t(b);
        }
    }
    return chosen;
}

void PLAY_CpuPickoff() {
    GameStatus &s = st();
    int32_t lead[3];
    for (int32_t b = 1; b <= 3; ++b) lead[b - 1] = PLAY_RunnerLead(b);
    if (lead[0] < -8 && lead[1] < -8 && lead[2] < -8) return;   // nobody to throw at: no draws
    // The card's pick-off rating is the manager's data; an average arm.
    uint8_t base = PLAY_CpuPickoffChoice(lead, 128, BALL_Skill());
    if (base != NORUNNER) s.runnerselection = base;
}

int32_t PLAY_PickoffCheck() {
    GameState &g = GameArea;
    GameStatus &s = g.status;
    if (s.runnerselection < 1 || s.runnerselection > 3) return 0;
    if (!ATBAT_DeadlinePassed()) return 0;
    int32_t field = fieldingside();
    for (int32_t slot = 0; slot < 9; ++slot)
        if (!MOVE_Arrived(&g.actors[field * GAME_FIELDSLOTS + slot])) return 0;
    FieldActor *p = role(g.roles.pitcher);
    uint32_t receiver = s.runnerselection == 1 ? g.roles.first : s.runnerselection == 2 ? g.roles.second : g.roles.third;
    if (!p || !role(receiver)) return 0;
    // The throw leaves at the throw motion's release frame.
    g.thrower = g.roles.pitcher;
    g.throwtarget = receiver;
    g.prethrower = g.roles.pitcher;
    p->action = ACTION_PICKOFF;
    p->anim.animFlags &= ~ANIMF_FROZEN;
    ANIM_Play(&p->anim, 148 + s.runnerselection - 1, ANIM_KEEPFACING, 0);
    ACTION_SetFor(p, CB_THROWRELEASE, 20);
    s.pitchwait = 0;
    Services.replaymarkstart();
    return 1;
}

// State 6, the throw before the pitch: until the runner code plays the
// throw out (the tag, the runner back or out), the stand-in waits for the
// throw to arrive and the next pitch begins.
void PLAY_PickoffThrow() {
    GameState &g = GameArea;
    GameStatus &s = g.status;
    if (s.pitchwait == 0) {
        Services.mouseresetpointer();
        s.runnersphase = RUNPHASE_PICKOFF;
        RUNNER_PickoffReact();
        if (s.runnerselection >= 1 && s.runnerselection <= 3) Services.replaydirstart(0x3D + s.runnerselection);
    }
    if (s.pitchwait < 0xFFFF) ++s.pitchwait;
    RUNNER_Control();
    bool arrived = g.roles.holder && g.roles.holder == g.throwtarget;
    if (!arrived && s.pitchwait < CALL_WAIT) return;
    g.prethrower = 0;
    s.runnerselection = NORUNNER;
    PLAY_Go(PS_PLAYOVER);
}

int32_t PLAY_UmpireWatchSeq(int32_t base) {
    static constexpr uint8_t Watch[4] = {0x10, 0x0D, 0x0E, 0x0F};
    return base >= 0 && base <= 3 ? Watch[base] : -1;
}

void PLAY_PitchInFlight() {
    GameState &g = GameArea;
    GameStatus &s = g.status;
    if (!s.pitchreleased) {
        // The release comes with the delivery's event; a figure that never
        // reaches it lets go at his place, hand high.
        if (++s.pitchwait < RELEASE_WAIT) return;
        FieldActor *p = role(g.roles.pitcher);
        int32_t release[3] = {p ? p->anim.pos[0] : -720, 96, p ? p->anim.pos[2] : 720};
        PLAY_ReleasePitch(release);
        return;
    }
    RUNNER_Control();
    BALL_PitchSteer();
    if (g.timing.pitch.hitbypitch == 2 && !s.swing && g.ball.pos[2] < 32) BATTING_HitByPitch();   // a close call
    if (g.timing.pitch.hitbypitch == 1 && !s.swing && g.ball.pos[2] < 32) {
        s.hitbypitch = 1;
        PLAY_HitByPitch();
        s.runnersphase = RUNPHASE_OVER;
        book(STAT_BALLS);
        logPitch();
        PLAY_Go(PS_WALK);
        return;
    }
    int32_t r = BATTING_Swing();
    if (r == 0) {
        if (++s.pitchwait > SETTLE_WAIT) r = -1;   // a ball that never reaches the plate is taken
        else return;
    }
    logPitch();
    Services.mouseplay(MOUSEPLAY_BALLHIT);
    SOUND_CueUmpire40();
    SOUND_OnPitchCrowd();
    if (r < 0) {
        RUNNER_SetAdvanceLatch();
        uint32_t &cmd = g.timing.tickCommand;
        bool zone = false;
        {
            const int32_t *p = g.ball.plate;
            int32_t u = FX_Mul(p[0] + p[2], 46341);
            zone = u >= s.zone[2] && u <= s.zone[3] && p[1] >= s.zone[1] && p[1] <= s.zone[0];
        }
        bool forced = cmd == 1 || cmd == 2;
        if (cmd == 1) cmd = 0;
        bool strike = s.swing || forced || zone;
        book(strike ? STAT_STRIKES : STAT_BALLS);
        PLAY_Go(strike ? PS_CALLSTRIKE : PS_CALLBALL);
        return;
    }
    book(STAT_STRIKES);
    PLAY_Contact();
    s.pitchwait = 0;
    PLAY_Go(PS_BALLINPLAY);
    Services.mouseplay(MOUSEPLAY_LIVEBALL);
}

void PLAY_CallStrike() {
    GameState &g = GameArea;
    GameStatus &s = g.status;
    Services.replaydirmark(-17);
    s.strikecalled = 1;
    CAMERA_ArmDelay();
    PLAY_ShowPitchSpeed();
    if (g.timing.tickCommand == 2) {
        s.strikes = 2;
        g.timing.tickCommand = 0;
    }
    ++s.strikes;
    UmpireActor &ump = g.umpires[0];
    if (s.strikes < 3) {
        ANIM_Play(&ump.anim, 0xA2, ump.anim.facing, 0);
    } else {
        const uint8_t *steal = g.actorplay.stealflags;
        if (!(steal[0] | steal[1] | steal[2] | steal[3])) Services.replaydirstart(7);
        s.strikeout = 1;
        book(STAT_STRIKEOUTS);
        ANIM_Play(&ump.anim, 0xA3, ump.anim.facing, 0);
        // The put-out counts the out; the batter's own strike-out callbacks
        // find him out already.
        if (FieldActor *b = role(g.roles.batter); b && RUNNER_SlotOf(b) == 0) RUNNER_PutOut(b);
        else ++s.outs;
        int32_t step = s.battingside == 1 ? 1 : -1;   // a strikeout swings it to the fielding side
        int32_t m = s.momentum + step;
        s.momentum = int8_t(m > 100 ? 100 : m < -100 ? -100 : m);
    }
    ballToCatcher();
    PLAY_CallReaction();
    s.pitchwait = 0;
    PLAY_Go(PS_AFTERCALL);
    Services.overlaytext(OVL_CALL, "Strike");
}

void PLAY_CallBall() {
    GameState &g = GameArea;
    GameStatus &s = g.status;
    Services.replaydirmark(-17);
    s.ballcalled = 1;
    ++s.balls;
    Services.overlaytext(OVL_CALL, "Ball");
    PLAY_ShowPitchSpeed();
    ballToCatcher();
    PLAY_CallReaction();
    s.pitchwait = 0;
    PLAY_Go(s.balls >= 4 ? PS_BALLFOUR : PS_AFTERCALL);
}

void PLAY_AfterCall() {
    // Steals and pitch-outs come with the runners; every call ends the play
    // once the batter has settled: after a strikeout, when his reaction has
    // ended (or he has been put out).
    GameStatus &s = st();
    FieldActor *b = role(GameArea.roles.batter);
    if (s.pitchwait == 0) {
        Services.mouseresetpointer();
        // Each base umpire watches the runner on his base.
        for (int32_t base = 1; base <= 3; ++base)
            if (role(GameArea.runners[base])) {
                UmpireActor &u = GameArea.umpires[base];
                ANIM_Play(&u.anim, PLAY_UmpireWatchSeq(base), ANIM_KEEPFACING, 0);
            }
    }
    // A runner going with the pitch (or a pitch-out) keeps the ball live:
    // the catcher's throw and the runners' race are the live ball's.
    int32_t stolen = 0;
    if (s.pitchwait == 0 && s.outs < 3 && PlayStates[PS_LIVEBALL] &&
        (RUNNER_StealerBase(&stolen) || (s.lastpitch == 8 && RUNNER_AnyOnBase()))) {
        RUNNER_Control();
        FIELD_PositionFielders(3);
        s.throwpending = 1;
        s.runnersphase = RUNPHASE_INPLAY;
        PLAY_Go(PS_LIVEBALL);
        return;
    }
    if (s.pitchwait < 0xFFFF) ++s.pitchwait;
    bool settled;
    if (s.strikeout) settled = !b || !ACTOR_Active(b) || (b->action & BAT_OUT) || (b->anim.animFlags & ANIMF_DONE);
    else settled = BATTING_SettleAfterPitch() == 1;
    if (!settled && s.pitchwait < CALL_WAIT) return;
    RUNNER_Reset();
    PLAY_Go(PS_PLAYOVER);
}

void PLAY_InstallPitchStates() {
    PlayStates[PS_PREPITCH] = PLAY_PrePitch;
    PlayStates[PS_PITCHSELECT] = PLAY_PitchSelect;
    PlayStates[PS_WINDUP] = PLAY_Windup;
    PlayStates[PS_PICKOFF] = PLAY_PickoffThrow;
    PlayStates[PS_PITCHINFLIGHT] = PLAY_PitchInFlight;
    PlayStates[PS_CALLSTRIKE] = PLAY_CallStrike;
    PlayStates[PS_CALLBALL] = PLAY_CallBall;
    PlayStates[PS_AFTERCALL] = PLAY_AfterCall;
}
