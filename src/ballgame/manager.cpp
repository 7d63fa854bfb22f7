/*
 * Makes the computer managers' choices: pitch-outs, walks, steals, bunts, swings and
 * substitutions. Most choices pick entries from per-team tables of signed percentages by count,
 * outs, bases and ratings, add them up and let one random draw against the sum decide.
 * CPUMGR_LoadTables has to fill the tables first, since an unfilled one reads as zeros.
 * CPUMGR_AtBatStep then opens each at-bat by clearing the batting order, and CPUMGR_BeforePitch
 * settles substitutions, then the fielding side's order, then the batter's and runners' orders.
 * Results go into the shared GameArea, and booked hits come back through CPUMGR_PlayBooked to feed
 * the rules for changing pitchers.
 */
#include "ballgame/manager.h"

#include <cstdio>
#include <cstring>

#include "ballgame/align.h"
#include "ballgame/atbat.h"
#include "ballgame/batting.h"
#include "ballgame/filewarn.h"
#include "ballgame/eventlog.h"
#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "ballgame/pitcher.h"
#include "ballgame/playstate.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "shell/paths.h"
#include "win/files.h"
#include "win/quiet.h"

// File, bytes per record, number of records, in the order of the AIT_ table indexes. Each record
// length must cover the highest offset its decision reads: ZSTEAL.AIT is read up to 21 + 5 = 26,
// hence 27.
const CpuMgrTableInfo CpuMgrTableList[AIT_TABLES] = {
    {"ZPTCHOUT.AIT", 17, 30}, {"ZHITNRUN.AIT", 35, 30}, {"ZIBB.AIT", 39, 30},     {"ZBUNT.AIT", 37, 30},
    {"ZPINCHHT.AIT", 37, 30}, {"ZPHOOKST.AIT", 38, 30}, {"ZPHOOKMR.AIT", 37, 30}, {"ZPHOOKCL.AIT", 31, 30},
    {"ZSTEALTT.AIT", 15, 30}, {"ZMOMOFF.AIT", 18, 5},   {"ZMOMDEF.AIT", 18, 6},   {"ZSTEAL.AIT", 27, 1},
};

// Holds the latest refusal only; a table that installs well does not clear it.
char CPUMGR_Error[128];
// While the substitute hook is null, substitute() answers 0, so no player is exchanged and no
// substitution is tallied.
CpuMgrLineup CpuMgrHooks = {};
CpuMgrCounts CpuMgrTally = {};

namespace {

// Each table with room for one more record: the All-Star record.
int8_t Tables[AIT_TABLES][AIT_LARGEST + 39];

// Team id 0..29 to its record.
constexpr uint8_t RecordMap[AIT_TEAMS] = {3, 7,  11, 10, 14, 1,  6,  2,  4,  9,  8,  13, 0,  12, 5,
                                          17, 26, 18, 16, 27, 22, 25, 20, 29, 23, 19, 24, 15, 28, 21};

GameState &g() { return GameArea; }
GameStatus &st() { return GameArea.status; }
// The mask keeps the side at 0 or 1, so it can index the two-sided arrays directly.
int32_t batside() { return st().battingside & 1; }
int32_t fieldside() { return batside() ^ 1; }
bool goodslot(int32_t slot) { return slot >= 0 && slot < GAME_ROSTER; }
// Only the upper end is capped, so roster loops stay inside the card arrays; a count of 0 just
// makes them empty.
int32_t rostercount(int32_t side) {
    int32_t n = st().playercount[side & 1];
    return n < GAME_ROSTER ? n : GAME_ROSTER;
}

// Stretches a 0..99 rating to 0..255: 50 gives 12750 / 99 = 128, and 99 gives 255.
int32_t scaled(uint32_t r) { return int32_t(r * 255 / 99); }
// Cuts the stretched rating into eight steps, 0..7: 50 gives 128 / 32 = 4. The cap matters for
// ratings above 99, which would otherwise index past the eight-entry tables.
int32_t step(uint32_t r) {
    int32_t e = scaled(r) / 32;
    return e > 7 ? 7 : e;
}

// Answers null for a slot outside the roster, so callers must test the card or go through
// rating().
const PlayerCard *cardat(int32_t side, int32_t slot) {
    return goodslot(slot) ? &g().cards[side & 1][slot] : nullptr;
}
const PlayerCard *cardof(const FieldActor *a) { return a ? cardat(ACTOR_Side(a), ACTOR_RosterSlot(a)) : nullptr; }
// A card's rating; where nobody is known (a runner the play has not placed
// yet) a middle rating stands in.
uint32_t rating(const PlayerCard *c, int32_t field) { return c ? PLAYERDB_CardField(c, field) : 50; }

// Pitching cards are fewer than roster slots and are reached through pitchermap; an index of
// GAME_PITCHERS or more means the player has none, and the answer is null.
PitchingCard *pitchcard(int32_t side, int32_t slot) {
    if (!goodslot(slot)) return nullptr;
    int32_t p = st().pitchermap[side & 1][slot];
    return p < GAME_PITCHERS ? &g().pitchingcards[side & 1][p] : nullptr;
}
bool ispitcher(int32_t side, int32_t slot) {
    const PlayerCard *c = cardat(side, slot);
    return c && PLAYERDB_CardField(c, 9) == 1;
}
// A roster hole loads as a blank card with no player (821), which reads as
// a catcher: never a player to bring in.
bool filled(int32_t side, int32_t slot) { return goodslot(slot) && g().rosterids[side & 1][slot] != 821; }
bool available(int32_t side, int32_t slot) {
    const PlayerCard *c = cardat(side, slot);
    return c && filled(side, slot) && PLAYERDB_CardField(c, 25) < 11;
}
bool human(int32_t side) { return Services.inputsidehuman(side) != 0; }

FieldActor *batter() { return GAME_Actor(g().roles.batter); }
FieldActor *pitcher() { return GAME_Actor(g().roles.pitcher); }
FieldActor *catcher() { return GAME_Actor(g().roles.catcher); }
// The actors lie in one array, side 0's field slots first and then side 1's. The field slot itself
// is not checked, so it must be below GAME_FIELDSLOTS.
FieldActor *sideactor(int32_t side, int32_t fieldslot) { return &g().actors[(side & 1) * GAME_FIELDSLOTS + fieldslot]; }
const PlayerCard *runnercard(int32_t base) { return cardof(GAME_Actor(g().runners[base & 3])); }

// The side at bat picks the record of every decision, the defensive ones too.
int32_t record() { return CPUMGR_RecordOf(st().teams[batside()]); }
int32_t entry(int32_t t, int32_t offset) { return CPUMGR_Entry(t, record(), offset); }

// Numbers the count 0..11 as 3 x balls + strikes: two balls and one strike give 7. The limits hold
// the index inside its twelve entries even once ball four or strike three has been counted.
int32_t countindex() {
    int32_t b = st().balls > 3 ? 3 : st().balls, s = st().strikes > 2 ? 2 : st().strikes;
    return 3 * b + s;
}
int32_t outs() { return st().outs > 2 ? 2 : st().outs; }
int32_t orderplace() { return st().battingindex[batside()] % 9; }
// Positive when the side at bat is ahead, negative when it trails.
int32_t lead() { return st().runs[batside()] - st().runs[fieldside()]; }
// 16.16 scaling with rounding, signed.
int32_t scale(int32_t s, int32_t factor) { return int32_t((int64_t(s) * factor + 32768) >> 16); }

// The pitcher's throwing hand against the batter's side of the plate.
int32_t platoon(const PlayerCard *thrower, uint32_t battinghand) {
    // Answers 0 when the two hand codes match and 1 when they differ; an unknown pitcher counts as
    // differing.
    return thrower && PLAYERDB_CardField(thrower, 11) == battinghand ? 0 : 1;
}
// Splits batter values into up to 150, 151 to 250, 251 to 300, and above 300.
int32_t batterbucket(int32_t value) { return value < 151 ? 0 : value < 251 ? 1 : value < 301 ? 2 : 3; }
// No actor is worth 0, below the 50 that CPUMGR_BatterValue gives as its lowest.
int32_t valueof(const FieldActor *a) { return a ? CPUMGR_BatterValue(ACTOR_Side(a), ACTOR_RosterSlot(a)) : 0; }

bool appeared(int32_t side, int32_t slot) { return STATS_HasAppeared(side, slot) != 0; }

// Whether every roster entry of the kind has played already.
bool allappeared(int32_t side, bool pitchers) {
    // Roster holes are passed over, so a roster with nobody of the kind also answers true, and the
    // callers then give up looking for a replacement.
    for (int32_t s = 0; s < rostercount(side); ++s)
        if (filled(side, s) && ispitcher(side, s) == pitchers && !appeared(side, s)) return false;
    return true;
}

// Through the alignment code's substitution, which takes the line-up rules
// (CpuMgrHooks) and refuses a slot that names no player.
int32_t substitute(int32_t side, int32_t fieldslot, int32_t slot) {
    return CpuMgrHooks.substitute ? ALIGN_Substitute(side, fieldslot, slot) : 0;
}

}  // namespace

