// The simulated game: set-up of both sides, the game and half-inning loops,
// pitcher fatigue and rest, pitching changes and the pitchers' decisions.
#include "league/sim.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "cmn/random.h"
#include "data/charts.h"
#include "data/nvram.h"
#include "data/roster.h"
#include "league/schedule.h"
#include "league/simstats.h"
#include "league/simtuning.h"

SimServices SimHooks;
SimGameValues SimValues;
const SimTuning *SimTune = &SimTunedValues;

namespace {

void (*Progress)(int32_t) = nullptr;

constexpr int32_t HARBOR_TEAMS = 14;
// Marks a game without a decision; SIM_ResetGame sets it, and a tied or cut-short game keeps it.
constexpr uint8_t NO_PITCHER = 0xFF;

SimState &g() { return SimArea; }

bool goodslot(int32_t slot) { return slot >= 0 && slot < GAME_ROSTER; }
bool ispitcher(int32_t side, int32_t slot) {
    return goodslot(slot) && PLAYERDB_CardField(&g().cards[side][slot], 9) == 1;
}

void progress(int32_t code) {
    if (Progress) Progress(code);
}

// Actors refer to their cards by byte offset from the start of SimState instead of by pointer.
uint32_t cardoffset(int32_t side, int32_t slot) {
    return uint32_t(offsetof(SimState, cards) + (size_t(side) * GAME_ROSTER + size_t(slot)) * sizeof(PlayerCard));
}

// Has to run again after roster slots are handed to actors, or they keep pointing at the card of
// the player before. The remainder keeps the slot within its own side's row.
void bindcards() {
    for (FieldActor &a : g().actors) a.card = cardoffset(ACTOR_Side(&a), ACTOR_RosterSlot(&a) % GAME_ROSTER);
}

// The pitcher test must come before the map is read: the map holds 0 for hitters too, and a hitter
// would otherwise get the first pitcher's card.
PitchingCard *pitchingcard(int32_t side, int32_t slot) {
    if (!ispitcher(side, slot)) return nullptr;
    uint8_t p = g().pitchermap[side][slot];
    return p < GAME_PITCHERS ? &g().pitchingcards[side][p] : nullptr;
}

// A pitching statistic for a roster slot, whoever stands in the field now.
void addpitching(int32_t side, int32_t slot, int32_t index) {
    if (!ispitcher(side, slot)) return;
    uint8_t p = g().pitchermap[side][slot];
    if (p < GAME_PITCHERS) STATS_SimAddPitching(nullptr, &g().pitching[side][p], index);
}

// Answers 0 for every team not named here, including 32, where dhrule below separates teams of
// neither league with -1.
int32_t leagueof(int32_t team) { return (team >= HARBOR_TEAMS && team < SEASON_LEAGUETEAMS) || team == 31; }

// Teams 0..13, 30 and 32 play with the designated hitter; 14..29 and 31
// without; -1 for a team of neither league.
int32_t dhrule(int32_t team) {
    if ((team >= 0 && team < HARBOR_TEAMS) || team == 30 || team == 32) return 1;
    if ((team >= HARBOR_TEAMS && team < SEASON_LEAGUETEAMS) || team == 31) return 0;
    return -1;
}

// The first roster slot of the side that holds this player, or -1 for a negative id or a player
// not on the team.
int32_t slotofid(int32_t side, int32_t id) {
    if (id < 0) return -1;
    int32_t team = g().teams[side];
    for (int32_t slot = 0; slot < g().playercount[side]; ++slot)
        if (ROSTER_PlayerAt(team, slot) == id) return slot;
    return -1;
}

// A batting order that names a field slot twice or past the ten falls
// back to the slots in turn (without the pitcher when a designated hitter
// bats), so every batter comes up.
void setorder(int32_t side, const uint8_t *positions) {
    uint8_t *order = g().battingorder[side];
    bool used[GAME_FIELDSLOTS] = {}, good = true;
    for (int32_t b = 0; b < 9 && good; ++b) {
        good = positions[b] < GAME_FIELDSLOTS && !used[positions[b]];
        if (good) used[positions[b]] = true;
    }
    if (good) {
        for (int32_t b = 0; b < 9; ++b) order[b] = positions[b];
        // The tenth entry stands outside the nine batters and is not tested for repeats; a value
        // out of range becomes 1.
        order[9] = positions[9] < GAME_FIELDSLOTS ? positions[9] : 1;
        return;
    }
    bool dh = GameSetupBlock.dhflag != 0;
    for (int32_t b = 0, s = 0; b < 9; ++b, ++s) {
        // Leaves one field slot out of the nine. With the designated hitter the order becomes 0,
        // 2, 3 up to 9 and the tenth entry is 1; without him it is 0 to 8 and the tenth is 9.
        if (s == (dh ? 1 : 9)) ++s;
        order[b] = uint8_t(s);
    }
    order[9] = uint8_t(dh ? 1 : 9);
}

}  // namespace

