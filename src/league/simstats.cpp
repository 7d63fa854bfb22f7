/*
 * Applies the shared game statistics rules to the simulator's state in SimArea. SimStats ties that
 * state, the SimSplits table and the simsituation callback together, and the STATS_Sim functions
 * hand it to their STATS_World counterparts, which do the work. For a split condition,
 * simsituation first copies the present matchup, runners and strikes into a StatsSituation.
 */
#include "league/simstats.h"

#include "data/nvram.h"

SplitTable SimSplits;

namespace {
void simsituation(StatsSituation *out) {
    const SimState &g = SimArea;
    *out = StatsSituation{};
    // Either actor may be missing: his side then reads -1, and without a pitcher pitcherleft keeps
    // the 0 set above.
    const FieldActor *pitcher = SIM_Actor(g.pitcher), *batter = SIM_Actor(g.batter);
    out->pitcherside = int8_t(pitcher ? ACTOR_Side(pitcher) : -1);
    out->batterside = int8_t(batter ? ACTOR_Side(batter) : -1);
    // The slot indexes the side's cards, so it is held against GAME_ROSTER first.
    if (pitcher && ACTOR_RosterSlot(pitcher) < GAME_ROSTER)
        out->pitcherleft = uint8_t(PLAYERDB_CardField(&g.cards[ACTOR_Side(pitcher)][ACTOR_RosterSlot(pitcher)], 11));
    // Entry 0 of g.runners is passed over: runner[0] to runner[2] come from entries 1 to 3.
    for (int32_t b = 0; b < 3; ++b) out->runner[b] = SIM_Actor(g.runners[b + 1]) != nullptr;
    out->battingside = g.battingside;
    for (int32_t s = 0; s < GAME_SIDES; ++s) {
        out->startpitcher[s] = g.startpitcher[s];
        out->currentpitcher[s] = g.currentpitcher[s];
    }
    out->ballpark = g.ballpark;
    out->strikes = g.strikes;
    out->battinghand = g.battinghand;
    out->lighting = GameSetupBlock.lighting;
    out->allstar = GameSetupBlock.allstar;
}
}  // namespace

// Points into SimArea, so it follows the simulation without being bound again. The values are
// positional and must keep the order of StatsWorld's fields.
StatsWorld SimStats = {&SimArea.batting, &SimArea.pitching, SimArea.pitchermap, SimArea.playercount, &SimSplits,
                       GrassBallparks, simsituation};

int32_t STATS_SimSplitCondition(uint32_t code) {
    // Taken anew on every call, so the code is tested against the state as it stands now.
    StatsSituation now;
    SimStats.situation(&now);
    return STATS_WorldCondition(&SimStats, &now, code);
}
void STATS_SimEvalSplits() { STATS_WorldEvalSplits(&SimStats); }
int32_t STATS_SimSplitActive(int32_t code) { return STATS_WorldSplitActive(&SimStats, code); }
void STATS_SimEvalStarterSplit(int32_t battingside) { STATS_WorldEvalStarterSplit(&SimStats, battingside); }
void STATS_SimAddBattingSplits(BattingRecord *record, int32_t index, int32_t delta) {
    STATS_WorldAddBattingSplits(&SimStats, record, index, delta);
}
void STATS_SimAddPitchingSplits(PitchingRecord *record, int32_t index, int32_t delta) {
    STATS_WorldAddPitchingSplits(&SimStats, record, index, delta);
}
void STATS_SimAddBatting(const FieldActor *actor, GameBattingSlot *slot, int32_t index) {
    STATS_WorldAddBatting(&SimStats, actor, slot, index);
}
void STATS_SimAddPitching(const FieldActor *actor, GamePitchingSlot *slot, int32_t index) {
    STATS_WorldAddPitching(&SimStats, actor, slot, index);
}
int32_t STATS_SimCountAppearance(const FieldActor *actor) { return STATS_WorldCountAppearance(&SimStats, actor); }
void STATS_SimClearAppearance(int32_t side, int32_t slot) { STATS_WorldClearAppearance(&SimStats, side, slot); }
int32_t STATS_SimHasAppeared(int32_t side, int32_t slot) { return STATS_WorldHasAppeared(&SimStats, side, slot); }
int32_t STATS_SimGameStat(int32_t side, int32_t slot, int32_t sub, int32_t index, uint32_t row) {
    return STATS_WorldGameStat(&SimStats, side, slot, sub, index, row);
}