// ---- the tables ----

void CPUMGR_ClearTables() { memset(Tables, 0, sizeof Tables); }

int32_t CPUMGR_InstallTable(int32_t t, const uint8_t *bytes, uint32_t size) {
    if (t < 0 || t >= AIT_TABLES) return 0;
    int8_t *out = Tables[t];
    // Cleared before the checks, so a refused table is left as zeros and adds nothing to any sum,
    // rather than keeping an earlier game's values.
    memset(out, 0, sizeof Tables[t]);
    const CpuMgrTableInfo &info = CpuMgrTableList[t];
    uint32_t want = CPUMGR_TableSize(t);
    if (!bytes || size != want) {
        snprintf(CPUMGR_Error, sizeof CPUMGR_Error, "decision table %s refused: %u bytes, not %u", info.file, size,
                 want);
        return 0;
    }
    memcpy(out, bytes, size);
    // Only the per-team tables get the extra record; the momentum and ZSTEAL.AIT records are not
    // indexed by team.
    if (info.records == AIT_TEAMS) {
        // The All-Star squads are managed like the league's average manager.
        for (int32_t k = 0; k < info.record; ++k) {
            int32_t sum = 0;
            for (int32_t r = 0; r < AIT_TEAMS; ++r) sum += out[r * info.record + k];
            // The mean of thirty signed bytes fits a signed byte again. The division drops the
            // fraction toward zero: a sum of -45 gives -1.
            out[AIT_TEAMS * info.record + k] = int8_t(sum / AIT_TEAMS);
        }
    }
    return 1;
}

// Answers how many tables were installed. A refused one does not stop the rest, and all refusals
// are gathered into a single warning.
int32_t CPUMGR_LoadTables() {
    int32_t loaded = 0;
    char refused[AIT_TABLES * 64] = {};
    uint8_t buffer[AIT_LARGEST];
    for (int32_t t = 0; t < AIT_TABLES; ++t) {
        const char *file = CpuMgrTableList[t].file;
        uint32_t want = CPUMGR_TableSize(t);
        uint32_t size = withabortonerror(0, [&] { return sizeoffilequiet(PATH_Data(file)); });
        // The file is read only when its size is exactly the expected one, so a longer file is
        // never read into the buffer.
        bool read = size == want && withabortonerror(0, [&] { return loadfileatquiet(PATH_Data(file), buffer, want); });
        if (!read) {
            // Installing null bytes is bound to fail: it clears the table and writes the refusal
            // text, which the next line replaces when the size came back as 0.
            CPUMGR_InstallTable(t, nullptr, size);
            if (!size) snprintf(CPUMGR_Error, sizeof CPUMGR_Error, "decision table %s is missing or empty", file);
            // One line for all the refused tables of a game.
            int32_t n = int32_t(strlen(refused));
            // Only the room left after the earlier texts is offered, so a long list is cut short
            // and still ends in a zero byte.
            snprintf(refused + n, sizeof refused - uint32_t(n), "%s%s", n ? "; " : "", CPUMGR_Error);
            continue;
        }
        loaded += CPUMGR_InstallTable(t, buffer, want);
    }
    if (refused[0])
        GAME_FileWarning("%s; the computer managers make none of those tables' decisions", refused);
    CpuMgrTally = {};
    return loaded;
}

// A team id outside the league, such as an All-Star squad's, gets the averaged record that
// CPUMGR_InstallTable builds.
int32_t CPUMGR_RecordOf(int32_t team) { return team >= 0 && team < AIT_TEAMS ? RecordMap[team] : AIT_ALLSTAR; }

int32_t CPUMGR_Entry(int32_t t, int32_t record, int32_t offset) {
    if (t < 0 || t >= AIT_TABLES) return 0;
    const CpuMgrTableInfo &info = CpuMgrTableList[t];
    // Per-team tables have one record more than their file, the averaged one. Any index out of
    // range answers 0, which leaves a sum unchanged.
    int32_t records = info.records == AIT_TEAMS ? AIT_TEAMS + 1 : info.records;
    if (record < 0 || record >= records || offset < 0 || offset >= info.record) return 0;
    return Tables[t][record * info.record + offset];
}

