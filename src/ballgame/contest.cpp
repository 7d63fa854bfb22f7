#include "ballgame/contest.h"

#include <cstring>

#include "audio/gamesound.h"
#include "ballgame/actors.h"
#include "ballgame/actorsvc.h"
#include "ballgame/atbat.h"
#include "ballgame/ball.h"
#include "ballgame/batmath.h"
#include "ballgame/batting.h"
#include "ballgame/gamestate.h"
#include "ballgame/loop.h"
#include "ballgame/pitchcall.h"
#include "ballgame/pitcher.h"
#include "ballgame/playstate.h"
#include "ballgame/random.h"
#include "ballgame/overlayid.h"
#include "ballgame/services.h"
#include "cmn/bytes.h"
#include "data/nvram.h"
#include "data/playerdb.h"

static_assert(HRD_STATEBASE + HRD_ENDTURN < PLAY_STATES);

namespace {

constexpr int32_t SKIP_BUTTON = 27;   // the controllers' skip condition
constexpr int32_t LINE_ROUNDS = 26;   // rounds the line score counts
// The settings' defaults until the contest set-up screen gives them.
constexpr uint32_t PITCH_RANDOM = 13, PITCH_CONTROLLED = 14, HAND_RANDOM = 2;

GameState &g() { return GameArea; }
GameStatus &st() { return GameArea.status; }
ContestState &cs() { return GameArea.contestblock.state; }
uint8_t *result() { return GameArea.contestblock.result; }
int32_t count() {
    int32_t n = cs().contestants;
    return n < 1 ? 1 : n > 2 ? 2 : n;
}
int32_t who(int32_t i) { return i & 1; }

uint32_t homers(int32_t i) { return get_le16(result() + 8 + 2 * who(i)); }
uint32_t longest(int32_t i) { return get_le16(result() + 12 + 2 * who(i)); }
uint32_t best(int32_t i) { return get_le16(result() + 16 + 2 * who(i)); }
uint32_t distance(int32_t i) { return get_le32(result() + 20 + 4 * who(i)); }
void sethomers(int32_t i, uint32_t v) { put_le16(result() + 8 + 2 * who(i), v > 0xFFFF ? 0xFFFF : v); }
void setlongest(int32_t i, uint32_t v) { put_le16(result() + 12 + 2 * who(i), v > 0xFFFF ? 0xFFFF : v); }
void setbest(int32_t i, uint32_t v) { put_le16(result() + 16 + 2 * who(i), v > 0xFFFF ? 0xFFFF : v); }
void setdistance(int32_t i, uint32_t v) { put_le32(result() + 20 + 4 * who(i), v); }

void go(uint8_t phase) { PLAY_SetState(HRD_STATEBASE + phase, phase); }

// Contestant i bats as side 0's actor i with roster slot i.
FieldActor *batterof(int32_t i) { return &g().actors[who(i)]; }
FieldActor *contestpitcher() { return &g().actors[GAME_FIELDSLOTS + 1]; }
FieldActor *contestcatcher() { return &g().actors[GAME_FIELDSLOTS]; }

// Ticks a pitch waits at most: the batter to stand in (or to settle after
// the pitch), the delivery to reach its release, the pitch to reach the
// catcher, a batted ball to come down; a person on the mound to let go
// before the computer pitches for him.
constexpr uint16_t STANDIN_WAIT = 600, RELEASE_WAIT = 240, PLATE_WAIT = 600, FLIGHT_WAIT = 900, SETTLE_TICKS = 60;
constexpr uint16_t PERSON_PITCHWAIT = 3600;
constexpr uint8_t NOBASE = 19;
constexpr int32_t SEQ_CATCHERCROUCH = 0x9d, SEQ_PITCHERSTAND = 0x6c;

int32_t isqrt(int64_t v) {
    if (v <= 0) return 0;
    int64_t r = 0, bit = int64_t(1) << 62;
    while (bit > v) bit >>= 2;
    while (bit) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return int32_t(r);
}

// The catcher behind the plate and the pitcher on the rubber, both facing
// home, the ball in the pitcher's hand.
void resetpositions() {
    static constexpr int32_t behind[3] = {40, 0, -40}, rubber[3] = {-684, 0, 684};
    FieldActor *catcher = contestcatcher(), *pitcher = contestpitcher();
    ACTOR_Place(catcher, behind, SEQ_CATCHERCROUCH, 0x80);
    ACTOR_Place(pitcher, rubber, SEQ_PITCHERSTAND, 0x80);
    pitcher->action = ACTION_STANDING;
    BALL_ClearMotion();
    BALL_GiveTo(pitcher);
    st().ballphysics = 0;
}

void ballback() {
    BALL_ClearMotion();
    BALL_GiveTo(contestpitcher());
    st().ballphysics = 0;
}

// A contestant's controller (0..7) and a figure, linked both ways; a
// negative controller links nothing.
void attach(FieldActor *a, int32_t controller) {
    if (!a || controller < 0 || controller >= 8) return;
    a->controller = uint32_t(controller + 1);
    g().controllers[controller].actor = GAME_ActorOffset(a);
}

void release(FieldActor *a) {
    if (!a || !a->controller) return;
    uint32_t k = a->controller - 1;
    if (k < 8 && g().controllers[k].actor == GAME_ActorOffset(a)) g().controllers[k].actor = 0;
    a->controller = 0;
}

// The arm of the contest: fresh, a full stamina, warmed up.
void readyarm(PitchingCard *card) {
    card->energy = 255;
    card->role = (card->role & ~(0x7Fu << 12 | 0x1Fu << 2)) | 99u << 12 | uint32_t(BULLPEN_READY) << 2;
    BULLPEN_SetReady(1, ACTOR_RosterSlot(contestpitcher()) % GAME_ROSTER);
}

int32_t firsttype(const PitchingCard *card) {
    for (int32_t t = 0; t < 8; ++t)
        if (card->mask & (1u << t)) return t;
    return 0;
}

// A home run of the contestant now batting: counted, its distance added,
// his longest and streaks raised.
void homer(int32_t i, uint32_t feet) {
    ContestState &c = cs();
    if (homers(i) == 0) setlongest(i, 0);
    HRD_CountHomer(i);
    setdistance(i, distance(i) + feet);
    if (feet > longest(i)) setlongest(i, feet);
    if (c.streak < 0xFFFF) ++c.streak;
    if (c.streak > best(i)) setbest(i, c.streak);
    if (c.mode == 1) ++c.outs;
}

// A ball that is not a home run: before his first home run its distance may
// be his longest; the swing is an out and the streak ends.
void nohomer(int32_t i, uint32_t feet, bool out) {
    ContestState &c = cs();
    if (homers(i) == 0 && feet > longest(i)) setlongest(i, feet);
    if (out || c.mode == 1) {
        ++c.outs;
        c.streak = 0;
    }
}

// The winner by the totals, then the longer ball, then the better streak,
// then the first contestant.
int32_t decide() {
    if (count() < 2) return 0;
    if (homers(0) != homers(1)) return homers(0) > homers(1) ? 0 : 1;
    if (longest(0) != longest(1)) return longest(0) > longest(1) ? 0 : 1;
    if (best(0) != best(1)) return best(0) > best(1) ? 0 : 1;
    return 0;
}

void endturn() {
    ContestState &c = cs();
    c.endticks = 0;
    Services.overlayshow(OVL_CONTESTSTATS);
    go(HRD_BETWEEN);
}

}  // namespace

