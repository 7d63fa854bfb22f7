// The simulated plate appearance: one weighted draw of the batter's against
// the pitcher's strength, the rating cascade, the ball-in-play table, and
// what each outcome does to the runners, the outs and the statistics.
#include <algorithm>
#include <bit>

#include "cmn/random.h"
#include "data/nvram.h"
#include "league/sim.h"
#include "league/simstats.h"
#include "league/simtuning.h"

namespace {

// Shares of a 15-bit draw.
enum : uint32_t {
    // Each share is a percentage of 32768 rounded down, so P25 is 8191 and passes just under a
    // quarter of draws.
    P5 = 1638, P10 = 3276, P20 = 6553, P25 = 8191, P30 = 9830, P33 = 10813, P35 = 11468,
    P40 = 13106, P50 = 16383, P66 = 21626, P70 = 22936, P85 = 27851, P95 = 31128,
};

uint32_t draw15() { return getrandom() & 0x7FFF; }
bool chance(uint32_t n) { return draw15() < n; }
// A tuned share: the whole of it (the model's rule, with no draw of its own)
// or a draw.
bool tunedshare(uint32_t n) { return n >= 0x8000 || chance(n); }
// The 32768 draw values do not divide evenly by 1000: results 0 to 767 each come from 33 of them,
// 768 to 999 from 32, a negligible tilt towards the low end.
int32_t r1000() { return int32_t(draw15() % 1000); }

int32_t B(const PlayerCard *c, int32_t field) { return int32_t(PLAYERDB_CardField(c, field)); }

SimState &g() { return SimArea; }

// A null actor, or one whose roster slot is out of range, gets a blank static card, so callers can
// read ratings without checking first.
const PlayerCard *cardof(const FieldActor *a) {
    static const PlayerCard none = {};
    if (!a) return &none;
    int32_t slot = ACTOR_RosterSlot(a);
    return slot < GAME_ROSTER ? &g().cards[ACTOR_Side(a)][slot] : &none;
}

// The pitching card is reached through the side's pitcher map, and only when card field 9 is 1.
// Any other case yields the blank card, whose empty mask means no pitches held.
const PitchingCard *pitchingcardof(const FieldActor *a) {
    static const PitchingCard none = {};
    if (!a) return &none;
    int32_t side = ACTOR_Side(a), slot = ACTOR_RosterSlot(a);
    if (slot >= GAME_ROSTER || PLAYERDB_CardField(&g().cards[side][slot], 9) != 1) return &none;
    uint8_t p = g().pitchermap[side][slot];
    return p < GAME_PITCHERS ? &g().pitchingcards[side][p] : &none;
}

// A batting statistic to the batter and the same to the pitcher's
// batting-against rows.
void both(FieldActor *batter, FieldActor *pitcher, int32_t index) {
    STATS_SimAddBatting(batter, nullptr, index);
    STATS_SimAddPitching(pitcher, nullptr, index);
}

// Once three outs stand, neither the pitcher's statistic nor the counter moves.
// SIM_InningEndingPlay relies on this and calls it more often than there may be outs left.
void out(FieldActor *pitcher) {
    if (g().outs >= 3) return;
    STATS_SimAddPitching(pitcher, nullptr, 48);
    ++g().outs;
}

int32_t fieldingside() { return (g().battingside & 1) ^ 1; }

bool onbase(int32_t base) { return SIM_BaseSlot(base) != nullptr; }

// Field slots: 0 catcher, 1 pitcher, 2 first, 3 second, 4 shortstop, 5
// third, 6 left, 7 centre, 8 right.
struct Zone {
    int32_t upto, slot;
};
// Upper bounds are inclusive and must ascend, since the first zone that holds the draw wins: a
// draw of 150 passes 100 and falls within 204, so it goes to slot 3. The last bound has to be 999
// to cover every draw.
constexpr Zone AirZones[] = {{100, 2}, {204, 3}, {244, 5}, {324, 4}, {444, 6},
                             {599, 7}, {719, 8}, {997, 0}, {999, 1}};
constexpr Zone GroundZones[] = {{63, 2},  {351, 3}, {574, 5}, {924, 4}, {926, 6},
                                {932, 7}, {942, 8}, {989, 0}, {999, 1}};

FieldActor *fielder(const Zone *zones, int32_t count) {
    int32_t r = r1000();
    for (int32_t k = 0; k < count; ++k)
        if (r <= zones[k].upto) return SIM_SideActor(fieldingside(), zones[k].slot);
    return SIM_SideActor(fieldingside(), 1);
}

// An error on the play when errors are on: the fielder is charged, the
// batter's run would be unearned, and every runner moves up one base.
bool error(FieldActor *f, FieldActor *pitcher, int32_t perpoint) {
    if (!GameSetupBlock.errorsoption) return false;
    // With perpoint 10 and a rating of 80 the limit is 10 * 20 + 82 = 282, so 283 of 32768 draws
    // are errors, under one percent. A rating of 100 still leaves 83.
    int32_t limit = perpoint * (100 - B(cardof(f), 21)) + 82;
    if (!(int32_t(draw15()) <= limit)) return false;
    STATS_SimAddBatting(f, nullptr, 20);
    uint8_t &errors = g().totals[fieldingside()][2];
    if (errors < 255) ++errors;
    // This clears the bits of 0x3E, the ones SIM_ScoreRunner tests to call a run earned. It must
    // come before the runners move.
    if (FieldActor *batter = SIM_Actor(g().batter)) batter->onbase &= 0xC1;
    // The null batter keeps statistic 10 from being credited for runs that score on the error. The
    // batter himself moves from slot 0 to first in the same step.
    SIM_AdvanceRunners(nullptr, pitcher, 1);
    return true;
}

void addhit() {
    uint8_t &hits = g().totals[g().battingside & 1][1];
    if (hits < 255) ++hits;
}

}  // namespace