// ---- the inputs ----

int32_t CPUMGR_Bucket(uint32_t r, int32_t cap) {
    // The order is reversed: the better the rating, the lower the index. A rating of 50 is step 4
    // and gives 4, which a cap of 3 turns into 3; 99 gives 0. The cap is the last index of the
    // caller's group of entries.
    static constexpr int8_t buckets[8] = {10, 8, 7, 5, 4, 2, 1, 0};
    int32_t b = buckets[step(r)];
    return b < cap ? b : cap;
}

// Rates a batter from 50 to 350, with field 15 counted twice. With all three ratings at 50 the sum
// is 4 x 128 = 512, and 50 + 300 x 512 / 1020 gives 200.
int32_t CPUMGR_BatterValue(int32_t side, int32_t slot) {
    const PlayerCard *c = cardat(side, slot);
    if (!c) return 50;
    int32_t sum = 2 * scaled(PLAYERDB_CardField(c, 15)) + scaled(PLAYERDB_CardField(c, 16)) +
                  scaled(PLAYERDB_CardField(c, 17));
    // 1020 is four times 255, the sum for ratings of 99; higher ratings gain nothing more.
    if (sum > 1020) sum = 1020;
    return 50 + 300 * sum / 1020;
}

int32_t CPUMGR_ScoreIndex(int32_t, int32_t) { return 0; }

// One bit for each base: 1 for first, 2 for second, 4 for third, so 5 means first and third and 7
// means loaded. The decisions add this number straight to a table offset.
int32_t CPUMGR_BaseState() {
    // The runners' table when the running code has placed them; the play's
    // base byte as well, while the stand-in play keeps runners there.
    int32_t b = st().bases & 7;
    for (int32_t k = 1; k <= 3; ++k)
        if (GAME_Actor(g().runners[k])) b |= 1 << (k - 1);
    return b;
}

// Takes s as a percentage: 40 sets the threshold at 40 x 32767 / 100 = 13106. A sum below 1
// answers 0 without drawing, so it leaves the random sequence where it was.
int32_t CPUMGR_Chance(int32_t s) {
    if (s < 1) return 0;
    return int32_t(RAND_Get()) < s * 32767 / 100 ? 1 : 0;
}

// ---- the decisions ----

int32_t CPUMGR_PitchOut() {
    const GameStatus &s = st();
    // Needs a runner on first alone and a count of 0-0, 0-1, 0-2, 1-1 or 1-2. Balls plus strikes
    // then lie in 0..3, which keeps the first index inside its four entries.
    if (CPUMGR_BaseState() != 1 || s.balls > 1 || s.balls > s.strikes) return 0;
    int32_t sum = entry(AIT_PITCHOUT, s.balls + s.strikes) +
                  entry(AIT_PITCHOUT, 4 + CPUMGR_Bucket(rating(runnercard(1), 22), 3)) +
                  entry(AIT_PITCHOUT, 8 + CPUMGR_Bucket(rating(cardof(catcher()), 19), 3)) +
                  entry(AIT_PITCHOUT, 12 + CPUMGR_ScoreIndex(-3, 3));
    return CPUMGR_Chance(sum);
}

int32_t CPUMGR_IntentionalWalk(const FieldActor *ondeck) {
    const GameStatus &s = st();
    int32_t bs = CPUMGR_BaseState();
    // Never with the bases loaded, where the walk would force in a run, nor with two strikes and
    // fewer than two balls.
    if (bs == 7 || (s.strikes == 2 && s.balls < 2) || !batter()) return 0;
    int32_t d = valueof(batter()) - valueof(ondeck);
    if (d < 0) return 0;
    // The further the batter outclasses the man on deck, the lower the index: a gap of 200 or more
    // gives 0, 199 gives 1, 100 gives 100 / 67 + 1 = 2, and no gap gives 3.
    int32_t k = d >= 200 ? 0 : (200 - d) / 67 + 1;
    int32_t inning = s.inning <= 6 ? 0 : s.inning <= 8 ? 1 : s.inning == 9 ? 2 : 3;
    int32_t sum = entry(AIT_IBB, k) + entry(AIT_IBB, 4 + platoon(cardof(pitcher()), s.battinghand)) +
                  entry(AIT_IBB, 6 + CPUMGR_ScoreIndex(-3, 3)) + entry(AIT_IBB, 11 + bs + 8 * outs()) +
                  entry(AIT_IBB, 35 + inning);
    // 26214 is 0.4 in 16.16, so a sum of 50 becomes a 20 percent chance.
    return CPUMGR_Chance(scale(sum, 26214));
}

// Decides for a runner on first or second; a steal of home is not considered. The answer is 0 when
// the base is empty or the count is 3-0.
int32_t CPUMGR_Steal(int32_t base) {
    const GameStatus &s = st();
    int32_t bs = CPUMGR_BaseState();
    if ((s.balls == 3 && s.strikes == 0) || base < 1 || base > 2 || !(bs & (1 << (base - 1)))) return 0;
    if (base == 2 && (bs & 4)) return 0;
    // The runner on first goes when the runner ahead of him goes.
    if (base == 1 && (bs & 2)) return g().actorplay.stealflags[2] ? 1 : 0;
    // Picks one of three groups of entries, each split by outs: 0 for the runner on second with
    // first also taken, 1 for the runner on first, 2 for the runner on second with first empty.
    // Kind 2 with one out reads offset 5 + 6 + 1 = 12.
    int32_t kind = base == 1 ? 1 : (bs & 1) ? 0 : 2;
    int32_t sum = entry(AIT_STEALTEAM, countindex());
    if (s.outs > 0) sum += entry(AIT_STEALTEAM, 11 + outs());
    if (kind == 2) sum += entry(AIT_STEALTEAM, 14);
    // ZSTEAL.AIT has a single record, shared by every team; the team's own leaning comes from the
    // AIT_STEALTEAM entries.
    sum += CPUMGR_Entry(AIT_STEAL, 0, CPUMGR_ScoreIndex(-3, 3)) + CPUMGR_Entry(AIT_STEAL, 0, 5 + 3 * kind + outs());
    if (valueof(batter()) > 300) sum += CPUMGR_Entry(AIT_STEAL, 0, 14);
    sum += CPUMGR_Entry(AIT_STEAL, 0, 15 + CPUMGR_Bucket(rating(cardof(catcher()), 19), 5));
    sum += CPUMGR_Entry(AIT_STEAL, 0, 21 + CPUMGR_Bucket(rating(runnercard(base), 22), 5));
    // 39321 is 0.6 in 16.16, so a sum of 50 becomes 30 percent.
    return CPUMGR_Chance(scale(sum, 39321));
}