void SIM_SetProgress(void (*callback)(int32_t)) { Progress = callback; }

// The callback lives outside SimState, so after a load it has to be registered again with
// SIM_SetProgress.
void SIM_AfterLoad() { Progress = nullptr; }

// The side is masked and the field slot clamped, so any arguments give an actor inside the array
// and callers need no null test.
FieldActor *SIM_SideActor(int32_t side, int32_t fieldslot) {
    return &g().actors[(side & 1) * GAME_FIELDSLOTS + std::clamp(fieldslot, 0, GAME_FIELDSLOTS - 1)];
}

// ---- set-up ----

void SIM_StartingLineups(int32_t teama, int32_t teamb) {
    // The home team's league sets the rule for both charts; a home team of neither league leaves
    // the flag and the charts as they were.
    int32_t dh = dhrule(teama);
    if (dh < 0) return;
    GameSetupBlock.dhflag = uint8_t(dh);
    ROSTER_ExpandChart(0, teama, dh);
    ROSTER_ExpandChart(1, teamb, dh);
}

void SIM_StartGame(const GameStartArgs *args) {
    memset(&SimArea, 0, sizeof SimArea);
    int32_t mode = args->dhrule;
    if (args->teama == 32) mode = 1;
    int32_t league = args->dhleague < 0 ? leagueof(args->teama) : args->dhleague;
    // Rule 0 means no designated hitter, 1 means always, and any other value asks the league: with
    // rule 2 and no league given, home team 5 plays with him and team 20 without. The flag must
    // stand before SIM_SetUpGame, whose batting orders read it. Outside season and All-Star games
    // SIM_StartingLineups may set it anew.
    GameSetupBlock.dhflag = uint8_t(mode == 0 ? 0 : mode == 1 ? 1 : league == 0);
    // Stored as a code: 9 innings become 4 and 1 becomes 0, which SIM_ResetGame turns back with 2
    // * code + 1. A count outside 1..9 leaves the earlier option in force.
    if (args->innings >= 1 && args->innings <= 9) GameSetupBlock.inningsoption = uint8_t((args->innings - 1) / 2);
    SIM_SetUpGame(args->teama, args->teamb);
    SimArea.setupbyte = 0xFF;
    SimArea.paflags[0] = SimArea.paflags[1] = 0;
    SimArea.weekday = uint8_t(GameSetupBlock.gametype == GAMETYPE_SEASON ? SCHEDULE_Weekday() : 7);
}

// The order of steps matters. The team numbers must be stored before the rosters load, the cards
// must be loaded before the pitchers rest, and the rest must be done before SIM_SetLineups, which
// may choose a pitcher by his energy.
void SIM_SetUpGame(int32_t teama, int32_t teamb) {
    SimState &s = g();
    s.gameday = uint16_t(SCHEDULE_GameDay());
    // At least one day, so each pitcher with a card recovers once before the game, and at most 255
    // to fit the byte.
    s.restdays[0] = uint8_t(std::clamp(SCHEDULE_DaysSinceLastGame(teama), 1, 255));
    s.restdays[1] = uint8_t(std::clamp(SCHEDULE_DaysSinceLastGame(teamb), 1, 255));
    s.teams[0] = uint8_t(teama);
    s.teams[1] = uint8_t(teamb);
    uint8_t type = GameSetupBlock.gametype;
    if (type != GAMETYPE_SEASON && type != GAMETYPE_ALLSTAR) {
        if (SeasonHooks.startinglineups) SeasonHooks.startinglineups(teama, teamb);
        else SIM_StartingLineups(teama, teamb);
    }
    SIM_InitActors();
    SIM_LoadRosters();
    SIM_RestPitchers(0);
    SIM_RestPitchers(1);
    ROSTER_ValidateRotation(teama);
    ROSTER_ValidateRotation(teamb);
    SIM_SetLineups();
}