// The fifth slot is kept in a field of its own, apart from the runners array. Going through this
// pair of accessors lets the base-running code treat all five as one row.
FieldActor *SIM_BaseSlot(int32_t slot) {
    if (slot >= 0 && slot < 4) return SIM_Actor(g().runners[slot]);
    return slot == 4 ? SIM_Actor(g().scoring) : nullptr;
}

void SIM_SetBaseSlot(int32_t slot, FieldActor *actor) {
    uint32_t offset = SIM_ActorOffset(actor);
    if (slot >= 0 && slot < 4) g().runners[slot] = offset;
    else if (slot == 4) g().scoring = offset;
}

int32_t SIM_BatterStrength(const PlayerCard *b) { return 2 * B(b, 15) + 2 * B(b, 16) + 2 * B(b, 17) + B(b, 23); }

int32_t SIM_PitcherStrength(const PlayerCard *p, const PitchingCard *q) {
    // The first rating of each pitch held: the held pitches fill the slots
    // from the first, so this is the sum over fields 54..61 (and a card
    // claiming more pitches than its four slots counts only those).
    int32_t sum = B(p, 19) + B(p, 20) + B(p, 21);
    // The mask may have more bits set than there are rating slots, so the count is capped before
    // it indexes ratinga.
    int32_t held = std::min(std::popcount(uint32_t(q->mask)), 4);
    for (int32_t s = 0; s < held; ++s) sum += q->ratinga[s];
    return std::max(sum, 0);
}

SimOutcome SIM_DrawOutcome(const PlayerCard *batter, const PlayerCard *pitcher, const PitchingCard *card,
                           bool runners) {
    // The division truncates before the tripling, so a strength gap under 7 shifts nothing. At
    // equal strength x is the draw less 20, and draws 0 to 195 strike out. A batter 70 points
    // stronger gains 30, which leaves only draws 0 to 165.
    int32_t x = r1000() + 3 * ((SIM_BatterStrength(batter) - SIM_PitcherStrength(pitcher, card)) / 7) - 20;
    if (x <= 175) return SIMOUT_STRIKEOUT;
    if (x <= 190) return SIMOUT_GROUNDOUT;
    if (x <= 207) return SIMOUT_AIROUT;
    if (x <= 235) return SIMOUT_WALK;
    if (x <= 240) return SIMOUT_HITBYPITCH;
    // Only results 241 to 390 go through the cascade. Higher ones, and those the cascade passes
    // on, are settled by the ball-in-play table with fresh draws.
    if (x <= 390) {
        SimOutcome o = SIM_RatingCascade(batter, pitcher);
        if (o != SIMOUT_INPLAY) return o;
    }
    return SIM_BallInPlay(batter, runners);
}