int32_t CPUMGR_HitAndRun() {
    const GameStatus &s = st();
    int32_t bs = CPUMGR_BaseState();
    // With two outs and a full count the runners lose nothing by going, so the answer is yes
    // without a draw.
    if (s.outs == 2 && s.balls == 3 && s.strikes == 2 && bs) return 1;
    const PlayerCard *b = cardof(batter());
    if (!b || !(bs & 1) || (bs & 2)) return 0;
    int32_t c = entry(AIT_HITNRUN, countindex());
    // A negative entry for the count is a veto, not a term: good ratings further down cannot make
    // up for it.
    if (c < 0) return 0;
    int32_t sum = c + entry(AIT_HITNRUN, 12 + CPUMGR_Bucket(rating(b, 15), 4)) +
                  entry(AIT_HITNRUN, 17 + CPUMGR_Bucket(rating(b, 16), 4)) +
                  entry(AIT_HITNRUN, 22 + CPUMGR_Bucket(rating(runnercard(1), 22), 4)) +
                  entry(AIT_HITNRUN, 27 + CPUMGR_ScoreIndex(-3, 3)) + entry(AIT_HITNRUN, 32 + outs());
    return CPUMGR_Chance(sum);
}

int32_t CPUMGR_Bunt() {
    const GameStatus &s = st();
    if (s.outs >= 2 || !batter()) return 0;
    // Innings pair up: 1 and 2 give 0, 7 and 8 give 3, the ninth gives 4 and extra innings give 5.
    int32_t inning = s.inning <= 8 ? (s.inning > 0 ? (s.inning - 1) / 2 : 0) : s.inning == 9 ? 4 : 5;
    int32_t sum = entry(AIT_BUNT, inning) + entry(AIT_BUNT, 6 + CPUMGR_BaseState() + 8 * s.outs) +
                  entry(AIT_BUNT, 22 + CPUMGR_ScoreIndex(-3, 3)) + entry(AIT_BUNT, 28 + orderplace());
    if (s.strikes == 2) sum += entry(AIT_BUNT, 27);
    return CPUMGR_Chance(scale(sum, 39321));
}

int32_t CPUMGR_PinchHit(int32_t bench) {
    const GameStatus &s = st();
    FieldActor *b = batter();
    int32_t side = batside();
    const PlayerCard *cand = cardat(side, bench);
    if (!b || !cand) return 0;
    int32_t innings = s.innings ? s.innings : 9;
    if (lead() <= 0) {
        int32_t stat = STATS_GameStat(side, ACTOR_RosterSlot(b), 1, 17, 15);
        // A side that is not ahead may send the pinch hitter without a draw once seven ninths of
        // the game have come, the seventh inning of nine or the third of five, provided somebody
        // has scored.
        if ((stat > 0 || innings < 7) && s.inning >= innings * 7 / 9 && (s.runs[0] || s.runs[1])) return 1;
    }
    // Short games are stretched to nine innings before the table is read: the third of five counts
    // as 3 x 9 / 5 = 5, the earliest that gets past the next test.
    int32_t i = innings < 9 ? s.inning * 9 / innings : s.inning;
    if (i < 5) return 0;
    i = i - 5 > 4 ? 4 : i - 5;
    int32_t d = CPUMGR_BatterValue(side, bench) - valueof(b);
    if (d < 0) return 0;
    // Each 50 points the candidate is worth above the batter moves the index up by one, as far as
    // 3.
    d = (d > 150 ? 150 : d) / 50;
    const PlayerCard *thrower = cardof(pitcher());
    uint32_t bats = PLAYERDB_CardField(cand, 7);
    // A batting code of 2 counts as the favourable side against any pitcher; otherwise the hands
    // must differ.
    int32_t p = bats == 2 ? 1 : (thrower && bats != PLAYERDB_CardField(thrower, 11)) ? 1 : 0;
    int32_t sum = entry(AIT_PINCHHIT, CPUMGR_ScoreIndex(-5, 3)) + entry(AIT_PINCHHIT, 6 + i) +
                  entry(AIT_PINCHHIT, 11 + d) + entry(AIT_PINCHHIT, 15 + p) + entry(AIT_PINCHHIT, 17 + outs()) +
                  entry(AIT_PINCHHIT, 20 + CPUMGR_BaseState()) + entry(AIT_PINCHHIT, 28 + orderplace());
    return CPUMGR_Chance(sum);
}

namespace {

// The terms every hook shares: the pitcher's energy against his stamina.
int32_t energyindex(const PitchingCard *c) {
    // Rounded up to a multiple of 32, so it is at least 32 and the division below cannot be by
    // zero.
    int32_t stamina = (scaled(PLAYERDB_PitchCardField(c, 53)) & ~31) + 32;
    int32_t q = c->energy * 100 / stamina;
    // Bands are finer when energy is low: five percent wide below 40, ten wide up to 69, and one
    // band from 70 on. Energy 80 against stamina 160 is 50 percent and gives 50 / 10 + 4 = 9.
    int32_t i = q < 40 ? q / 5 : q < 70 ? q / 10 + 4 : 11;
    return i < 0 ? 0 : i;
}

// What the rules for taking a pitcher out have in common. The contents are complete only when
// hookinputs answered true.
struct HookInputs {
    const PitchingCard *card;
    int32_t side, slot;
    int32_t energy, batter, platoon;
};

bool hookinputs(HookInputs *h) {
    FieldActor *p = pitcher();
    h->side = fieldside();
    // A pitcher who has allowed no hit since he came in is not judged at all; CPUMGR_NewPitcher
    // sets this count back to 0.
    if (!p || st().hitsallowed[h->side] == 0) return false;
    h->slot = ACTOR_RosterSlot(p);
    h->card = pitchcard(h->side, h->slot);
    if (!h->card) return false;
    h->energy = energyindex(h->card);
    h->batter = batterbucket(valueof(batter()));
    h->platoon = platoon(cardof(p), st().battinghand);
    return true;
}

int32_t pitcherstat(const HookInputs &h, int32_t index) {
    return STATS_GameStat(h.side, h.slot, GAMEREC_GAME, index, SPLIT_PITCHTOTAL);
}

// The starting score is kept as one byte, so the difference is cut to a byte too and stays right
// when the score passes 255.
int32_t halfruns() { return uint8_t(st().runs[batside()] - st().halfstartruns); }

// Adds up the terms shared by middle relievers and closers, and answers whether the score is
// within one run either way, in which case the caller adds the batter and platoon terms.
int32_t reliefterms(int32_t t, const HookInputs &h, int32_t *sum) {
    int32_t outsmade = pitcherstat(h, 48);
    *sum = entry(t, h.energy);
    // Outs one to five have an entry each, then six to eight share offset 17 and nine or more
    // share 18. Before the first out no entry is added.
    if (outsmade > 0) *sum += entry(t, 12 + (outsmade >= 9 ? 6 : outsmade >= 6 ? 5 : outsmade - 1));
    int32_t r = halfruns();
    if (r >= 1) *sum += entry(t, 19 + (r - 1 > 2 ? 2 : r - 1));
    int32_t hits = st().halfhits;
    if (hits > 0) *sum += entry(t, 22 + ((hits - 1) / 2 > 2 ? 2 : (hits - 1) / 2));
    int32_t l = lead();
    return l > -2 && l < 2;
}

}  // namespace

