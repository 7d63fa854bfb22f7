/*
 * Turns happenings in the ball game into sounds and crowd reactions. GAMESOUND_Install hooks in
 * GAMESOUND_Entry, which looks up a handler by entry number. A handler typically plays a sound at
 * the ball, the plate or an umpire, refreshes the excitement, then picks a crowd reaction from the
 * batting side, the tension, the target level and a random draw; follow-ups go into the delayed
 * event queue. Handlers share the CrowdMood record, whose flags one handler sets and another
 * consumes, plus the two tracked voices and the last throw's handle.
 */
#include "gamesound/events.h"

#include "audio/audio.h"
#include "audio/gamesound.h"
#include "ballgame/ball.h"
#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "ballgame/runners.h"
#include "ballgame/services.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "data/stats.h"
#include "gamesound/clips.h"
#include "gamesound/clipvoice.h"
#include "gamesound/core.h"
#include "gamesound/mood.h"
#include "gamesound/pbpentries.h"
#include "gamesound/soundlib.h"
#include "ingame/gamehold.h"

namespace {
CrowdMoodRecord &m() { return CrowdMood; }
const GameStatus &st() { return GameArea.status; }
int32_t rr(int32_t lo, int32_t hi) { return SOUND_RandomRange(lo, hi); }
int32_t ri(int32_t lo, int32_t hi) { return SOUND_RandomInclusive(lo, hi); }
bool chance(int32_t n) { return SOUND_Random(n) == 0; }
// The event id is dropped, so these follow-ups can only be withdrawn by callback, and one that
// finds the queue full is lost without notice.
void after(int32_t delay, SoundCallback k, int32_t a1 = 0, int32_t a2 = 0) { SOUND_QueueEvent(delay, k, a1, a2, 0); }
// True while side 0 bats. Crowd reactions split on this test, so a play is usually answered
// differently on its two branches.
bool home() { return st().battingside == 0; }
void excite() { SOUND_UpdateExcitementNow(); }
// An unset inning count of 0 is read as 9.
int32_t innings() { return st().innings ? st().innings : 9; }
// In a nine-inning game inning 6 leaves 3 and inning 9 leaves 0; extra innings go negative, which
// callers treat like the late innings.
int32_t inningsleft() { return innings() - st().inning; }

const int32_t *ball() { return GameArea.ball.pos; }
// The world origin, also the fallback when there is no batter or a cue comes without a point.
const int32_t Plate[3] = {0, 0, 0};
const int32_t *plateumpire() { return GameArea.umpires[0].anim.pos; }
// lastcaller counts from 1, so 3 means umpires[2]. A 0 or a value beyond 4 falls back to umpire 0,
// the one used for plate calls.
const int32_t *callingumpire() {
    int32_t u = GameArea.actorplay.lastcaller - 1;
    return GameArea.umpires[u >= 0 && u < 4 ? u : 0].anim.pos;
}
const FieldActor *batter() { return GAME_Actor(GameArea.roles.batter); }
const int32_t *batterpoint() {
    const FieldActor *b = batter();
    return b ? b->anim.pos : Plate;
}

// Kept apart from the tracked voices because a pitch takes over slot 0 while the throw may still
// be sounding.
int32_t LastThrow = -1;
void stopthrow() {
    if (LastThrow != -1)
        SoundLib.stop(LastThrow);
    LastThrow = -1;
}
void stoptracked() {
    for (TrackedVoice &t : SoundRecords.tracked) {
        if (t.handle != -1)
            SoundLib.stop(t.handle);
        t.handle = -1;
    }
}
// Replaces the slot without stopping what it held. A play that was refused returns -1, which
// simply leaves the slot idle.
void track(int32_t i, int32_t handle, int32_t base) { SoundRecords.tracked[i] = TrackedVoice{handle, base}; }
// A step of one family (runners or actor cues) runs only when the tick time
// is more than 50 past the family's last.
bool spaced(int32_t &time) {
    // The time moves only when a step is accepted, so refused steps do not lengthen the wait:
    // after one at 100, 150 is refused and 151 runs.
    if (m().ticktime - time <= 50)
        return false;
    time = m().ticktime;
    return true;
}
void stopchant() {
    if (m().rhythm)
        SOUND_StopRhythm();
}
// Without an installed hook the answer is no, so human-only calls stay quiet.
bool pitcherishuman() { return SOUND_PitcherHumanHook && SOUND_PitcherHumanHook(); }
// Gives 0 to 3, or 0 without a batter. The remainder keeps the roster slot inside the card array.
int32_t reactionclass() {
    const FieldActor *b = batter();
    if (!b) return 0;
    const PlayerCard &c = GameArea.cards[ACTOR_Side(b)][ACTOR_RosterSlot(b) % GAME_ROSTER];
    return int32_t(PLAYERDB_CardField(&c, 14) & 3);
}
// Gives 0 to 7 from the batter's card, or 0 without a batter; it selects the organ tune.
int32_t tunegroup() {
    const FieldActor *b = batter();
    if (!b) return 0;
    const PlayerCard &c = GameArea.cards[ACTOR_Side(b)][ACTOR_RosterSlot(b) % GAME_ROSTER];
    return int32_t(PLAYERDB_CardField(&c, 13) & 7);
}
// One time in four the team heckle is queued, otherwise the generic one. The choice is made now,
// not when the event falls due.
void heckleafter(SoundCallback team, SoundCallback generic) {
    after(rr(200, 300), chance(4) ? team : generic);
}
}  // namespace