void SIM_InitActors() {
    for (int32_t k = 0; k < GAME_SIDES * GAME_FIELDSLOTS; ++k) {
        FieldActor &a = g().actors[k];
        a.status = 0;
        // Each actor starts with the roster slot of the same number as his field slot.
        // SIM_SetLineups replaces it where it finds a player and otherwise leaves it.
        ACTOR_SetSideSlot(&a, k / GAME_FIELDSLOTS, k % GAME_FIELDSLOTS);
        a.position = uint8_t(k % GAME_FIELDSLOTS);
        a.onbase = 0;
    }
}

void SIM_LoadRosters() {
    // Cleared here because SIM_LoadSide passes over empty slots without touching their statistics.
    memset(g().batting, 0, sizeof g().batting);
    memset(g().pitching, 0, sizeof g().pitching);
    SIM_LoadSide(0, g().teams[0]);
    SIM_LoadSide(1, g().teams[1]);
    bindcards();
}

void SIM_LoadSide(int32_t side, int32_t team) {
    if (side != 0 && side != 1) return;
    SimState &s = g();
    // Every slot up to the last player: the game's slots are the roster's,
    // and a hole among them stays an empty slot that nobody plays.
    int32_t count = std::clamp(ROSTER_SlotSpan(team), 0, GAME_ROSTER);
    s.playercount[side] = uint8_t(count);
    bool playoff = GameSetupBlock.gametype == GAMETYPE_PLAYOFF;
    // Mode 1 reads the splits with 0 and other modes with 1. A playoff game ignores this value and
    // fills two records, one with each.
    int32_t lastseason = GameSetupBlock.mode == 1 ? 0 : 1;
    int32_t pitchers = 0;
    for (int32_t slot = 0; slot < GAME_ROSTER; ++slot) {
        PlayerCard &card = s.cards[side][slot];
        GameBattingSlot &bat = s.batting[side][slot];
        s.pitchermap[side][slot] = 0;   // a saved map holds a pitcher slot for every entry
        if (slot >= count || ROSTER_PlayerAt(team, slot) == NVRAM_EMPTY) {
            memset(s.names[side][slot], 0, sizeof s.names[side][slot]);
            s.photoids[side][slot] = 0;
            card = PlayerCard{};
            continue;
        }
        ROSTER_PlayerName(team, slot, s.names[side][slot], sizeof s.names[side][slot]);
        s.photoids[side][slot] = uint16_t(ROSTER_PhotoId(team, slot));
        ROSTER_DescribePlayer(team, slot, &card);
        SCHEDULE_LoadCardStatus(team, slot, &card);
        if (playoff) {
            ROSTER_BattingSplits(team, slot, &bat.record[GAMEREC_SEASON], 1);
            ROSTER_BattingSplits(team, slot, &bat.record[GAMEREC_PLAYOFF], 0);
        } else {
            ROSTER_BattingSplits(team, slot, &bat.record[GAMEREC_SEASON], lastseason);
        }
        // Pitchers are numbered in roster order as they are met: those at slots 3, 8 and 12 get
        // entries 0, 1 and 2. The card must be described first, since its field 9 tells who is a
        // pitcher.
        if (PLAYERDB_CardField(&card, 9) == 1 && pitchers < GAME_PITCHERS) {
            int32_t p = pitchers++;
            s.pitchermap[side][slot] = uint8_t(p);
            GamePitchingSlot &pit = s.pitching[side][p];
            if (playoff) {
                ROSTER_PitchingSplits(team, slot, &pit.record[GAMEREC_SEASON], 1);
                ROSTER_PitchingSplits(team, slot, &pit.record[GAMEREC_PLAYOFF], 0);
            } else {
                ROSTER_PitchingSplits(team, slot, &pit.record[GAMEREC_SEASON], lastseason);
            }
            ROSTER_PitchingCard(team, slot, &s.pitchingcards[side][p]);
            SCHEDULE_LoadPitcherCondition(team, slot, &s.pitchingcards[side][p]);
        }
        STATS_SimClearAppearance(side, slot);
    }
}