int32_t CPUMGR_HookStarter() {
    HookInputs h;
    if (!hookinputs(&h)) return 0;
    int32_t t = pitcherstat(h, 48) / 3;
    // Full innings pitched become an index: up to two give 0, three to five give 1, six gives 2,
    // seven gives 3, eight gives 4, and nine or more end at 5.
    t = t < 7 ? t / 3 : t - 4;
    if (t > 5) t = 5;
    int32_t sum = entry(AIT_HOOKSTARTER, h.energy) + entry(AIT_HOOKSTARTER, 12 + t);
    int32_t runs = pitcherstat(h, 49);
    if (runs >= 1) sum += entry(AIT_HOOKSTARTER, 18 + (runs < 5 ? (runs - 1) / 2 : 2));
    int32_t pc = st().pitchcount[h.side];
    sum += entry(AIT_HOOKSTARTER, 21 + (pc < 31 ? 0 : pc < 61 ? 1 : pc < 101 ? 2 : pc < 121 ? 3 : 4));
    sum += entry(AIT_HOOKSTARTER, 26 + CPUMGR_ScoreIndex(-3, 5)) + entry(AIT_HOOKSTARTER, 32 + h.batter);
    return CPUMGR_Chance(sum);
}

int32_t CPUMGR_HookMiddle() {
    HookInputs h;
    if (!hookinputs(&h)) return 0;
    int32_t sum;
    bool close = reliefterms(AIT_HOOKMIDDLE, h, &sum);
    // A field side ahead by two or more reads the next entry, since lead() is seen from the side
    // at bat.
    sum += entry(AIT_HOOKMIDDLE, 25 + CPUMGR_ScoreIndex(-3, 3) + (lead() <= -2 ? 1 : 0));
    if (close) sum += entry(AIT_HOOKMIDDLE, 31 + h.batter) + entry(AIT_HOOKMIDDLE, 35 + h.platoon);
    return CPUMGR_Chance(sum);
}

int32_t CPUMGR_HookCloser() {
    HookInputs h;
    if (!hookinputs(&h)) return 0;
    int32_t sum;
    if (reliefterms(AIT_HOOKCLOSER, h, &sum))
        sum += entry(AIT_HOOKCLOSER, 25 + h.batter) + entry(AIT_HOOKCLOSER, 29 + h.platoon);
    return CPUMGR_Chance(sum);
}

// Chooses the rule by the pitcher's role: 1 is judged as a starter, 2 as a middle reliever, and
// any other value as a closer.
int32_t CPUMGR_PitcherChange() {
    const PitchingCard *c = ATBAT_PitcherCard();
    if (!c) return 0;
    uint32_t role = PLAYERDB_PitchCardField(c, 62);
    return role == 1 ? CPUMGR_HookStarter() : role == 2 ? CPUMGR_HookMiddle() : CPUMGR_HookCloser();
}

// Answers an amount, not a yes or no, and draws nothing. The sign tells the side that gains:
// positive for side 0, negative for side 1.
int32_t CPUMGR_Momentum() {
    const GameStatus &s = st();
    FieldActor *b = batter();
    int32_t base = b && b->onbase ? b->base : 0;
    bool homer = s.homerun != 0;
    bool offensive = homer || (base >= 1 && base <= 4 && !s.fieldingresult);
    int32_t t, category, l;
    // Runs this at-bat brought in, seen from the side at bat. If side 1 bats at 2-2 and scores
    // once, (2 - 3 - 0) x -1 gives 1.
    int32_t scored = (s.runs[0] - s.runs[1] - s.atbatlead) * (batside() == 0 ? 1 : -1);
    if (offensive) {
        t = AIT_MOMOFF;
        if (homer) {
            category = scored >= 4 ? 4 : 3;
        } else {
            // Reaching base by a walk or a hit batter moves nothing; only bases 1 to 3 have a
            // category here.
            if (s.balls >= 4 || s.hitbypitch || base >= 4) return 0;
            category = base - 1;
        }
        l = lead();
    } else {
        t = AIT_MOMDEF;
        if (s.strikeout) category = s.swing ? 0 : 1;
        else if (s.outs - s.atbatouts >= 2) category = 3;
        else return 0;
        l = -lead();
    }
    int32_t atouts = s.atbatouts > 2 ? 2 : s.atbatouts;
    int32_t inning = s.inning >= 1 && s.inning <= 8 ? (s.inning - 1) / 3 : 3;
    int32_t score = l >= 5 ? 0 : l >= 3 ? 1 : l >= 1 ? 2 : l == 0 ? 3 : l >= -2 ? 4 : l >= -4 ? 5 : 6;
    // Limited only now, because the home-run category above needs to tell four runs from three.
    scored = scored < 0 ? 0 : scored > 3 ? 3 : scored;
    int32_t sum = CPUMGR_Entry(t, category, atouts) + CPUMGR_Entry(t, category, 3 + inning) +
                  CPUMGR_Entry(t, category, 7 + score) + CPUMGR_Entry(t, category, 14 + scored);
    // The gain never turns into a loss, so the sign set below speaks for the side alone.
    if (sum < 0) sum = 0;
    int32_t side = offensive ? batside() : fieldside();
    return side == 1 ? -sum : sum;
}