void HRD_InstallStates() {
    PlayStates[HRD_STATEBASE + HRD_SETUP] = HRD_Setup;
    PlayStates[HRD_STATEBASE + HRD_NEXTBATTER] = HRD_NextBatter;
    PlayStates[HRD_STATEBASE + HRD_SIMULATE] = HRD_SimulateTurn;
    PlayStates[HRD_STATEBASE + HRD_WAITPITCHER] = HRD_WaitPitcher;
    PlayStates[HRD_STATEBASE + HRD_PITCHSETUP] = HRD_PitchSetup;
    PlayStates[HRD_STATEBASE + HRD_WINDUP] = HRD_Windup;
    PlayStates[HRD_STATEBASE + HRD_INFLIGHT] = HRD_PitchInFlight;
    PlayStates[HRD_STATEBASE + HRD_NOCONTACT] = HRD_NoContact;
    PlayStates[HRD_STATEBASE + HRD_WAITBACK] = HRD_WaitBack;
    PlayStates[HRD_STATEBASE + HRD_CONTACT] = HRD_Contact;
    PlayStates[HRD_STATEBASE + HRD_FLIGHT] = HRD_Flight;
    PlayStates[HRD_STATEBASE + HRD_ENDSWING] = HRD_EndSwing;
    PlayStates[HRD_STATEBASE + HRD_ENDTURN] = HRD_EndTurnState;
    PlayStates[HRD_STATEBASE + HRD_BETWEEN] = HRD_BetweenTurns;
    PlayStates[HRD_STATEBASE + HRD_FINISH] = HRD_Finish;
}

