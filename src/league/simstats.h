// The statistical simulator's twins of the game statistics entry points:
// the same rules on the simulator's state, tables and split table.
#pragma once
#include <cstdint>

#include "ballgame/gamestats.h"
#include "league/simstate.h"

extern StatsWorld SimStats;
extern SplitTable SimSplits;

int32_t STATS_SimSplitCondition(uint32_t code);
void STATS_SimEvalSplits();
int32_t STATS_SimSplitActive(int32_t code);
void STATS_SimEvalStarterSplit(int32_t battingside);
void STATS_SimAddBattingSplits(BattingRecord *record, int32_t index, int32_t delta);
void STATS_SimAddPitchingSplits(PitchingRecord *record, int32_t index, int32_t delta);
void STATS_SimAddBatting(const FieldActor *actor, GameBattingSlot *slot, int32_t index);
void STATS_SimAddPitching(const FieldActor *actor, GamePitchingSlot *slot, int32_t index);
int32_t STATS_SimCountAppearance(const FieldActor *actor);
void STATS_SimClearAppearance(int32_t side, int32_t slot);
int32_t STATS_SimHasAppeared(int32_t side, int32_t slot);
int32_t STATS_SimGameStat(int32_t side, int32_t slot, int32_t sub, int32_t index, uint32_t row);