namespace {

// Unlike CPUMGR_Chance it uses up a random number on every call, whatever the threshold. 16383 is
// about half and 3276 about a tenth.
bool draw(int32_t below) { return int32_t(RAND_Get()) < below; }

bool takepitch() {
    const GameStatus &s = st();
    if (s.balls == 3 && s.strikes == 0) return draw(32767);
    if (s.balls == 3 && s.strikes == 1 && valueof(batter()) >= 300) return draw(32767);
    return false;
}

bool swingchance(const PlayerCard *b) {
    static constexpr int32_t chances[8] = {0, 0, 0, 0, 1, 5, 25, 40};
    // Only steps 4 and up of field 17 have a chance. A rating of 99 is step 7 and gives 40
    // percent, which a lead of seven or more halves twice to 10.
    int32_t p = chances[step(rating(b, 17))];
    if (lead() > 6) p /= 2;
    if (lead() > 1) p /= 2;
    return p > 0 && draw(p * 32767 / 100);
}

bool squeezeorloaded() {
    int32_t bs = CPUMGR_BaseState();
    if (st().outs > 1) return false;
    if (bs == 4) return draw(10813);
    if (bs == 7) return draw(24575);
    return false;
}

bool otherorder() {
    switch (CPUMGR_BaseState()) {
    case 0: return draw(16383);
    case 1: return draw(st().battinghand == 1 ? 16383 : 27851);
    case 2: return draw(27851);
    case 4: return draw(16383);
    case 5:
    case 6: return st().outs == 2;
    default: return false;
    }
}

bool swingaway(const PlayerCard *b) {
    switch (CPUMGR_BaseState()) {
    case 1:
    case 2: return true;
    case 3:
    case 7: return step(rating(b, 17)) >= 4;
    case 5:
    case 6: return draw(8191);
    default: return false;
    }
}

}  // namespace

// Goes down the possible orders and stops at the first that applies. The sequence sets the
// priority and also how many random numbers are used, so reordering the tests changes every later
// draw of the game.
void CPUMGR_BattingOrders() {
    GameStatus &s = st();
    FieldActor *b = batter();
    if (!b) return;
    // Set before the human test, so a human side also starts each pitch with this default.
    s.mgrswing = 2;
    if (human(batside())) return;
    const PlayerCard *card = cardof(b);
    uint8_t order = 0;
    int32_t bs = CPUMGR_BaseState();
    if (takepitch()) {
        order = MGR_TAKE;
    } else if (CPUMGR_Bunt()) {
        // A bunt with nobody to move up is no order at all.
        if (bs & 1) order = MGR_SACRIFICE;
        else if (bs & 4) order = draw(3276) ? MGR_SQUEEZE : MGR_BUNTFORHIT;
        if (order) ++CpuMgrTally.bunts;
    } else if (swingchance(card)) {
        // Returns early, so the swing stays at its default and the two-strike adjustment at the
        // end is skipped.
        s.mgrorder = MGR_SWINGAWAY;
        return;
    } else if (CPUMGR_HitAndRun()) {
        order = MGR_HITANDRUN;
        ++CpuMgrTally.hitandruns;
    } else if (squeezeorloaded()) {
        order = MGR_SQUEEZELOADED;
    } else if (otherorder()) {
        order = MGR_HITBEHIND;
    } else if (swingaway(card)) {
        s.mgrorder = MGR_SWINGAWAY;
        return;
    }
    s.mgrorder = order;
    int32_t e = step(rating(card, 15));
    if ((order == MGR_SACRIFICE || order == MGR_BUNTFORHIT || order == MGR_SQUEEZE)) s.mgrswing = 3;
    // Weak hitters by field 15 change their swing once strikes mount: steps 0 and 1 from the first
    // strike, steps 2 and 3 from the second. A rating of 35 is step 2, so it changes only with two
    // strikes. Bunts keep their own value.
    if (s.mgrswing != 3 && ((e <= 1 && s.strikes >= 1) || (e <= 3 && s.strikes >= 2))) s.mgrswing = 1;
}

// Must follow CPUMGR_BattingOrders: it turns mgrorder into an aim and may replace the mgrswing set
// there.
void CPUMGR_SwingPlan() {
    GameStatus &s = st();
    const PlayerCard *card = cardof(batter());
    int32_t e16 = step(rating(card, 16));
    bool left = s.battinghand == 1;
    int32_t lateral;
    // Without an order that fixes the aim, about two swings in three go to one end of the scale,
    // low for batting hand 1 and high for the other; the rest split between the middle and the
    // opposite end.
    if (left) {
        if (draw(21626)) lateral = e16 > 4 ? 1 : 2;
        else if (draw(16383)) lateral = 4;
        else lateral = e16 < 6 ? 6 : 7;
    } else {
        if (!draw(21626)) lateral = draw(16383) ? 4 : e16 > 5 ? 1 : 2;
        else lateral = e16 < 5 ? 6 : 7;
    }
    int32_t vertical = 2;
    switch (s.mgrorder) {
    case 9: s.mgrswing = 1; break;
    case 1: vertical = 1; break;
    case 2: vertical = 3; break;
    case 3:
        vertical = 1;
        s.mgrswing = 1;
        break;
    case 8:
    case 11:
        s.mgrswing = 1;
        vertical = 3;
        lateral = 8;
        break;
    case 4: case 5: case 6: case 7: case 12: case 13:
        lateral = 3;
        vertical = 3;
        // Orders 4 and 5 mirror each other: the same order aims at 1 for one batting hand and at 7
        // for the other.
        if ((s.mgrorder == 4 && left) || (s.mgrorder == 5 && !left)) lateral = 1;
        if ((s.mgrorder == 4 && !left) || (s.mgrorder == 5 && left)) lateral = 7;
        if (s.mgrorder == 7) {
            lateral = 7;
            vertical = (RAND_Get() & 8) ? 1 : 2;
        }
        if (s.mgrorder == 12 || s.mgrorder == 13) {
            lateral = 2;
            vertical = 1;
        }
        s.mgrswing = 3;
        break;
    default: break;
    }
    // Applied after the order has set the aim, so the lowest steps of field 16 are pulled toward
    // the middle even then: an ordered 8 becomes 6 at step 1 and 5 at step 0.
    if (e16 == 1) lateral = lateral < 2 ? 2 : lateral > 6 ? 6 : lateral;
    if (e16 == 0) lateral = lateral < 3 ? 3 : lateral > 5 ? 5 : lateral;
    s.mgraimv = uint8_t(vertical);
    s.mgraimh = uint8_t(lateral);
}

// Orders that move a runner without a steal. Any answer but 0 makes CPUMGR_BeforePitch skip the
// steal draw and leave that base's steal flag at 0.
int32_t CPUMGR_RunnerOrder(int32_t base) {
    const GameStatus &s = st();
    if (base == 1 && s.mgrorder == MGR_HITANDRUN) return 1;
    if (s.outs == 2 && s.balls == 3 && s.strikes == 2) return 2;
    if (base == 3 && s.mgrorder == MGR_SQUEEZE) return 2;
    return 0;
}

// ---- substitutions ----