void HRD_Resume() {
    HRD_InstallStates();
    // The save names the deliveries' bank of the run it came from; this run
    // has not loaded it yet (the loop loads it next).
    contestpitcher()->anim.matchupId = 0;
    uint32_t state = g().playstate;
    if (state >= HRD_STATEBASE + HRD_SETUP && state <= HRD_STATEBASE + HRD_ENDTURN)
        st().phase = uint8_t(state - HRD_STATEBASE);
}

void HRD_Start() {
    GameState &a = g();
    GameStatus &s = a.status;
    ContestState &c = cs();
    HRD_InstallStates();
    s.inning = 1;
    s.innings = uint8_t(2 * GameLoop.innings + 1);
    c.mode = 2;
    c.contestants = uint8_t(a.contestblock.setup[1] >= 2 ? 2 : 1);
    if (c.outsperturn == 0) c.outsperturn = 3;
    s.runstate = 1;
    c.current = c.streak = c.outs = 0;
    c.turnhomeruns = 0;
    c.winner = 0;
    c.extrarounds = 0;
    c.lasthand = 2;
    memset(a.contestblock.result, 0, sizeof a.contestblock.result);
    if (c.settings[1] == 0 && c.settings[2] == 0) {
        c.settings[1] = PITCH_RANDOM;
        c.settings[2] = HAND_RANDOM;
    }
    memset(a.runners, 0, sizeof a.runners);
    // Who bats for each contestant: the entry flag of the set-up (a
    // controller number, or negative for the computer).
    for (int32_t i = 0; i < 2; ++i) {
        int8_t flag = int8_t(a.contestblock.setup[8 + i]);
        c.controller[i] = flag >= 0 && flag < 8 ? flag : -1;
    }
    memset(s.controllersides, 2, sizeof s.controllersides);
    for (int32_t i = 0; i < count(); ++i)
        if (c.controller[i] >= 0) s.controllersides[c.controller[i]] = 0;
    go(HRD_SETUP);
}

void HRD_End() { HRD_SaveSettings(); }

void HRD_SaveSettings() {
    // The contest set-up screen keeps its own copy; nothing to hand back
    // until it exists.
}

// ---- queries ----

int32_t HRD_Mode() { return cs().mode; }
int32_t HRD_CurrentIndex() { return cs().current; }
int32_t HRD_Outs() { return cs().outs; }
int32_t HRD_TotalHomeRuns(int32_t i) { return int32_t(homers(i)); }
int32_t HRD_Streak(int32_t i) { return int32_t(best(i)); }
int32_t HRD_Longest(int32_t i) { return int32_t(longest(i)); }
int32_t HRD_BatterIsHuman() { return cs().controller[who(cs().current)] >= 0; }
int32_t HRD_Distances(int32_t i, int32_t *out) {
    if (out) *out = int32_t(longest(i));
    return int32_t(distance(i));
}
int32_t HRD_InningHomeRuns() { return int32_t(cs().turnhomeruns); }
int32_t HRD_Winner() { return cs().winner ? cs().winner - 1 : -1; }