// The rungs run in order and the first that fires decides; a failed chance falls through to the
// later ones. A control of 50 therefore faces the 60, 75 and 90 rungs in turn, then the eye and
// contact rungs. Reordering them changes the odds of every outcome below.
SimOutcome SIM_RatingCascade(const PlayerCard *b, const PlayerCard *p) {
    const int32_t control = B(p, 20), eye = B(b, 23), contact = B(b, 15);
    // A batter whose eye is below the given mark strikes out, otherwise he walks.
    auto kwalk = [&](int32_t below) { return eye < below ? SIMOUT_STRIKEOUT : SIMOUT_WALK; };
    auto groundork = [] { return chance(P50) ? SIMOUT_GROUNDOUT : SIMOUT_STRIKEOUT; };
    if (control <= 15) return SIMOUT_HITBYPITCH;
    if (control <= 45) return kwalk(30);
    if (control <= 60 && chance(P30)) return kwalk(30);
    if (control <= 75 && chance(P20)) return kwalk(15);
    if (control <= 90 && chance(P10)) return SIMOUT_WALK;
    if (eye <= 15 && chance(P50)) return SIMOUT_STRIKEOUT;
    if (eye <= 30 && chance(P25)) return SIMOUT_STRIKEOUT;
    if (eye <= 45 && chance(P10)) return SIMOUT_STRIKEOUT;
    if (eye <= 60 && chance(P5)) return SIMOUT_STRIKEOUT;
    // From here the eye rungs give walks instead of strikeouts, and they also catch lower eyes
    // that survived the rungs above.
    if (eye <= 75 && chance(SimTune->eyewalk75)) return SIMOUT_WALK;
    if (eye <= 90 && chance(SimTune->eyewalk90)) return SIMOUT_WALK;
    if (eye <= 100 && chance(SimTune->eyewalk100)) return SIMOUT_WALK;
    if (contact <= 15 && chance(P70)) return SIMOUT_STRIKEOUT;
    if (contact <= 30 && chance(P50)) return SIMOUT_STRIKEOUT;
    if (contact <= 45 && chance(P40)) return groundork();
    if (contact <= 60 && chance(P30)) return groundork();
    if (contact <= 75 && chance(P20)) return groundork();
    // Contact above 90 skips the last draw, which turns a tenth of the remaining balls into outs.
    if (contact > 90) return SIMOUT_INPLAY;
    if (chance(P10)) return chance(P33) ? SIMOUT_GROUNDOUT : SIMOUT_AIROUT;
    return SIMOUT_INPLAY;
}