int32_t CPUMGR_PitcherIsPitcher(int32_t side) {
    const FieldActor *p = sideactor(side, 1);
    return ispitcher(side, ACTOR_RosterSlot(p)) ? 1 : 0;
}

// Answers three ways: a plain slot for a fit pitcher, slot + 256 when only unfit ones remain (263
// means slot 7), or -1 for nobody. Callers must sort these out before using the answer as a slot.
// A negative role accepts any role.
int32_t CPUMGR_ChooseReliever(int32_t side, int32_t role) {
    side &= 1;
    int32_t current = ACTOR_RosterSlot(sideactor(side, 1));
    int32_t best = current, fallback = current, bestenergy = 0, lowest = 1 << 30;
    // The last roster entry is never called on.
    for (int32_t s = 0; s < rostercount(side) - 1; ++s) {
        if (!ispitcher(side, s) || appeared(side, s)) continue;
        const PitchingCard *c = pitchcard(side, s);
        if (!c) continue;
        if (available(side, s)) {
            // Among fit pitchers of the role the one with the most energy wins; on a tie the
            // earlier roster entry stays.
            if ((role < 0 || int32_t(PLAYERDB_PitchCardField(c, 62)) == role) && c->energy > 0 &&
                c->energy > bestenergy) {
                best = s;
                bestenergy = c->energy;
            }
        } else {
            // Unfit pitchers are compared by field 24 alone, lowest first, without regard to role.
            int32_t rest = int32_t(PLAYERDB_CardField(&g().cards[side][s], 24));
            if (rest < lowest) {
                lowest = rest;
                fallback = s;
            }
        }
    }
    if (best != current) return best;
    if (fallback == current) return -1;
    return fallback + 256;
}

void CPUMGR_DecideSubstitution(int32_t side) {
    side &= 1;
    if (human(side) || allappeared(side, true)) return;
    FieldActor *mound = sideactor(side, 1);
    int32_t slot = ACTOR_RosterSlot(mound);
    if (ispitcher(side, slot)) {
        const PitchingCard *c = pitchcard(side, slot);
        if (!c) return;
        // Tired means below half the scaled stamina: with a rating of 50 that is energy under 64.
        // A tired pitcher goes without asking the hook rules.
        bool tired = c->energy < scaled(PLAYERDB_PitchCardField(c, 53)) / 2;
        // The hook rules read the pitcher of the side in the field.
        if (!tired && (side != fieldside() || !CPUMGR_PitcherChange())) return;
    }
    int32_t m = CPUMGR_ChooseReliever(side, 2), c = CPUMGR_ChooseReliever(side, 3);
    int32_t left = st().innings - st().inning;
    auto plain = [](int32_t r) { return r >= 0 && r < GAME_ROSTER; };
    // With more than one inning left role 2 is preferred, otherwise role 3, extra innings included
    // because the difference is then negative. The other role is used when the preferred one has
    // no fit pitcher.
    int32_t choice = left > 1 ? (plain(m) ? m : c) : (plain(c) ? c : m);
    if (choice < 0) choice = CPUMGR_ChooseReliever(side, -1);
    // A flagged fallback is a pitcher who is not fit to come in: he is
    // brought in only when the mound holds no pitcher at all.
    if (choice >= 256) choice = ispitcher(side, slot) ? -1 : choice - 256;
    if (!plain(choice) || choice == slot) return;
    // Only a substitution that went through readies the new man and resets the hits allowed, so
    // the hook rules leave him alone until his first hit.
    if (substitute(side, 1, choice)) {
        BULLPEN_SetReady(side, choice);
        CPUMGR_NewPitcher(side);
        ++CpuMgrTally.pitchingchanges;
    }
}

void CPUMGR_PinchHitForPitcher() {
    FieldActor *b = batter();
    if (!b) return;
    int32_t side = ACTOR_Side(b);
    if (human(side) || b->position != 1) return;
    // The pitcher is not batted for unless a pitcher who has not appeared, with field 24 at 0, is
    // there to take the mound afterwards.
    bool spare = false;
    for (int32_t s = 0; s < rostercount(side) && !spare; ++s)
        spare = ispitcher(side, s) && !appeared(side, s) && PLAYERDB_CardField(&g().cards[side][s], 24) == 0;
    if (!spare) return;
    int32_t best = -1, bestvalue = valueof(b);
    for (int32_t s = 0; s < rostercount(side); ++s) {
        if (appeared(side, s) || ispitcher(side, s) || !available(side, s)) continue;
        int32_t v = CPUMGR_BatterValue(side, s);
        if (v > bestvalue) {
            bestvalue = v;
            best = s;
        }
    }
    // The bench player must already be worth more than the pitcher before CPUMGR_PinchHit is
    // asked, so no random number is spent on a hopeless candidate.
    if (best < 0 || !CPUMGR_PinchHit(best)) return;
    if (substitute(side, b->position, best)) ++CpuMgrTally.pinchhitters;
}

int32_t CPUMGR_PinchRun(FieldActor *runner) {
    // A slow runner who stands for the tying or winning run late in a close
    // game gives way to the fastest fresh player on the bench.
    if (!runner) return 0;
    const GameStatus &s = st();
    int32_t side = ACTOR_Side(runner);
    int32_t innings = s.innings ? s.innings : 9;
    int32_t l = lead();
    // In a nine-inning game this means from the seventh on, with the side at bat level or one or
    // two runs behind.
    if (human(side) || side != batside() || s.inning < innings - 2 || l > 0 || l < -2) return 0;
    int32_t own = step(rating(cardof(runner), 22));
    if (own > 2) return 0;
    // The comparison below is strict, so the substitute has to be at least three speed steps
    // faster: a runner at step 1 gives way only to step 4 or better.
    int32_t best = -1, fastest = own + 2;
    for (int32_t k = 0; k < rostercount(side); ++k) {
        if (appeared(side, k) || ispitcher(side, k) || !available(side, k)) continue;
        int32_t e = step(PLAYERDB_CardField(&g().cards[side][k], 22));
        if (e > fastest) {
            fastest = e;
            best = k;
        }
    }
    if (best < 0 || !substitute(side, runner->position, best)) return 0;
    ++CpuMgrTally.pinchrunners;
    return 1;
}