// Gives back energy one day at a time, up to 64 a day, towards a ceiling scaled from card field 53
// (99 gives 255, 50 gives 128). The last steps are shorter: with a ceiling of 255 an empty pitcher
// goes 64, 128, 192, 254, 255 and is full after five days. Energy above the ceiling is brought
// down to it.
void SIM_RestPitchers(int32_t side) {
    if (side != 0 && side != 1) return;
    for (int32_t day = 0; day < g().restdays[side]; ++day) {
        for (int32_t slot = 0; slot < g().playercount[side]; ++slot) {
            PitchingCard *p = pitchingcard(side, slot);
            if (!p) continue;
            int32_t most = int32_t(PLAYERDB_PitchCardField(p, 53)) * 255 / 99, e = p->energy;
            if (e < most - 64) e += 64;
            else if (e < most - 1) e = most - 1;
            else e = most;
            p->energy = uint8_t(std::clamp(e, 0, 255));
            p->role &= ~1u;
        }
    }
}

void SIM_SetLineups() {
    SimState &s = g();
    for (int32_t side = 0; side < GAME_SIDES; ++side) {
        // A chart entry that names nobody of the team (an empty or refused
        // line-up file, a player traded away) is never played: the chart
        // rules give the place a player first.
        ROSTER_FillChart(side, s.teams[side]);
        int32_t ids[GAME_FIELDSLOTS];
        ROSTER_ChartBattingOrder(side, ids);
        for (int32_t k = 0; k < GAME_FIELDSLOTS; ++k) {
            // Field slot 1 is the pitcher: the rotation's starter comes first, and the chart's own
            // entry is tried if he is not on the roster.
            int32_t slot = slotofid(side, k == 1 ? ROSTER_StartingPitcher(s.teams[side]) : ids[k]);
            if (k == 1 && slot < 0) slot = slotofid(side, ids[k]);
            if (slot >= 0) ACTOR_SetSideSlot(SIM_SideActor(side, k), side, slot);
        }
        // A pitcher's place taken by someone without a pitching card goes to
        // the most rested pitcher, so the pitching records have an owner.
        FieldActor *pitcher = SIM_SideActor(side, 1);
        if (!pitchingcard(side, ACTOR_RosterSlot(pitcher))) {
            // Starting at -1 lets a pitcher with no energy left be chosen; between equals the
            // lower roster slot wins.
            int32_t best = -1, energy = -1;
            for (int32_t slot = 0; slot < s.playercount[side]; ++slot) {
                const PitchingCard *p = pitchingcard(side, slot);
                if (p && p->energy > energy) {
                    energy = p->energy;
                    best = slot;
                }
            }
            if (best >= 0) ACTOR_SetSideSlot(pitcher, side, best);
        }
        uint8_t positions[GAME_FIELDSLOTS];
        ROSTER_ChartPositions(side, positions);
        setorder(side, positions);
    }
    // The roster slots have changed since SIM_LoadRosters bound the cards.
    bindcards();
}

// ---- the game ----

void SIM_ResetGame() {
    SimState &s = g();
    memset(s.totals, 0, sizeof s.totals);
    memset(s.orderindex, 0, sizeof s.orderindex);
    memset(s.inningruns, 0, sizeof s.inningruns);
    memset(s.unearned, 0, sizeof s.unearned);
    s.runs[0] = s.runs[1] = 0;
    s.inning = 1;
    s.innings = uint8_t(2 * std::min<int32_t>(GameSetupBlock.inningsoption, 4) + 1);
    s.battingside = 1;
    s.outs = 0;
    s.status = 0;
    s.winningpitcher = s.losingpitcher = NO_PITCHER;
}