// The first draw, z, picks a band and the second, y, is held against a rating limit inside it.
// This never answers SIMOUT_INPLAY, which SIM_PlayOutcome depends on.
SimOutcome SIM_BallInPlay(const PlayerCard *b, bool runners) {
    const int32_t z = r1000(), y = r1000();
    const int32_t contact = B(b, 15), power = B(b, 16), gap = B(b, 17), speed = B(b, 22), eye = B(b, 23);
    if (z <= 255) return y <= power + SimTune->flysingle ? SIMOUT_SINGLE : SIMOUT_AIROUT;
    if (z <= 475) {
        // A gap of 60 and a speed of 50 give a limit of 45, so 46 of 1000 draws become singles.
        int32_t limit = (gap + speed) / 2 - 10;
        return limit >= 0 && y <= limit ? SIMOUT_SINGLE : SIMOUT_GROUNDOUT;
    }
    // The inning-ending play needs somebody on base; with the bases empty this band is a plain
    // ground out.
    if (z <= 610) return runners && tunedshare(SimTune->inningending) ? SIMOUT_INNINGENDING : SIMOUT_GROUNDOUT;
    if (z <= 710) return y <= 4 * contact + 600 ? SIMOUT_SINGLE : SIMOUT_GROUNDOUT;
    if (z <= 790) {
        // Slow runners mostly stay at first. The speed tests overlap, so a speed of 25 has to get
        // past the 95, 66 and 33 percent holds, and about one in ninety tries to run.
        if (speed <= 15 || !tunedshare(SimTune->stealtry)) return SIMOUT_SINGLE;
        if (speed <= 30 && chance(P95)) return SIMOUT_SINGLE;
        if (speed <= 45 && chance(P66)) return SIMOUT_SINGLE;
        if (speed <= 60 && chance(P33)) return SIMOUT_SINGLE;
        // A speed of 80 and an eye of 60 give 840, so draws of 840 to 999 are caught, 160 in 1000.
        return y >= 6 * (speed + eye) ? SIMOUT_SINGLECAUGHT : SIMOUT_SINGLESTEAL;
    }
    if (z <= 860) return y <= 5 * (speed + gap) + 300 ? SIMOUT_DOUBLE : SIMOUT_SINGLE;
    if (z <= 865) return y <= 2 * (speed + eye) + 600 ? SIMOUT_DOUBLESTEAL : SIMOUT_DOUBLECAUGHT;
    if (z <= 870) return y <= 4 * (2 * gap + speed) ? SIMOUT_TRIPLE : SIMOUT_GROUNDOUT;
    // The home-run test: the power's limit, then the gap rating decides.
    static constexpr int32_t limits[] = {1, 5, 25, 105, 300, 425, 525, 700, 925};
    int32_t p = power / 3 + gap - SimTune->homerpower;
    // Bands are 15 points wide: p of 46 gives 45 / 15 = 3 and the limit 105, so 106 of 1000 draws
    // are home runs. From 136 up the band is 9 and the limit 1000, which every draw meets.
    int32_t band = p <= 15 ? 0 : std::min((p - 1) / 15, 9);
    int32_t limit = band < 9 ? limits[band] : 1000;
    if (y <= limit) return SIMOUT_HOMERUN;
    // A ball that misses the home-run limit is settled by the gap rating alone, without another
    // draw.
    const int32_t fallback = gap - SimTune->homerfallback;
    if (fallback <= 80) return SIMOUT_GROUNDOUT;
    if (fallback <= 86) return SIMOUT_SINGLE;
    if (fallback <= 88) return SIMOUT_DOUBLE;
    if (fallback <= 90) return SIMOUT_TRIPLE;
    return SIMOUT_HOMERUN;
}

void SIM_PlateAppearance() {
    FieldActor *batter = SIM_Actor(g().batter), *pitcher = SIM_Actor(g().pitcher);
    bool runners = onbase(1) || onbase(2) || onbase(3);
    SIM_PlayOutcome(SIM_DrawOutcome(cardof(batter), cardof(pitcher), pitchingcardof(pitcher), runners));
}