// Scores a player for field position p, higher being better; -1 means he cannot play there.
// Pitchers fit only position 1 and other players never do.
int32_t CPUMGR_PlayerValue(int32_t side, int32_t slot, int32_t p) {
    // One row for each position, with the five columns weighting card fields 19 to 23.
    static constexpr uint8_t weights[10][5] = {
        {6, 5, 3, 0, 3}, {2, 2, 2, 0, 1}, {2, 2, 5, 3, 5}, {5, 4, 3, 2, 3}, {3, 1, 5, 3, 5},
        {5, 3, 2, 1, 6}, {3, 3, 2, 2, 1}, {3, 3, 2, 2, 1}, {3, 3, 2, 2, 1}, {0, 0, 0, 0, 0},
    };
    const PlayerCard *c = cardat(side, slot);
    if (!c || !filled(side, slot) || p < 0 || p > 9) return -1;
    bool pitching = PLAYERDB_CardField(c, 9) == 1;
    if ((p == 1) != pitching) return -1;
    auto b = [&](int32_t field) { return step(PLAYERDB_CardField(c, field)); };
    int32_t value = 0;
    // Batting counts for everyone except a pitcher when the designated hitter is in use; without
    // one, it counts a third for a pitcher.
    if (!(pitching && GameSetupBlock.dhflag)) {
        value = 2 * b(17) + 4 * b(15) + 2 * b(16) + 2 * b(22);
        if (pitching) value /= 3;
    }
    if (int32_t(PLAYERDB_CardField(c, 9)) == p) value += 50;
    if (PLAYERDB_CardField(c, 10) == 2) value += 20;
    for (int32_t k = 0; k < 5; ++k) value += weights[p][k] * b(19 + k);
    if (pitching) {
        const PitchingCard *pc = pitchcard(side, slot);
        if (pc) {
            auto t = [&](int32_t type) { return ATBAT_PitchRatingScaled(pc, type) / 32; };
            value += pc->energy / 2 + 4 * t(0) + 4 * t(5) + 3 * t(1) * t(0) / 2 + 3 * t(4) + 3 * t(2) + 3 * t(7) +
                     3 * t(6) + 7 * t(3);
        }
    }
    return value;
}

void CPUMGR_ReplaceFielder(FieldActor *a) {
    if (!a) return;
    int32_t side = ACTOR_Side(a), own = ACTOR_RosterSlot(a);
    if (human(side) || allappeared(side, false) || !goodslot(own)) return;
    bool struggling = false;
    if (st().inning >= 6) {
        int32_t errors = STATS_GameStat(side, own, 1, 20, 0);
        // Three errors or more give about one chance in ten, one or two errors about one in fifty.
        // CPUMGR_BeforePitch gets here before every pitch, so the odds build up over an inning.
        if (errors > 2) struggling = draw(3276);
        else if (errors >= 1) struggling = int32_t(RAND_Get()) <= 654;
    }
    if (available(side, own) && !struggling) return;
    // Starting at -1 shuts out the players CPUMGR_PlayerValue refuses, as the comparison is
    // strict.
    int32_t best = -1, bestvalue = -1;
    for (int32_t s = 0; s < rostercount(side); ++s) {
        if (s == own || !filled(side, s) || appeared(side, s) || ispitcher(side, s)) continue;
        int32_t v = CPUMGR_PlayerValue(side, s, a->position);
        if (v > bestvalue) {
            bestvalue = v;
            best = s;
        }
    }
    if (best >= 0 && substitute(side, a->position, best)) ++CpuMgrTally.fielderchanges;
}

void CPUMGR_ReplaceFielders() {
    // The last field slot is in play only with a designated hitter. Slot 1, the pitcher, is left
    // to CPUMGR_DecideSubstitution.
    int32_t slots = GameSetupBlock.dhflag ? GAME_FIELDSLOTS : GAME_FIELDSLOTS - 1;
    for (int32_t side = 0; side < GAME_SIDES; ++side)
        for (int32_t slot = 0; slot < slots; ++slot)
            if (slot != 1) CPUMGR_ReplaceFielder(sideactor(side, slot));
}

// ---- the play machine's calls ----

void CPUMGR_AtBatStep() {
    GameStatus &s = st();
    // The low seven bits are 0 before the half's first batter is counted. The score noted here is
    // what halfruns() measures against.
    if ((s.battersthishalf & 0x7F) == 0) {
        s.halfhits = 0;
        s.halfstartruns = uint8_t(s.runs[batside()]);
    }
    s.mgrorder = 0;
    if (!s.contest) CPUMGR_PinchHitForPitcher();
}

void CPUMGR_BeforePitch() {
    GameState &a = g();
    GameStatus &s = a.status;
    if (s.contest || !batter()) return;
    int32_t field = fieldside(), bat = batside();
    // Substitutions come before the orders, so the ratings read below are those of the players now
    // on the field.
    CPUMGR_DecideSubstitution(field);
    CPUMGR_ReplaceFielders();
    for (int32_t k = 1; k <= 3; ++k) CPUMGR_PinchRun(GAME_Actor(a.runners[k]));
    if (!human(field)) {
        // A walk once ordered stands from pitch to pitch, while a pitch-out is decided afresh each
        // time. When both come up on one pitch, the walk replaces the pitch-out although both are
        // tallied.
        if (a.pitchorder != MGR_WALK) {
            a.pitchorder = 0;
            if (CPUMGR_PitchOut()) {
                a.pitchorder = MGR_PITCHOUT;
                ++CpuMgrTally.pitchouts;
            }
            if (CPUMGR_IntentionalWalk(GAME_Actor(a.ondeck))) {
                a.pitchorder = MGR_WALK;
                ++CpuMgrTally.walks;
            }
        }
    }
    if (!human(bat)) {
        CPUMGR_BattingOrders();
        CPUMGR_SwingPlan();
        BATTING_TakeOrders(1);
        // The steal orders stand in the batting side's flags per base; the
        // runners' code sends the runner at the release. Second first: the
        // runner on first follows him.
        for (int32_t base = 2; base >= 1; --base) {
            // The flag is written for both bases on every pitch, so an old steal order cannot
            // linger.
            uint8_t go = uint8_t(CPUMGR_RunnerOrder(base) == 0 ? CPUMGR_Steal(base) : 0);
            a.actorplay.stealflags[base] = go;
            CpuMgrTally.steals += go;
        }
    } else {
        BATTING_TakeOrders(0);
    }
}

void CPUMGR_PlayBooked(uint8_t code) {
    GameStatus &s = st();
    if (code < EVT_SINGLE || code > EVT_HOMERUN) return;
    uint8_t &h = s.hitsallowed[fieldside()];
    // Stops at 255: wrapping to 0 would make hookinputs treat a heavily hit pitcher as a new one.
    if (h < 255) ++h;
    if (s.halfhits < 255) ++s.halfhits;
}

void CPUMGR_NewPitcher(int32_t side) { st().hitsallowed[side & 1] = 0; }