// Records the situation a pitcher enters, judged by the innings still to come after this one. In a
// nine-inning game, entering in the 6th gives 2; in the 8th, a lead of 3 gives 0 and a lead of 6
// gives -1. SIM_PlayGame reads the code when it settles the decisions, so it must be taken at the
// moment of entry.
void SIM_SaveSituation(int32_t side) {
    const SimState &s = g();
    int32_t d = std::max(0, int32_t(s.innings) - int32_t(s.inning));
    int32_t lead = s.runs[side & 1] - s.runs[(side & 1) ^ 1];
    SimValues.savecode[side & 1] = d >= 3 ? 2 : lead <= 5 ? 0 : -1;
}

FieldActor *SIM_BatterAt(int32_t side, int32_t k) {
    const SimState &s = g();
    uint8_t entry = s.battingorder[side & 1][(s.orderindex[side & 1] + k) % 9];
    // With a designated hitter the pitcher's place in the order is taken by field slot 9.
    if (GameSetupBlock.dhflag && entry == 1) entry = 9;
    return SIM_SideActor(side, entry);
}

void SIM_SetBatters() {
    int32_t side = g().battingside & 1;
    g().batter = SIM_ActorOffset(SIM_BatterAt(side, 0));
    g().ondeck = SIM_ActorOffset(SIM_BatterAt(side, 1));
}

// Each side keeps its own index through the game, so a team resumes with the batter after its last
// one.
void SIM_NextInOrder() {
    uint8_t &index = g().orderindex[g().battingside & 1];
    index = uint8_t((index + 1) % 9);
}

void SIM_PlayHalfInning() {
    SimState &s = g();
    int32_t bside = s.battingside & 1, fside = bside ^ 1;
    s.battingbase = SIM_ActorOffset(SIM_SideActor(bside, 0));
    s.fieldingbase = SIM_ActorOffset(SIM_SideActor(fside, 0));
    for (int32_t k = 0; k < 5; ++k) SIM_SetBaseSlot(k, nullptr);
    FieldActor *pitcher = SIM_SideActor(fside, 1);
    s.pitcher = SIM_ActorOffset(pitcher);
    for (int32_t k = 0; k < 9; ++k) STATS_SimCountAppearance(SIM_SideActor(fside, k));
    s.outs = 0;
    while (s.outs < 3) {
        // The home side stops batting the moment it leads in the last
        // scheduled inning or later.
        if (bside == 0 && s.inning >= s.innings && s.runs[0] > s.runs[1]) break;
        SIM_SetBatters();
        FieldActor *batter = SIM_Actor(s.batter);
        // Keeps bits 0, 6 and 7, clears the rest and sets bit 1.
        batter->onbase = uint8_t((batter->onbase & 0xC1) | 0x02);
        SIM_SetBaseSlot(0, batter);
        STATS_SimEvalSplits();
        STATS_SimAddBatting(batter, nullptr, 1);
        STATS_SimAddPitching(pitcher, nullptr, 1);
        STATS_SimCountAppearance(batter);
        s.paflags[0] = s.paflags[1] = 0;
        // The pitcher's actor stays the same through a change and his roster slot is what differs,
        // so the slot is noted now and compared after the plate appearance.
        int32_t before = ACTOR_RosterSlot(pitcher);
        // Remembers who faced this batter, so that SIM_LeadTaken can charge that pitcher even if a
        // reliever is in when the run scores.
        SimValues.reachedoff[batter - s.actors] = int8_t(before);
        if (PitchingCard *card = pitchingcard(fside, before))
            card->energy = uint8_t(std::max(0, int32_t(card->energy) - SimValues.fatigue[fside]));
        (SimHooks.plateappearance ? SimHooks.plateappearance : SIM_PlateAppearance)();
        // The numbers are dropped, but drawing them moves the generator on, so later results
        // depend on these nine calls.
        for (int32_t k = 0; k < 9; ++k) getrandom();
        if (SimHooks.managermoves) SimHooks.managermoves();
        if (SimHooks.managermovesall) SimHooks.managermovesall();
        int32_t now = ACTOR_RosterSlot(pitcher);
        // A new pitcher is credited with an appearance and gets his save situation from the score
        // as it stands now.
        if (now != before) {
            addpitching(fside, now, 0);
            SIM_SaveSituation(fside);
            s.currentpitcher[fside] = int8_t(now);
        }
        SIM_NextInOrder();
    }
}