void HRD_CountHomer(int32_t i) {
    GameStatus &s = st();
    ++cs().turnhomeruns;
    sethomers(i, homers(i) + 1);
    // The scoreboard shows contestant 0 as side 1, the other as side 0.
    int32_t side = who(i) == 0 ? 1 : 0;
    s.runs[side] = int32_t(homers(i));
    if (s.inning >= 1 && s.inning < LINE_ROUNDS && s.inning <= LINESCORE_INNINGS) {
        uint8_t &line = s.linescore.runs[side][s.inning - 1];
        if (line < 255) ++line;
    }
}

// ---- the pitcher ----

int32_t HRD_PitchSpeed(int32_t type) {
    static constexpr uint8_t speeds[8] = {95, 82, 82, 73, 85, 83, 83, 91};
    return type >= 0 && type < 8 ? speeds[type] : speeds[0];
}

void HRD_BuildPitcherCard(PitchingCard *card, int32_t type) {
    if (!card) return;
    type = type >= 0 && type < 8 ? type : 0;
    card->mask = uint8_t(1u << type);
    uint8_t mph = uint8_t(HRD_PitchSpeed(type));
    for (int32_t k = 0; k < 4; ++k) {
        card->ratinga[k] = 99;
        card->ratingb[k] = mph;   // the lowest speed
        card->ratingc[k] = mph;   // the top speed
    }
    card->energy = 255;
}

int32_t HRD_SetPitcherHand() {
    ContestState &c = cs();
    uint32_t setting = c.settings[2];
    int32_t left = setting == HAND_RANDOM ? ((RAND_Get() & 0x40) == 0 ? 1 : 0) : int32_t(setting & 1);
    FieldActor *p = contestpitcher();
    int32_t slot = ACTOR_RosterSlot(p) % GAME_ROSTER;
    PLAYERDB_SetCardField(&g().cards[1][slot], 11, uint32_t(left));
    c.lasthand = uint8_t(left);
    return left;
}

// ---- the simulated turn ----

int32_t HRD_HomerChance(const PlayerCard *card) {
    auto r = [&](int32_t field) {
        int32_t v = card ? int32_t(PLAYERDB_CardField(card, field) * 255 / 99) : 0;
        return v < 5 ? 5 : v;
    };
    int32_t a = r(15), p = r(17), c = r(16);
    int32_t t = int32_t(int64_t(a + 5 * (p - 82) + c / 2) * 65536 / 1247);
    return BATTING_Lerp(t, -6554, 29491);   // -0.1 + 0.55 t
}

void HRD_SimulateTurnOf(const PlayerCard *card) {
    ContestState &c = cs();
    int32_t i = who(c.current);
    int32_t q = HRD_HomerChance(card);
    int32_t p = card ? int32_t(PLAYERDB_CardField(card, 17) * 255 / 99) : 0;
    if (p < 5) p = 5;
    uint32_t reach = uint32_t(p * 753 / 1000), shorter = uint32_t(p / 2 + 20);
    for (int32_t swings = 0; c.outs < c.outsperturn && swings < HRD_MAXSWINGS; ++swings) {
        if (q > 0 && int32_t(RAND_Get()) < q) {
            homer(i, 330 + RAND_Get() % (reach ? reach : 1));
        } else {
            nohomer(i, 10 + RAND_Get() % shorter, true);
        }
    }
}

// ---- the states ----

void HRD_Setup() {
    GameState &a = g();
    GameStatus &s = a.status;
    s.battingside = 0;
    a.roles.batting = GAME_ActorOffset(&a.actors[0]);
    a.roles.fielding = GAME_ActorOffset(&a.actors[GAME_FIELDSLOTS]);
    a.roles.pitcher = GAME_ActorOffset(contestpitcher());
    a.roles.catcher = GAME_ActorOffset(contestcatcher());
    ANIM_LoadMatchup(1);   // the contest's deliveries (the loop's load came before there was a pitcher)
    resetpositions();
    contestpitcher()->action = ACTION_STANDING;
    // The pitcher throws from the side's first pitching card, rebuilt for
    // each pitch; he is a pitcher whoever stands in that roster slot.
    int32_t slot = ACTOR_RosterSlot(contestpitcher()) % GAME_ROSTER;
    a.status.pitchermap[1][slot] = 0;
    PLAYERDB_SetCardField(&a.cards[1][slot], 9, 1);
    for (int32_t i = 0; i < 2; ++i) ACTOR_SetSideSlot(batterof(i), 0, i);
    go(HRD_NEXTBATTER);
}