// Batter and pitcher are read from the block again here, so outcomes chosen by a caller play the
// same way as drawn ones.
void SIM_PlayOutcome(SimOutcome outcome) {
    FieldActor *batter = SIM_Actor(g().batter), *pitcher = SIM_Actor(g().pitcher);
    switch (outcome) {
    case SIMOUT_STRIKEOUT: SIM_Strikeout(batter, pitcher); break;
    case SIMOUT_GROUNDOUT: SIM_GroundOut(pitcher); break;
    case SIMOUT_AIROUT: SIM_AirOut(pitcher); break;
    case SIMOUT_WALK: SIM_Walk(batter, pitcher); break;
    case SIMOUT_HITBYPITCH: SIM_HitByPitch(batter, pitcher); break;
    case SIMOUT_SINGLE: SIM_Single(batter, pitcher); break;
    case SIMOUT_SINGLESTEAL: {
        SIM_SingleAndSteal(batter, pitcher);
        const PlayerCard *b = cardof(batter);
        // The second draw is made only if the first passes. Speed 80 and eye 60 give a limit of
        // 22000, about 67 percent. The batter already stands on second by now, hence base 2.
        if (chance(SimTune->stealthird) && int32_t(draw15()) <= 100 * (2 * B(b, 22) + B(b, 23)))
            SIM_StealBase(batter, pitcher, 2);
        break;
    }
    case SIMOUT_SINGLECAUGHT: SIM_SingleCaughtStealing(batter, pitcher); break;
    case SIMOUT_DOUBLE: SIM_Double(batter, pitcher); break;
    case SIMOUT_DOUBLESTEAL: SIM_DoubleAndSteal(batter, pitcher); break;
    case SIMOUT_DOUBLECAUGHT: SIM_DoubleCaughtStealing(batter, pitcher); break;
    case SIMOUT_TRIPLE: SIM_Triple(batter, pitcher); break;
    case SIMOUT_HOMERUN: SIM_HomeRun(batter, pitcher); break;
    case SIMOUT_INNINGENDING: SIM_InningEndingPlay(pitcher); break;
    // This recurses once at most, because the table's answer is always a finished outcome.
    case SIMOUT_INPLAY: SIM_PlayOutcome(SIM_BallInPlay(cardof(batter), onbase(1) || onbase(2) || onbase(3))); break;
    }
}

// ---- outcomes ----

void SIM_Strikeout(FieldActor *batter, FieldActor *pitcher) {
    both(batter, pitcher, 14);
    out(pitcher);
}

void SIM_Walk(FieldActor *batter, FieldActor *pitcher) {
    both(batter, pitcher, 6);
    const PlayerCard *b = cardof(batter);
    int32_t occupied = onbase(1) + onbase(2) + onbase(3);
    // Statistic 7 is added on top of 6, for one in three walks to a batter whose three hitting
    // ratings total 180 or more with at least two runners on. It is decided before the forced
    // advance changes the bases.
    if (B(b, 15) + B(b, 16) + B(b, 17) >= 180 && occupied >= 2 && getrandom() % 3 == 0) both(batter, pitcher, 7);
    SIM_ForceAdvance(batter, pitcher);
    SIM_TakeBackAtBat(batter);
}

void SIM_HitByPitch(FieldActor *batter, FieldActor *pitcher) {
    both(batter, pitcher, 8);
    SIM_TakeBackAtBat(batter);
    SIM_ForceAdvance(batter, pitcher);
}

// Takes one off index 1 in the game record, and in the season or playoff record when the game is
// of that type. Walks and hit batsmen both use it.
void SIM_TakeBackAtBat(FieldActor *batter) {
    if (!batter || ACTOR_RosterSlot(batter) >= GAME_ROSTER) return;
    GameBattingSlot &slot = g().batting[ACTOR_Side(batter)][ACTOR_RosterSlot(batter)];
    STATS_SimAddBattingSplits(&slot.record[GAMEREC_GAME], 1, -1);
    if (GameSetupBlock.gametype == GAMETYPE_SEASON) STATS_SimAddBattingSplits(&slot.record[GAMEREC_SEASON], 1, -1);
    if (GameSetupBlock.gametype == GAMETYPE_PLAYOFF) STATS_SimAddBattingSplits(&slot.record[GAMEREC_PLAYOFF], 1, -1);
}

namespace {
// The type is both the statistic index and the bases taken plus one: 2 is a single, 5 a home run.
void hit(FieldActor *batter, FieldActor *pitcher, int32_t type) {
    // The runner two bases short of home on a single, or three on a double,
    // may take the extra base home.
    uint32_t share = type == 2 ? SimTune->singlescores : type == 3 ? SimTune->doublescores : 0;
    // This is settled before anyone moves: slot 4 - type is second for a single and first for a
    // double. After the advance that same runner stands on third, which is where the code below
    // finds him.
    bool extra = share && onbase(4 - type) && chance(share);
    SIM_AdvanceRunners(batter, pitcher, type - 1);
    if (extra && SIM_BaseSlot(3)) {
        SIM_SetBaseSlot(4, SIM_BaseSlot(3));
        SIM_SetBaseSlot(3, nullptr);
        SIM_ScoreRunner(batter, pitcher);
    }
    both(batter, pitcher, type);
    SIM_RecordHitChart(batter, pitcher, type);
    addhit();
}
}  // namespace