// Keeps the pitchers of record up to date as the lead changes. The runner's side gets its present
// pitcher; the other side is charged with the one who faced the runner. If slot 4 put him on and
// slot 9 is pitching when he scores, slot 4 is charged.
void SIM_LeadTaken(const FieldActor *runner) {
    SimState &s = g();
    int32_t side = ACTOR_Side(runner), index = int32_t(runner - s.actors);
    SimValues.ofrecord[side] = s.currentpitcher[side];
    if (index >= 0 && index < GAME_SIDES * GAME_FIELDSLOTS) SimValues.charged[side ^ 1] = SimValues.reachedoff[index];
}

namespace {
// The winning side's pitcher of record, unless he is a starter short of the
// innings a starter's win needs (fewer in a shorter game): then the
// reliever who got the most outs.
int32_t winner(int32_t side) {
    SimState &s = g();
    int32_t record = SimValues.ofrecord[side], starter = s.startpitcher[side];
    // Shorter games scale the requirement and round down: with a tuning value of 5, a seven-inning
    // game asks for 35 / 9 = 3 innings, which is 9 outs.
    int32_t innings = s.innings >= 9 ? SimTune->starterwininnings : s.innings * SimTune->starterwininnings / 9;
    if (record != starter || STATS_SimGameStat(side, starter, GAMEREC_GAME, 48, 9) >= 3 * innings) return record;
    // The starter stays the answer if nobody relieved him. A reliever without an out can still be
    // chosen, and equal outs go to the lower roster slot.
    int32_t best = record, most = -1;
    for (int32_t slot = 0; slot < s.playercount[side]; ++slot) {
        bool pitched = STATS_SimGameStat(side, slot, GAMEREC_GAME, 0, SPLIT_AGAINSTTOTAL) > 0;
        if (slot == starter || !ispitcher(side, slot) || !pitched) continue;
        int32_t outs = STATS_SimGameStat(side, slot, GAMEREC_GAME, 48, 9);
        if (outs > most) most = outs, best = slot;
    }
    return best;
}
}  // namespace