void HRD_NextBatter() {
    GameState &a = g();
    ContestState &c = cs();
    FieldActor *b = batterof(c.current);
    a.roles.batter = GAME_ActorOffset(b);
    b->card = uint32_t(reinterpret_cast<const uint8_t *>(&a.cards[0][who(c.current)]) -
                       reinterpret_cast<const uint8_t *>(&a));
    c.turnhomeruns = 0;
    c.outflag = 0;
    c.pitches = 0;
    if (c.controller[who(c.current)] < 0) {
        go(HRD_SIMULATE);
        return;
    }
    HRD_SetPitcherHand();
    BATTING_BatterUp();
    b->flagsA &= ~(1u << 20);   // the new-batter flag
    FIELD_IdleFidgets();
    Services.overlayshow(2);
    a.status.pitchwait = 0;
    go(HRD_WAITPITCHER);
}

void HRD_SimulateTurn() {
    HRD_SimulateTurnOf(&g().cards[0][who(cs().current)]);
    HRD_EndTurnState();
}

// ---- a turn at the controls: pitch by pitch ----

void HRD_WaitPitcher() {
    GameState &a = g();
    ContestState &c = cs();
    // The pitcher done with the last pitch, then back on the rubber with
    // the ball (a pitcher who never reports either is not waited for).
    bool late = ++a.status.pitchwait > STANDIN_WAIT;
    if (!PITCHER_AfterPlay() && !late) return;
    resetpositions();
    if (!PITCHER_ReceiveBall() && !late) return;
    Services.replaydirmark(-14);
    FIELD_IdleFidgets();
    // A new hand on the mound (the random setting draws each pitch) sends a
    // switch hitter to the other box.
    uint8_t before = c.lasthand;
    if (c.settings[2] == HAND_RANDOM && HRD_SetPitcherHand() != before &&
        PLAYERDB_CardField(&a.cards[0][who(c.current)], 7) == 2)
        BATTING_BatterUp();
    BATTING_BatterArrived();
    a.status.pitchwait = 0;
    go(HRD_PITCHSETUP);
}

void HRD_PitchSetup() {
    GameState &a = g();
    GameStatus &s = a.status;
    ContestState &c = cs();
    BATTING_BatterArrived();
    if (homers(c.current) == 0 && c.outs == 0) BATTING_ClearSwing();
    if (!BATTING_InPlace() && ++s.pitchwait < STANDIN_WAIT) return;
    FieldActor *b = batterof(c.current);
    release(b);
    attach(b, c.controller[who(c.current)]);
    // The other contestant pitches to him when the pitch is his to
    // throw and a person plays him; else the computer does.
    release(contestpitcher());
    int32_t other = c.controller[who(c.current + 1)];
    if (c.settings[1] == PITCH_CONTROLLED && count() == 2 && other >= 0 && other != c.controller[who(c.current)])
        attach(contestpitcher(), other);
    Services.overlayshow(10);
    PLAY_ResetPitch();
    if (c.settings[1] == PITCH_CONTROLLED) s.nextpitch = ATBAT_NOPITCH;   // a new type each pitch
    c.lastdistance = 0;
    c.homerunflag = c.outflag = 0;
    s.hitbypitch = 0;
    a.timing.pitchDeadline[0] = a.timing.clock + 60;
    a.timing.pitchDeadline[1] = a.timing.clock + 240;
    s.pitchwait = 0;
    go(HRD_WINDUP);
}