void SIM_Single(FieldActor *batter, FieldActor *pitcher) { hit(batter, pitcher, 2); }
void SIM_Double(FieldActor *batter, FieldActor *pitcher) { hit(batter, pitcher, 3); }
void SIM_Triple(FieldActor *batter, FieldActor *pitcher) { hit(batter, pitcher, 4); }
void SIM_HomeRun(FieldActor *batter, FieldActor *pitcher) { hit(batter, pitcher, 5); }

void SIM_RecordHitChart(FieldActor *batter, FieldActor *, int32_t hittype) {
    uint32_t a = getrandom() % 100, b = getrandom() % 100;
    // The rows get 20, 56 and 24 percent of the draws. When card field 7 is 0 the outer rows swap,
    // so a draw of 80 lands in row 0 instead of row 2.
    int32_t row = b < 20 ? 0 : b <= 75 ? 1 : 2;
    if (B(cardof(batter), 7) == 0) row = 2 - row;
    int32_t column = hittype == 5 ? 33 + row : a < 25 ? 27 + row : 30 + row;
    STATS_SimAddBatting(batter, nullptr, column);
}

int32_t SIM_AirOut(FieldActor *pitcher) {
    FieldActor *f = fielder(AirZones, int32_t(std::size(AirZones)));
    bool erred = error(f, pitcher, SimTune->airerror);
    if (!erred) {
        STATS_SimAddBatting(f, nullptr, 21);
        out(pitcher);
    }
    // This looks at third base after the play, so a runner whom an error has just moved there
    // counts too.
    if (onbase(3) && (getrandom() & 3) == 0) STATS_SimAddBatting(SIM_Actor(g().batter), nullptr, 9);
    return erred;
}

int32_t SIM_GroundOut(FieldActor *pitcher) {
    FieldActor *f = fielder(GroundZones, int32_t(std::size(GroundZones)));
    bool erred = error(f, pitcher, SimTune->grounderror);
    if (!erred) {
        STATS_SimAddBatting(f, nullptr, 22);
        // The first baseman gets statistic 21 in addition to the fielder's 22, and receives both
        // when he fields the ball himself.
        STATS_SimAddBatting(SIM_SideActor(fieldingside(), 2), nullptr, 21);
        out(pitcher);
    }
    if (onbase(1)) {
        uint32_t d = getrandom();
        // Outs are read after this play's own out was counted, so a ground out that makes the
        // second out does not qualify.
        if ((d & 3) == 0 && g().outs < 2) STATS_SimAddBatting(SIM_Actor(g().batter), nullptr, 9);
    }
    return erred;
}

// Chains an air out, an extra out and a ground out. From no outs that makes three. If the air ball
// was an error it makes only two, and removing the lead runner supplies the third.
void SIM_InningEndingPlay(FieldActor *pitcher) {
    SIM_AirOut(pitcher);
    out(pitcher);
    // An error on the ground ball ends the play here, with the runners moved up and the outs as
    // they stand.
    if (SIM_GroundOut(pitcher)) return;
    for (int32_t slot : {4, 3, 2, 1}) {
        if (!SIM_BaseSlot(slot)) continue;
        SIM_SetBaseSlot(slot, nullptr);
        out(pitcher);
        break;
    }
    // Closes the half inning whatever the count reached, without crediting the pitcher with
    // further outs.
    g().outs = 3;
}

namespace {
// A hit, then the batter-runner runs on: safe (every runner moves up one
// more base) or caught at the base he ran for.
void hitandrun(FieldActor *batter, FieldActor *pitcher, int32_t type, bool caught) {
    hit(batter, pitcher, type);
    STATS_SimEvalSplits();
    // The whole line of runners moves up, so a man on third scores here, before a caught
    // batter-runner is put out.
    SIM_AdvanceRunners(batter, pitcher, 1);
    STATS_SimAddBatting(batter, nullptr, caught ? 13 : 12);
    if (!caught) return;
    // After the extra base the batter-runner stands on second following a single and on third
    // following a double; he is removed from there.
    SIM_SetBaseSlot(type == 2 ? 2 : 3, nullptr);
    out(pitcher);
}
}  // namespace