void SIM_PlayGame() {
    SimState &s = g();
    SIM_ResetGame();
    for (int32_t side = 0; side < GAME_SIDES; ++side) {
        // Energy lost for each batter faced; one remainder in six gives the side's pitchers the
        // lighter rate.
        SimValues.fatigue[side] = 4;
        if (getrandom() % 6 == 1) SimValues.fatigue[side] = 3;
    }
    s.runstate = 1;
    s.pitcher = SIM_ActorOffset(SIM_SideActor(0, 1));
    STATS_SimEvalSplits();
    for (int32_t side = 0; side < GAME_SIDES; ++side) {
        int32_t slot = ACTOR_RosterSlot(SIM_SideActor(side, 1));
        addpitching(side, slot, 0);
        if (side == 1) STATS_SimEvalStarterSplit(1);
        addpitching(side, slot, 45);
        SIM_SaveSituation(side);
        s.startpitcher[side] = uint8_t(slot);
        s.currentpitcher[side] = int8_t(slot);
        SimValues.ofrecord[side] = SimValues.charged[side] = slot;
    }
    // Before anyone has batted, each actor is tied to the opposing starter, so a charge finds a
    // pitcher from the start.
    for (int32_t k = 0; k < GAME_SIDES * GAME_FIELDSLOTS; ++k)
        SimValues.reachedoff[k] = int8_t(s.startpitcher[(k / GAME_FIELDSLOTS) ^ 1]);
    // A tie keeps the game going past the scheduled innings until SIM_LASTINNING ends it, which
    // can leave the score level.
    while (s.inning <= s.innings || s.runs[0] == s.runs[1]) {
        s.battingside = 1;
        SIM_PlayHalfInning();
        progress(SIMPROGRESS_HALFINNING);
        // The home half is skipped when the home side already leads after the top of the last
        // inning or a later one.
        if (!(s.inning >= s.innings && s.runs[0] > s.runs[1])) {
            s.battingside = 0;
            SIM_PlayHalfInning();
            progress(SIMPROGRESS_HALFINNING);
        }
        // Leaves without decisions; the status stays set for SIM_PlayDay to find.
        if (s.status == SIM_CUTSHORT) {
            s.runstate = 0;
            return;
        }
        if (s.inning >= SIM_LASTINNING) {
            // Counted up before leaving so that both ways out of the loop stand one past the
            // inning played; the decrement after the decisions then gives 9 for a nine-inning
            // game.
            ++s.inning;
            break;
        }
        ++s.inning;
    }
    // Decisions.
    for (int32_t side = 0; side < GAME_SIDES; ++side) {
        // The rest is for a starter still pitching at the end: statistic 46, and 47 too if the
        // other side did not score.
        if (s.currentpitcher[side] != int8_t(s.startpitcher[side])) continue;
        addpitching(side, s.startpitcher[side], 46);
        if (s.runs[side ^ 1] == 0) addpitching(side, s.startpitcher[side], 47);
    }
    if (s.runs[0] != s.runs[1]) {
        int32_t win = s.runs[1] > s.runs[0] ? 1 : 0, lose = win ^ 1, last = s.battingside & 1;
        if (win == last) STATS_SimEvalStarterSplit(win);
        int32_t record = winner(win);
        addpitching(win, record, 41);
        s.winningpitcher = uint8_t(record);
        STATS_SimEvalStarterSplit(lose);
        int32_t closer = s.currentpitcher[win];
        if (closer != record && goodslot(closer)) {
            int32_t code = SimValues.savecode[win];
            int32_t outs = STATS_SimGameStat(win, closer, GAMEREC_GAME, 48, 9);
            // Considered when the last pitcher is not the winner. One who entered with three or
            // more innings to come (code 2) needs 9 outs for statistic 43 and gets 44 with fewer;
            // code -1 earns neither.
            if (code == 0 || code == 1 || (code == 2 && outs >= 9)) addpitching(win, closer, 43);
            else if (code == 2) addpitching(win, closer, 44);
        }
        if (lose == last) STATS_SimEvalStarterSplit(lose);
        record = SimValues.charged[lose];
        addpitching(lose, record, 42);
        s.losingpitcher = uint8_t(record);
        STATS_SimEvalStarterSplit(last ^ 1);
        int32_t current = s.currentpitcher[lose];
        if (goodslot(current) && (SimValues.savecode[lose] == 0 || SimValues.savecode[lose] == 1))
            addpitching(lose, current, 44);
    }
    --s.inning;
    s.runstate = 0;
    progress(SIMPROGRESS_OVER);
}

// Plays today's remaining games and then advances the day. The answer is 3 if the season is
// already over, -1 if a game was cut short, and otherwise that of SCHEDULE_AdvanceDay.
int32_t SIM_PlayDay(int32_t *clinched) {
    SeasonState *season = SEASON_State();
    if (SEASON_Get(season->state, SEASONSTATE_OVER)) return 3;
    int32_t day = season->today;
    for (int32_t slot = 0; slot < SEASON_SLOTS; ++slot) {
        const ScheduledGame *game = SEASON_Game(season, day, slot);
        // Games already marked played are passed over, so a day broken off part way goes on with
        // those left.
        if (!game || GAME_IsEmpty(*game) || (*game & GAME_PLAYED)) continue;
        memset(&SimArea, 0, sizeof SimArea);
        SCHEDULE_SetUpGame(day, slot, 1);
        // Set after the set-up, because a set-up through SIM_StartGame clears the whole area.
        SimArea.simulating = 1;
        progress(SIMPROGRESS_START);
        SIM_PlayGame();
        // Returns before a result is posted or the day advances.
        if (SimArea.status == SIM_CUTSHORT) {
            NVRAM_StoreSetup();
            SimArea.simulating = 0;
            return -1;
        }
        SCHEDULE_SetCpuOnly(day, slot, 1);
        int32_t answer = SCHEDULE_PostSimResult();
        // Answers from 3 up become bits, 3 giving bit 0 and 4 giving bit 1. They add up over the
        // day's games, so the caller must clear the word first; null is accepted.
        if (clinched && answer >= 3) *clinched |= 1 << (answer - 3);
        SimArea.simulating = 0;
        progress(SIMPROGRESS_OVER);
    }
    return SCHEDULE_AdvanceDay();
}