void HRD_Windup() {
    GameState &a = g();
    GameStatus &s = a.status;
    ContestState &c = cs();
    if (s.pitchwait < 0xFFFF) ++s.pitchwait;
    bool inplace = BATTING_InPlace() || s.pitchwait > STANDIN_WAIT;
    if (!inplace) return;
    FIELD_IdleFidgets();
    BATTING_MoveInBox();
    if (!ATBAT_DeadlinePassed()) return;
    s.runnerselection = NOBASE;
    Services.overlayshow(17);
    FieldActor *p = contestpitcher();
    PitchingCard *card = &a.pitchingcards[1][0];
    if (c.settings[1] == PITCH_CONTROLLED) {
        // Pitched as in a game: a person on the mound chooses (his one
        // type button takes the type of the moment), aims and lets go; the
        // computer chooses at once. A new type is drawn each tick until
        // the type is chosen. A person who does not pitch for so long
        // gives the pitch up to the computer.
        if (p->controller && s.pitchwait > PERSON_PITCHWAIT) release(p);
        if (s.nextpitch == ATBAT_NOPITCH || s.nextpitch > 7) HRD_BuildPitcherCard(card, int32_t(RAND_Get() % 8));
        else HRD_BuildPitcherCard(card, s.nextpitch);
        readyarm(card);
        if (ATBAT_Update(1) != 1) return;
        if (s.nextpitch > 7) s.nextpitch = uint8_t(firsttype(card));
    } else {
        // A fixed type, or a new random one each pitch, at full effort to
        // the middle of the zone.
        uint32_t setting = c.settings[1];
        int32_t type = setting < 8 ? int32_t(setting) : int32_t(RAND_Get() % 8);
        HRD_BuildPitcherCard(card, type);
        readyarm(card);
        s.nextpitch = uint8_t(type);
        a.timing.effort = 65536;
        a.timing.pitchCell = 8;
    }
    s.aimx = s.aimy = 0;
    s.lastpitch = s.nextpitch;
    PLAY_StartDelivery(ATBAT_NoWindup() ? 0 : 1);
    Services.replaymarkstart();
    s.pitchreleased = 0;
    s.pitchwait = 0;
    if (c.pitches < 0xFFFF) ++c.pitches;
    go(HRD_INFLIGHT);
}

void HRD_PitchInFlight() {
    GameState &a = g();
    GameStatus &s = a.status;
    PITCHER_AfterPlay();
    if (!s.pitchreleased) {
        // The release comes with the delivery's event; a figure that never
        // reaches it lets go at his place, hand high.
        if (++s.pitchwait < RELEASE_WAIT) return;
        FieldActor *p = contestpitcher();
        int32_t release[3] = {p->anim.pos[0], 96, p->anim.pos[2]};
        PLAY_ReleasePitch(release);
        return;
    }
    if (cs().settings[1] == PITCH_CONTROLLED) {
        ATBAT_MeterTick();
        BALL_PitchSteer();
    }
    int32_t r = BATTING_Swing();
    if (r == 0 && ++s.pitchwait > PLATE_WAIT) r = -1;
    if (r == 0) return;
    s.pitchwait = 0;
    go(r < 0 ? HRD_NOCONTACT : HRD_CONTACT);
}

void HRD_NoContact() {
    // A taken pitch is no out; a swing and a miss is.
    cs().outflag = st().swing ? 1 : 0;
    PLAY_ShowPitchSpeed();
    ballback();
    PITCHER_AfterPlay();
    st().pitchwait = 0;
    go(HRD_WAITBACK);
}

void HRD_WaitBack() {
    GameStatus &s = st();
    PITCHER_ReceiveBall();
    PITCHER_AfterPlay();
    if (!BATTING_SettleAfterPitch() && ++s.pitchwait < STANDIN_WAIT) return;
    if (!BATTING_InPlace() && ++s.pitchwait < STANDIN_WAIT) return;
    s.pitchwait = 0;
    go(HRD_ENDSWING);
}