// A selector other than the two named ones returns the sum of stats 2 to 5. Without a batter the
// result is 0.
int32_t PBP_BatterGameStat(int32_t which) {
    const FieldActor *b = batter();
    if (!b) return 0;
    int32_t side = ACTOR_Side(b), slot = ACTOR_RosterSlot(b);
    auto stat = [&](int32_t index) { return STATS_GameStat(side, slot, GAMEREC_GAME, index, SPLIT_BATTOTAL); };
    switch (which) {
    case PBP_STATATBATS: return stat(1);
    case PBP_STATRUNS: return stat(11);
    default: return stat(2) + stat(3) + stat(4) + stat(5);
    }
}

// Answers 1 for last pitch 7, or for runner selection 8 when first and third are both empty or the
// count has three balls. A runner on first with two balls therefore gives 0.
int32_t PBP_PitchSituation() {
    const GameStatus &s = st();
    if (s.lastpitch == 7) return 1;
    bool cornersempty = !RUNNER_OnBase(1) && !RUNNER_OnBase(3);
    return s.runnerselection == 8 && (cornersempty || s.balls == 3) ? 1 : 0;
}

namespace {

void onswing() {
    SOUND_PlayAt(53, 96, ball());
    // Both stops are needed: a throw whose slot was taken over by the pitch can only be reached
    // through LastThrow.
    stoptracked();
    stopthrow();
}
void cuebatoss(int32_t speed, const int32_t *at) {
    // The first product takes a rounded tenth, the second multiplies by 40. A speed of 10 becomes
    // 1 and then 40; a speed of 5 becomes 0 and makes no sound. Higher results are capped at 40.
    int32_t v = SOUND_OptionProduct(SOUND_OptionProduct(speed, 0x1999), 40 << 16);
    if (v < 10) return;
    SOUND_PlayAt(63, v > 40 ? 40 : v, at ? at : batterpoint());
}
void onballrelease() {
    SOUND_Mark();
    excite();
    SOUND_PlayAt(55, rr(96, 127), ball());
    // Pitch speed becomes a step from 0 to 10: 60 mph gives 5, 90 gives 8, 110 and above give 10.
    // At 90 the two following voices get bases 64 and 8.
    int32_t v = 5 + (GameArea.timing.pitchMph - 60) * 5 / 50;
    v = v < 0 ? 0 : v > 10 ? 10 : v;
    // The base recorded is the volume before distance and option, as the tick applies both again
    // while the voice follows the ball.
    track(0, SOUND_PlayAt(30, 8 * v, ball()), 8 * v);
    track(1, SOUND_PlayAt(96, v, ball()), v);
    if (GameSetupBlock.gametype == 5 && m().rhythm) SOUND_StopRhythm();
}
void onthrowrelease() {
    SOUND_Mark();
    if (st().contest) {
        // Contests play the release straight ahead with no falloff, and leave LastThrow and the
        // tracked slots alone.
        SOUND_PlayAimed(rr(96, 127), 55, 0, 0, -1);
        return;
    }
    // Above 70 mph three sounds start, but only the last, quiet one is remembered, so a catch cuts
    // that one and lets the others ring out. A slower throw has a single sound, which is followed
    // and can be cut.
    if (BALL_SpeedMph() > 70) {
        SOUND_PlayAt(55, 127, ball());
        SOUND_PlayAt(94, 16, ball());
        LastThrow = SOUND_PlayAt(96, 8, ball());
        track(0, LastThrow, 8);
    } else {
        LastThrow = SOUND_PlayAt(55, 127, ball());
        track(0, LastThrow, 127);
    }
}
void onbatcontact() {
    // Arms one crowd reaction for the ball coming down. Whichever of the landing and the B or C
    // catch comes first clears it, so the others stay quiet.
    m().landing = 1;
    SOUND_Mark();
    excite();
    const int32_t *land = GameArea.ball.marker;
    // Squares are compared in 64 bits: no root is needed, and a coordinate above 46340 would
    // overflow a 32-bit square.
    int64_t dx = land[0], dz = land[2];
    if (dx * dx + dz * dz > int64_t(5640) * 5640) {
        SOUND_PlayAt(90, 127, ball());
    } else if (st().contactkind == 4) {
        SOUND_PlayAt(48, 100, ball());
    } else if (st().contactkind == 5) {
        SOUND_PlayAt(52, 100, ball());
    } else {
        // Patch and volume use separate speed steps: 60 mph plays patch 49 at 100, while 80 mph
        // plays patch 51 at the same 100.
        int32_t mph = BALL_SpeedMph();
        int32_t patch = mph < 70 ? 49 : 51;
        int32_t vol = mph < 55 ? 90 : mph < 85 ? 100 : mph < 100 ? 110 : 127;
        SOUND_PlayAt(patch, vol, ball());
    }
    // The ball has been hit, so the voices that followed the pitch end here.
    stoptracked();
    // Moves the target toward 511 by a tenth of the gap for each point of tension: from 311 with
    // tension 5, 20 x 5 lifts it to 411. The division comes first, so within 9 of the top nothing
    // is added.
    int32_t t = m().target + ((511 - m().target) / 10) * m().tension;
    m().target = t < 0 ? 0 : t > 511 ? 511 : t;
    if (GameSetupBlock.gametype == 5) {
        SOUND_CrowdEvent(8);
        after(50, SOUND_CrowdStir);
    } else if (!home()) {
        SOUND_CrowdEvent(8);
        SOUND_CrowdLoopStart();
    } else if (m().tension > 7) {
        SOUND_CrowdReactA();
    } else if (m().tension <= 3) {
        SOUND_CrowdEvent(8);
    } else {
        SOUND_CrowdReactD();
    }
}
void onballlanding() {
    // A contest leaves the flag set. Otherwise it is cleared whichever side bats, though the crowd
    // answers only for side 0; the landing sound below plays in every case.
    if (!st().contest && m().landing) {
        m().landing = 0;
        if (home()) {
            if (m().tension > 7) SOUND_CrowdReactG();
            else if (m().tension <= 3) SOUND_CrowdReactD();
            else SOUND_CrowdReactA();
        }
    }
    SOUND_PlayAt(58, 127, ball());
}
void onballleavespark() {
    excite();
    if (home()) {
        if (st().outs == 2) SOUND_CrowdReactF();
        else SOUND_CrowdReactB();
    }
    if (!GameArea.ball.airborne) return;
    // The clip plays at most once per armed call, because the flag is cleared with it. If the coin
    // fails, the flag stays set and the late ballpark clip gets its two-in-three chance, outside
    // contests.
    if (m().homeruncall == 1 && chance(2)) {
        SOUND_PlayPaClip(108);
        m().homeruncall = 0;
    } else if (SOUND_Random(3) != 0 && !st().contest) {
        SOUND_BallparkClipLate();
    }
}
void catchA() {
    SOUND_Mark();
    excite();
    if (home()) {
        SOUND_CrowdReactA();
        return;
    }
    SOUND_CrowdReactB();
    // Half the catches bring no heckle. Of the rest a quarter go to the team heckle; with a human
    // pitcher the remainder splits evenly between usher and generic heckle, otherwise it is all
    // generic.
    if (!chance(2)) return;
    if (chance(4)) after(rr(200, 300), SOUND_TeamHeckleA);
    else if (pitcherishuman() && chance(2)) after(rr(100, 300), SOUND_UsherCall);
    else after(rr(200, 300), SOUND_HeckleB);
}
// Shares the landing flag with the ball's landing, so a ball that already came down gets no second
// reaction. With side 0 batting, contact kind 4 uses up the flag in silence.
void catchB() {
    SOUND_Mark();
    excite();
    if (!m().landing) return;
    m().landing = 0;
    if (home()) {
        if (st().contactkind != 4) SOUND_CrowdReactC();
        return;
    }
    if (m().tension > 7) SOUND_CrowdReactG();
    else if (m().tension >= 4) SOUND_CrowdReactA();
    else SOUND_CrowdReactD();
    if (chance(2)) after(300, SOUND_RallyPick);
}
void catchC() {
    SOUND_Mark();
    excite();
    if (!m().landing) return;
    m().landing = 0;
    if (home()) SOUND_CrowdReactB();
    else SOUND_CrowdReactA();
}
void fieldplay() {
    excite();
    if (home()) {
        // The chant starts only at the top tension class. Setting rhythm is what lets stopchant
        // end it later, and a delay of 0 leaves the prompt to the queue instead of running it
        // inside this call.
        if (SOUND_TensionClass() == 10) {
            m().prompt = 1;
            after(0, SOUND_CrowdPrompt7);
            SOUND_CrowdChant();
            m().rhythm = 1;
        }
        SOUND_CrowdReactA();
        if (chance(2)) heckleafter(SOUND_TeamHeckleB, SOUND_HeckleA);
    } else {
        SOUND_CrowdLoopStart();
        // The queue passes its two arguments straight on: a volume drawn from 32 to 48, then patch
        // 13. The callback returns 0, so it plays once.
        after(0, SOUND_PlayCrowdVoice, rr(32, 48), 13);
        if (chance(2)) heckleafter(SOUND_TeamHeckleA, SOUND_HeckleB);
    }
}
void fieldplayB() {
    excite();
    // The chant ends even when the spacing test below turns the reaction away.
    stopchant();
    // Shares its timer with the runner plays, so one of these silences the other for 50 ticks.
    if (!spaced(m().runnertime)) return;
    if (!home()) {
        SOUND_CrowdReactA();
        return;
    }
    // One time in four neither reaction plays; the crowd loop starts regardless.
    if (m().target > 380) {
        if (SOUND_Random(4) != 0) SOUND_CrowdReactF();
    } else if (SOUND_Random(4) != 0) {
        SOUND_CrowdReactB();
    }
    SOUND_CrowdLoopStart();
}
// A runner-family play: the visitors' crowd reacts with A; the home crowd
// with its own reaction, after the loop when asked.
void runnerplay(SoundCallback homereaction, bool loopfirst) {
    excite();
    if (!spaced(m().runnertime)) return;
    if (!home()) {
        SOUND_CrowdReactA();
        return;
    }
    if (loopfirst) SOUND_CrowdLoopStart();
    // Called directly with empty arguments; its return value is ignored, so nothing is re-armed.
    homereaction(0, 0);
}
void actorcue() {
    excite();
    // Uses a timer of its own, so a recent runner play does not block it.
    if (!spaced(m().actortime)) return;
    if (home()) SOUND_CrowdReactA();
    else SOUND_CrowdLoopStart();
}
void pitchcrowd() {
    excite();
    if (home() && chance(4)) SOUND_CrowdCheer();
}
// Heckles after a strike with 3 or more innings left, else mostly a rally.
void strikefollow(SoundCallback heckle, SoundCallback team, int32_t heckleodds) {
    // heckleodds counts quarters: 3 means three in four for the generic heckle. In a nine-inning
    // game inning 6 still heckles, while from inning 7 a rally comes seven times in eight.
    if (inningsleft() >= 3) {
        after(rr(200, 300), SOUND_Random(4) < heckleodds ? heckle : team);
    } else if (SOUND_Random(8) != 0) {
        after(SOUND_Random(200), SOUND_TeamRally);
    } else {
        after(rr(200, 300), SOUND_Random(4) < heckleodds ? heckle : team);
    }
}
void strikecall() {
    stopchant();
    const GameStatus &s = st();
    // The count already includes this strike. Only the first two get the call sound and the
    // delayed return to base excitement.
    if (s.strikes < 3) {
        SOUND_PlayAt(chance(2) ? 35 : 37, 96, plateumpire());
        after(200, SOUND_BaseExcitement);
    } else {
        excite();
    }
    if (!home() && s.strikes < 3) {
        // With side 1 batting, only the second strike stirs the crowd. One time in eight it goes
        // straight to a rally, otherwise strikefollow weighs heckles against rallies.
        if (s.strikes != 2) return;
        SOUND_CrowdSwell();
        if (chance(8)) after(SOUND_Random(200), SOUND_TeamRally);
        else strikefollow(SOUND_HeckleA, SOUND_TeamHeckleB, 3);
        return;
    }
    // Third strikes from either side leave here, as do first strikes, so what follows handles a
    // second strike with side 0 batting, three times in four.
    if (s.strikes != 2 || SOUND_Random(4) == 0) return;
    // A swing gets a single reaction and no heckling; a strike without one may be followed by
    // heckles or a rally.
    if (s.swing) {
        SOUND_CrowdReactC();
        return;
    }
    if (chance(4)) SOUND_CrowdReactE();
    else SOUND_CrowdLoopStart();
    strikefollow(SOUND_HeckleB, SOUND_TeamHeckleA, 3);
}
void ballcall() {
    const GameStatus &s = st();
    // The fourth ball does not queue the return to base excitement.
    if (s.balls < 4) after(200, SOUND_BaseExcitement);
    excite();
    // The pitch situation swaps the two answers: with side 1 batting it brings the swell in place
    // of reaction E, with side 0 batting it brings E.
    int32_t sit = PBP_PitchSituation();
    if (!home()) {
        if (s.balls == 1) {
            if (chance(8)) SOUND_CrowdLoopStart();
        } else if (s.balls == 2) {
            // With side 1 batting, balls two and three count only when there are no strikes: ball
            // two answers half the time, ball three always.
            if (chance(2) && s.strikes == 0) sit ? SOUND_CrowdSwell() : SOUND_CrowdReactE();
        } else if (s.balls == 3 && s.strikes == 0) {
            sit ? SOUND_CrowdSwell() : SOUND_CrowdReactE();
        }
        return;
    }
    // With side 0 batting the answer grows likelier with the count: one in four, one in two, then
    // always.
    if (s.balls == 1) {
        if (chance(4)) sit ? SOUND_CrowdReactE() : SOUND_CrowdSwell();
    } else if (s.balls == 2) {
        if (chance(2)) sit ? SOUND_CrowdReactE() : SOUND_CrowdStir();
    } else if (s.balls == 3) {
        sit ? SOUND_CrowdReactE() : SOUND_CrowdCheer();
    }
}
void walk() {
    excite();
    if (home()) SOUND_CrowdCheer();
    else if (chance(2)) SOUND_CrowdLoopStart();
    else SOUND_CrowdReactE();
}
void strikeouttense() {
    excite();
    if (home()) SOUND_CrowdCheer();
    else SOUND_CrowdReactD();
}
void strikeoutswinging() {
    excite();
    if (!home()) {
        if (m().tension > 7) SOUND_CrowdReactG();
        else if (m().tension >= 4) SOUND_CrowdReactA();
        else SOUND_CrowdCheer();
        if (chance(2)) after(300, SOUND_RallyPick);
        return;
    }
    // The coin is drawn once ahead of the bands, so each band is an even choice between its two
    // reactions. A target of exactly 380 or 440 belongs to the middle band.
    bool coin = chance(2);
    if (m().target < 380) coin ? SOUND_CrowdReactC() : SOUND_CrowdLoopStart();
    else if (m().target <= 440) coin ? SOUND_CrowdReactB() : SOUND_CrowdReactC();
    else coin ? SOUND_CrowdReactB() : SOUND_CrowdReactF();
}
void strikeout() {
    excite();
    // The usher call needs all three bases occupied and a human batter; a missing hook counts as
    // no.
    bool loaded = RUNNER_OnBase(1) && RUNNER_OnBase(2) && RUNNER_OnBase(3);
    if (loaded && SOUND_BatterHumanHook && SOUND_BatterHumanHook()) after(rr(100, 300), SOUND_UsherCall);
    if (home()) {
        if (m().target > 380) SOUND_CrowdReactF();
        else SOUND_CrowdReactB();
    } else {
        if (m().target < 380) SOUND_CrowdCheer();
        else if (m().target <= 440) SOUND_CrowdReactD();
        else SOUND_CrowdReactA();
    }
}
void swingresult() {
    excite();
    if (home()) {
        SOUND_CrowdReactD();
    } else {
        SOUND_CrowdEvent(8);
        after(70, SOUND_CrowdStir);
    }
}
void gameintro() {
    SOUND_CrowdCheer();
    // 254 is above the playable 127 on purpose of reach: falloff comes before the clamp, so with
    // the effects option full the sound stays at 127 up to d = 100, twice as far as a volume of
    // 127 would.
    SOUND_PlayAt(32, 254, Plate);
    excite();
}
void gameintrocheer() {
    SOUND_CrowdCheer();
    after(250, SOUND_CrowdCheer);
}
// Starts a new batter: tension is taken afresh, rallies are allowed again and the old prompt is
// dropped. The crowd then builds up through delayed events, and both branches end by queuing the
// return to base excitement.
void batterup() {
    int32_t c = PBP_BatterGameStat() / 2;
    int32_t group = tunegroup(), cls = reactionclass();
    m().tension = SOUND_TensionClass();
    m().ralliesoff = 0;
    m().prompt = 0;
    excite();
    if (chance(16)) after(1100, SOUND_TeamHeckleB);
    if (home()) {
        if (!st().homerun) SOUND_OrganTune(group);
        // Tested when the batter comes up, not at tick 420: even odds, and only with the target
        // above 380.
        auto ovation = [] {
            if (chance(2) && m().target > 380) after(420, SOUND_StandOvation);
        };
        // The halved game figure falls into three bands: above 6 is band 0, 3 or less band 1, 4 to
        // 6 band 2. A figure of 10 halves to 5, so reaction class 1 reaches case 5. Class 3 gives
        // 9 to 11 and gets no special welcome.
        int32_t band = c > 6 ? 0 : c <= 3 ? 1 : 2;
        switch (cls * 3 + band) {
        // The delays set the order, not the listing: stir at 400, ovation at 420, reaction A at
        // 500.
        case 0: after(400, SOUND_CrowdStir), after(500, SOUND_CrowdReactA), after(420, SOUND_StandOvation); break;
        case 1: after(400, SOUND_CrowdCheer); break;
        case 2: after(400, SOUND_CrowdCheer), after(500, SOUND_CrowdReactD), ovation(); break;
        case 3: after(500, SOUND_CrowdReactG), after(400, SOUND_CrowdStir), after(420, SOUND_StandOvation); break;
        case 4: after(400, SOUND_CrowdCheer), after(500, SOUND_CrowdReactD), ovation(); break;
        case 5: after(400, SOUND_CrowdCheer), after(500, SOUND_CrowdReactA), ovation(); break;
        case 6:
            after(500, SOUND_CrowdReactG), after(400, SOUND_CrowdStir), after(420, SOUND_StandOvation);
            after(rr(500, 600), SOUND_RallyClip43);
            break;
        case 7: after(400, SOUND_CrowdCheer), after(500, SOUND_CrowdReactA), after(420, SOUND_StandOvation); break;
        case 8: after(500, SOUND_CrowdReactG), after(400, SOUND_CrowdStir), after(420, SOUND_StandOvation); break;
        default: break;
        }
    } else {
        int32_t in = st().inning;
        // The odds of a rally are one in n, best around the tenth inning: n is 18 in inning 1, 2
        // in inning 9, 1 in inning 10 and 4 in inning 12.
        int32_t n = in < 10 ? 2 * (10 - in) : in == 10 ? 1 : 2 * (in - 10);
        int32_t team = st().teams[0];
        if (SOUND_Random(n) == 0) {
            // Three team numbers have a clip of their own, used half the time; otherwise they
            // share the ordinary team rally.
            if ((team == 25 || team == 5) && chance(2)) SOUND_RallyClip(42, 42);
            else if (team == 13 && chance(2)) SOUND_RallyClip(44, 44);
            else SOUND_TeamRally();
        } else if (chance(4) && m().announcersaid == 0) {
            // Once the announcer returns nonzero he stays quiet until halfinningend clears the
            // flag.
            m().announcersaid = SOUND_PlayAnnouncerNow();
        }
        // Class 2 adds a soft swell and brings the crowd loop in 100 ticks sooner.
        if (cls == 2) {
            after(400, SOUND_CrowdSwellSoft);
            after(400, SOUND_CrowdLoopStart);
        } else {
            after(500, SOUND_CrowdLoopStart);
        }
        after(rr(350, 450), SOUND_PlayCrowdVoice, 12, 13);
    }
    after(500, SOUND_BaseExcitement);
}
void halfinningend() {
    // Rallies stay off until the next batter comes up; clearing the announcer flag gives the next
    // half inning its own announcement.
    m().ralliesoff = 1;
    m().announcersaid = 0;
    excite();
    SOUND_CrowdReactD();
    if (st().inning == 6 && st().battingside == 1) SOUND_PlayPaClip(ri(112, 113));
    else if (st().inning == 7 && chance(4)) SOUND_PlayPaClip(ri(109, 111));
}
void gameover() {
    SOUND_Mark();
    excite();
    if (!home()) {
        SOUND_CrowdReactF();
        return;
    }
    // The celebration is laid out in time: chant at 50, then crowd sets at 500, 700 and 933, with
    // a rally clip between 600 and 800 half the time.
    after(50, SOUND_CrowdChant);
    m().rhythm = 1;
    if (chance(2)) after(rr(600, 800), SOUND_RallyClip43);
    after(500, SOUND_CrowdSet9_10, -1);
    after(700, SOUND_CrowdSet5_6, -1);
    after(933, SOUND_CrowdSet5_6, 32);
    if (m().target > 400) SOUND_StandOvation();
}
void gamepause() {
    SOUND_Mark();
    SOUND_BaseExcitement();
    // From the next queue run only the crowd tick counts down; the other events keep their
    // remaining delays until gameresume clears the flag.
    m().hold = 1;
    SOUND_PlayAt(33, 96, plateumpire());
    // Here 0, not -1, means no loop voice. It is forgotten as soon as its fade starts, so a later
    // pause does not fade it again.
    if (m().loopvoice) {
        SoundLib.autovol(m().loopvoice, 500, -1);
        m().loopvoice = 0;
    }
    PBP_Reset();
}
void gameresume() {
    SOUND_Mark();
    m().hold = 0;
    SOUND_PlayAt(32, 96, plateumpire());
    excite();
}
void restartcrowd() {
    // A chant already running is stopped before a new one is queued, and rhythm is raised again
    // after the stop.
    if (m().rhythm) SOUND_StopRhythm();
    after(50, SOUND_CrowdChant);
    m().rhythm = 1;
    if (chance(4)) SOUND_CrowdReactG();
    else SOUND_CrowdReactA();
}
void climax() {
    // The target goes to its top whichever side bats; the reaction and prompt are for side 0 only.
    m().target = 511;
    if (!home()) return;
    SOUND_CrowdReactA();
    m().prompt = 1;
    after(0, SOUND_CrowdPrompt7);
}
void tick27() {
    // A louder crowd repeats sooner: the delay is drawn from 1 to 10 at level 511 and from 24 to
    // 39 at level 0.
    int32_t e = 511 - m().level;
    after(rr(24 * e / 512 + 1, 30 * e / 512 + 10), SOUND_CrowdSet7_8, -1);
}
void tick28() {
    if (chance(2)) SOUND_CrowdSet15_16(-1);
    else SOUND_CrowdSet17_18(-1);
    SoundLib.crowdcontrol(1);
    SOUND_CrowdLoopStart();
}
void cue22() {
    // The spot must be picked first, since the stand voice reads the stored direction and volume.
    SOUND_PickStandPoint();
    SOUND_PlayStandVoice(SOUND_PickCheerKey(), 26);
}
void cue23() {
    int32_t p[3];
    SOUND_RandomStandPoint(p);
    SOUND_PlayAtCrowd(chance(4) ? 28 : 27, 64, p);
}
void cueanim15() {
    SOUND_Mark();
    SoundListener view = SOUND_Listener();
    // A distance of 0 plays at the drawn volume without falloff.
    SOUND_PlayAimed(rr(69, 127), 57, 0, view.pitch - 65535, 0);
}

using EntryFn = void (*)(int32_t value, const int32_t *point);
// Wraps an expression as a handler that ignores value and point. An expression joined by a bare
// comma needs its own parentheses, or the preprocessor takes it for two arguments.
#define PLAIN(f) [](int32_t, const int32_t *) { f; }
// Entries left unset stay null, and GAMESOUND_Entry passes over them.
struct EntryTable {
    EntryFn t[SE_COUNT] = {};
    EntryTable() {
        t[SE_StartCrowd] = PLAIN(SOUND_StartCrowdNow());
        t[SE_FreeBanks] = PLAIN(SOUND_FreeBanksNow());
        t[SE_UpdatePositional] = PLAIN(SOUND_UpdatePositionalTick());
        t[SE_UpdateExcitement] = PLAIN(SOUND_UpdateExcitementNow());
        t[SE_PlayAnnouncer] = PLAIN(SOUND_PlayAnnouncerNow());
        t[SE_OnGameOver] = PLAIN(gameover());
        t[SE_ButtonCue21] = PLAIN(SOUND_PlayAmbient(127, 26));
        t[SE_ButtonCue22] = PLAIN(cue22());
        t[SE_ButtonCue23] = PLAIN(cue23());
        t[SE_OnSwing] = PLAIN(onswing());
        t[SE_CueBall46] = PLAIN(SOUND_PlayAt(46, rr(48, 64), ball()));
        t[SE_CueBatter61] = PLAIN(SOUND_PlayAt(61, 112, batterpoint()));
        t[SE_CueBatter60] = PLAIN(SOUND_PlayAt(60, 100, batterpoint()));
        t[SE_CueBatter59] = PLAIN(SOUND_PlayAt(59, 32, batterpoint()));
        t[SE_CueBatter46] = PLAIN(SOUND_PlayAt(46, 86, batterpoint()));
        t[SE_UmpireOut] = PLAIN(SOUND_PlayAt(41, 96, callingumpire()));
        t[SE_UmpireSafe] = PLAIN(SOUND_PlayAt(34, 96, callingumpire()));
        t[SE_CueUmpire40] = PLAIN(SOUND_PlayAt(40, 96, plateumpire()));
        t[SE_CueAnim15] = PLAIN(cueanim15());
        t[SE_OnBurstEffect] = PLAIN(SOUND_PlayFlat(ri(71, 76), 32));
        t[SE_OnBallRelease] = PLAIN(onballrelease());
        t[SE_OnThrowRelease] = PLAIN(onthrowrelease());
        t[SE_OnBatContact] = PLAIN(onbatcontact());
        t[SE_OnFielderCatchA] = PLAIN(catchA());
        t[SE_OnFielderCatchB] = PLAIN(catchB());
        t[SE_OnFielderCatchC] = PLAIN(catchC());
        t[SE_OnFielderGrab] = PLAIN((SOUND_Mark(), excite()));
        t[SE_OnFieldPlay] = PLAIN(fieldplay());
        t[SE_OnFieldPlayB] = PLAIN(fieldplayB());
        t[SE_OnRunnerPlayA] = PLAIN(runnerplay(SOUND_CrowdReactB, true));
        t[SE_OnRunnerPlayB] = PLAIN(runnerplay(SOUND_CrowdReactB, false));
        t[SE_OnRunnerPlayC] = PLAIN(runnerplay(SOUND_CrowdReactF, true));
        t[SE_OnPitchCrowd] = PLAIN(pitchcrowd());
        t[SE_OnStrikeCall] = PLAIN(strikecall());
        t[SE_OnBallCall] = PLAIN(ballcall());
        t[SE_OnWalk] = PLAIN(walk());
        t[SE_OnStrikeoutTense] = PLAIN(strikeouttense());
        t[SE_OnStrikeoutSwinging] = PLAIN(strikeoutswinging());
        t[SE_OnStrikeout] = PLAIN(strikeout());
        t[SE_OnSwingResult] = PLAIN(swingresult());
        t[SE_OnGameIntro] = PLAIN(gameintro());
        t[SE_OnGameIntroCheer] = PLAIN(gameintrocheer());
        t[SE_OnBatterUp] = PLAIN(batterup());
        t[SE_OnHalfInningEnd] = PLAIN(halfinningend());
        t[SE_OnGamePause] = PLAIN(gamepause());
        t[SE_OnGameResume] = PLAIN(gameresume());
        t[SE_RestartCrowd] = PLAIN(restartcrowd());
        t[SE_OnClimax] = PLAIN(climax());
        t[SE_StandClaps] = PLAIN(SOUND_StandClaps(0, 0));
        t[SE_RallyOrCharge] = PLAIN(SOUND_RallyOrChargeNow());
        t[SE_OnTickCommand26] = PLAIN(SOUND_CrowdStir());
        t[SE_OnTickCommand27] = PLAIN(tick27());
        t[SE_OnTickCommand28] = PLAIN(tick28());
        t[SE_OnTickCommand29] = PLAIN(SOUND_PlayCrowdVoice(76, 11));
        // The entries written out in full use an argument: value is a fade, a speed or a patch
        // number depending on the entry, and a null point falls back to the plate or the batter.
        t[SE_PauseCrowd] = [](int32_t fade, const int32_t *) { SOUND_PauseCrowdNow(fade); };
        t[SE_CueActor45] = [](int32_t, const int32_t *p) { SOUND_PlayAt(45, 112, p ? p : Plate); };
        t[SE_CueActor62] = [](int32_t, const int32_t *p) { SOUND_PlayAt(62, 16, p ? p : Plate); };
        t[SE_CueBatToss63] = [](int32_t speed, const int32_t *p) { cuebatoss(speed, p); };
        t[SE_OnActorCue] = PLAIN(actorcue());
        t[SE_MotionCue] = [](int32_t patch, const int32_t *) { SOUND_PlayAmbient(127, patch); };
        t[SE_OnBallLanding] = PLAIN(onballlanding());
        t[SE_CueBall47] = PLAIN(SOUND_PlayAt(47, 127, ball()));
        t[SE_OnBallLeavesPark] = PLAIN(onballleavespark());
        // The throw is cut after the new sound has started.
        t[SE_CueBall54] = PLAIN((SOUND_PlayAt(54, rr(64, 96), ball()), stopthrow()));
        t[SE_LoadBanks] = PLAIN(SOUND_LoadBanksNow());
        t[SE_ClipService] = PLAIN(AUDIO_ClipServiceNow());
    }
};
const EntryTable Entries;
#undef PLAIN

// Only withdraws a clip still being read; one already playing goes on.
void clipcancel() { AmbienceClipVoice.pending = 0; }
// Whether a person controls the pitcher or the batter: the controls' answer
// for the fielding or the batting side, through the ball game's services.
int32_t pitcherhuman() { return Services.inputsidehuman(GameArea.status.battingside ^ 1); }
// Side numbers are 0 and 1, so the pitcher's lookup above flips the batting side while this one
// uses it as is.
int32_t batterhuman() { return Services.inputsidehuman(GameArea.status.battingside); }
}  // namespace

// Numbers out of range and entries without a handler are ignored, so callers need not check first.
void GAMESOUND_Entry(int32_t entry, int32_t value, const int32_t *point) {
    if (entry >= 0 && entry < SE_COUNT && Entries.t[entry])
        Entries.t[entry](value, point);
}

void GAMESOUND_Install() {
    // A throw still sounding from another game is not this game's to stop.
    LastThrow = -1;
    // Hooks set here are the ones Uninstall clears; the pitcher and batter hooks are tested for
    // null before use.
    SOUND_EntryHook = GAMESOUND_Entry;
    AUDIO_ClipCancelHook = clipcancel;
    SOUND_PitcherHumanHook = pitcherhuman;
    SOUND_BatterHumanHook = batterhuman;
    PBP_Install();
}

void GAMESOUND_Uninstall() {
    SOUND_EntryHook = nullptr;
    PBP_Uninstall();
    AUDIO_ClipCancelHook = nullptr;
    SOUND_PitcherHumanHook = SOUND_BatterHumanHook = nullptr;
}

void GAMESOUND_MergeServices() { STATLINE_MergeHoldServices(); }
