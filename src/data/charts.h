// Line-up charts and starting rotations: each team's two stored charts
// (without and with the designated hitter) and its rotation of up to five
// starters, kept in the persistent area; the working chart of each side of a
// ball game; the computer's chart variation; the All-Star squads' charts.
#pragma once
#include <cstdint>

#include "data/nvram.h"

// A side's working chart, laid out like a line-up file record.
struct ExpandedChart {
    int16_t ids[10];
    int16_t codes[10];
    uint16_t rotation[5];
    int16_t rotationcount;
    int16_t rotationindex;
};
static_assert(sizeof(ExpandedChart) == LINEUP_RECORD);
extern ExpandedChart ExpandedCharts[2];

// Teams outside 0..34 have no charts: reads give zeros, writes do nothing.
// An empty entry reads as -1; a written id that names no player (-1 or any
// other) is stored as an empty entry.
void ROSTER_GetChartIds(int32_t team, int32_t *ids, int32_t withdh);
void ROSTER_GetChartCodes(int32_t team, uint8_t *codes, int32_t withdh);
void ROSTER_SetChart(int32_t team, const int32_t *ids, const uint8_t *codes, int32_t withdh);
void ROSTER_SetChartIds(const int16_t *ids, int32_t team, int32_t withdh);

void ROSTER_ExpandChart(int32_t side, int32_t team, int32_t withdh);
void ROSTER_ChartBattingOrder(int32_t side, int32_t *ids);
void ROSTER_ChartPositions(int32_t side, uint8_t *positions);

// The rotation holds at most five; a larger count is held as five. An id
// that names no player is held as an empty entry (ROTATION_EMPTY).
void ROSTER_GetRotation(int32_t team, int32_t *ids, int32_t *count);
void ROSTER_SetRotation(int32_t team, const int32_t *ids, int32_t count);
void ROSTER_SetRotationFive(const int32_t *ids, int32_t team);
int32_t ROSTER_InRotation(int32_t team, int32_t id);
int32_t ROSTER_SlotInRotation(int32_t team, int32_t slot);
// The first pitcher on the team outside the rotation; -1 when there is none
// (no id stands for "none": 0 is a player of some team).
int32_t ROSTER_PickRotationPitcher(int32_t team);
// Replaces rotation entries whose pitcher left the team, and empty ones, by
// the first free pitcher; an entry for which none is free becomes empty, so
// a rotation never names a pitcher off the team.
void ROSTER_ValidateRotation(int32_t team);
// The pitcher at the rotation's current index; -1 when the index holds none
// (the callers then take the best available pitcher).
int32_t ROSTER_StartingPitcher(int32_t team);
void ROSTER_AdvanceRotation(int32_t team);

void ROSTER_VaryCpuChart(int32_t side, int32_t team);
// Gives each place of the side's working chart that names nobody of the team
// (an empty entry, a player who left, or one named a second time) a player
// of the team by the chart rules: the pitcher's place the rotation's starter,
// else the best-rated pitcher; a fielder's place the best-rated hitter of
// that position, else of the same part of the field, else any hitter. A
// place stays empty only when nobody is left.
void ROSTER_FillChart(int32_t side, int32_t team);

void ROSTER_SetAllStarRoster(const int32_t *ids, int32_t team);
void ROSTER_SetAllStarCharts(const int32_t *ids, int32_t team);
void ROSTER_SetAllStarRotation(const int32_t *ids, int32_t team);