void HRD_Contact() {
    GameState &a = g();
    ContestState &c = cs();
    Services.replaydirmark(-20);
    c.outflag = 1;
    a.status.atbatview = 0;
    // Launched from the ball's place folded into fair territory.
    int32_t *p = a.ball.pos;
    if (p[2] < 0) {
        p[0] += p[2];
        p[2] = 0;
    }
    if (p[0] > 0) {
        p[2] += p[0];
        p[0] = 0;
    }
    BATTING_ContactLaunch();
    c.flightticks = 0;
    a.status.pitchwait = 0;
    Services.overlayshow(OVL_HITDISTANCE);
    go(HRD_FLIGHT);
    PITCHER_AfterPlay();
}

void HRD_Flight() {
    GameState &a = g();
    ContestState &c = cs();
    BallState &b = a.ball;
    PITCHER_AfterPlay();
    if (b.overwall && !b.foul && !c.homerunflag) {
        Services.replaydirmark(-16);
        c.homerunflag = 1;
        c.outflag = 0;
        Services.overlayshow(0);
        SOUND_RestartCrowd();
    }
    bool flying = b.active && b.moving && b.landings == 0 && !c.homerunflag && a.status.pitchwait < FLIGHT_WAIT;
    if (b.active && (b.airborne || c.homerunflag) && !b.foul) {
        int32_t feet = (isqrt(int64_t(b.pos[0]) * b.pos[0] + int64_t(b.pos[2]) * b.pos[2]) + 7) / 16;
        if (feet > c.lastdistance) c.lastdistance = uint16_t(feet > 0xFFFF ? 0xFFFF : feet);
    }
    if (flying) {
        ++a.status.pitchwait;
        return;
    }
    if (++c.flightticks <= SETTLE_TICKS) return;
    b.overwall = 0;
    ballback();
    go(HRD_ENDSWING);
}

void HRD_EndSwing() {
    ContestState &c = cs();
    int32_t i = who(c.current);
    Services.replaydirmark(-17);
    Services.replaydirmark(-15);
    if (c.homerunflag) homer(i, c.lastdistance);
    else nohomer(i, c.lastdistance, c.outflag != 0);
    Services.camerarequest(0, 0);
    st().pitchwait = 0;
    // A turn at the controls ends with his outs, or after so many pitches
    // that a batter who never swings cannot hold the contest up.
    go(c.outs < c.outsperturn && c.pitches < HRD_MAXSWINGS ? HRD_WAITPITCHER : HRD_ENDTURN);
}

void HRD_EndTurnState() {
    PITCHER_ReceiveBall();
    FieldActor *b = batterof(cs().current);
    release(b);
    release(contestpitcher());
    b->flagsA &= ~ACTOR_ACTIVE;
    Services.camerarequest(0, 0);
    Services.overlayshow(OVL_HITDISTANCE);
    endturn();
}

void HRD_BetweenTurns() {
    GameStatus &s = st();
    ContestState &c = cs();
    PITCHER_ReceiveBall();
    PITCHER_AfterPlay();
    if (c.endticks < 0xFFFF) ++c.endticks;
    if (c.endticks <= HRD_BETWEENTICKS && !(c.endticks > HRD_SKIPTICKS && Services.inputanyside(SKIP_BUTTON)))
        return;
    c.outs = c.streak = 0;
    ++c.current;
    if (c.current < count()) {
        go(HRD_NEXTBATTER);
        return;
    }
    bool over = c.mode == 1;
    if (!over) {
        // Another round while rounds remain, or while the two are tied
        // (at most HRD_MAXEXTRA more: two who cannot hit a home run must
        // not keep the contest going). A lone contestant is never tied.
        ++s.inning;
        bool tied = count() == 2 && homers(0) == homers(1);
        if (s.inning > s.innings && tied) {
            if (c.extrarounds < HRD_MAXEXTRA) ++c.extrarounds;
            else tied = false;
        }
        over = s.inning > s.innings && !tied;
        if (!over) {
            c.current = 0;
            go(HRD_NEXTBATTER);
            return;
        }
        --s.inning;   // the last round played
    }
    c.winner = uint8_t(1 + decide());
    s.gameover = 1;
    go(HRD_FINISH);
}

void HRD_Finish() {
    if (AUDIO_SpeechIdle() == 0) return;   // the last line is still being spoken
    st().runstate = 5;
    st().gameover = 0;
}