void SIM_SingleAndSteal(FieldActor *batter, FieldActor *pitcher) { hitandrun(batter, pitcher, 2, false); }
void SIM_SingleCaughtStealing(FieldActor *batter, FieldActor *pitcher) { hitandrun(batter, pitcher, 2, true); }
void SIM_DoubleAndSteal(FieldActor *batter, FieldActor *pitcher) { hitandrun(batter, pitcher, 3, false); }
void SIM_DoubleCaughtStealing(FieldActor *batter, FieldActor *pitcher) { hitandrun(batter, pitcher, 3, true); }

void SIM_StealBase(FieldActor *batter, FieldActor *pitcher, int32_t base) {
    if (base < 1 || base > 2) return;
    if (!SIM_BaseSlot(base + 1)) {
        SIM_SetBaseSlot(base + 1, SIM_BaseSlot(base));
        SIM_SetBaseSlot(base, nullptr);
    }
    STATS_SimAddBatting(batter, nullptr, 12);
    SIM_ScoreRunner(nullptr, pitcher);
}

// ---- base running ----

void SIM_AdvanceRunners(FieldActor *batter, FieldActor *pitcher, int32_t bases) {
    for (int32_t n = 0; n < bases; ++n) {
        // Slots are filled from the top down so that no runner is overwritten before he has moved.
        for (int32_t slot = 4; slot > 0; --slot) SIM_SetBaseSlot(slot, SIM_BaseSlot(slot - 1));
        SIM_SetBaseSlot(0, nullptr);
        // Slot 4 holds a single runner, so he must be booked on each pass before the next one
        // fills it again.
        SIM_ScoreRunner(batter, pitcher);
    }
}

// Only an unbroken chain from first is pushed. With runners on first and third, the man on first
// goes to second and the man on third stays. The furthest runner moves first, to free his base.
void SIM_ForceAdvance(FieldActor *batter, FieldActor *pitcher) {
    if (onbase(1)) {
        if (onbase(2)) {
            if (onbase(3)) SIM_SetBaseSlot(4, SIM_BaseSlot(3));
            SIM_SetBaseSlot(3, SIM_BaseSlot(2));
        }
        SIM_SetBaseSlot(2, SIM_BaseSlot(1));
    }
    SIM_SetBaseSlot(1, SIM_BaseSlot(0));
    SIM_SetBaseSlot(0, nullptr);
    SIM_ScoreRunner(batter, pitcher);
}

void SIM_ScoreRunner(FieldActor *batter, FieldActor *pitcher) {
    FieldActor *runner = SIM_BaseSlot(4);
    if (!runner) return;
    SimState &s = g();
    STATS_SimAddBatting(runner, nullptr, 11);
    if (batter) STATS_SimAddBatting(batter, nullptr, 10);
    int32_t side = ACTOR_Side(runner);
    ++s.runs[side];
    // Runs go up one at a time, so a new lead always shows as exactly one: 3-3 becoming 4-3 calls
    // this, 4-3 becoming 5-3 does not.
    if (s.runs[side] == s.runs[side ^ 1] + 1) SIM_LeadTaken(runner);
    if (s.totals[side][0] < 255) ++s.totals[side][0];
    // Runs after the 25th inning enter the totals but not the inning table.
    if (s.inning >= 1 && s.inning <= SIM_INNINGRUNS && s.inningruns[side][s.inning - 1] < 255)
        ++s.inningruns[side][s.inning - 1];
    // An error clears these bits on the batter who was up, so his run is later counted as unearned
    // instead of being booked to the pitcher.
    if (runner->onbase & 0x3E) STATS_SimAddPitching(pitcher, nullptr, 49);
    else if (s.unearned[side] < 255) ++s.unearned[side];
    // Emptying the slot keeps the same run from being booked again by the next call.
    SIM_SetBaseSlot(4, nullptr);
}
