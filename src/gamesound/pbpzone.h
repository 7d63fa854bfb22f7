// Where a batted ball is: the field zone the situational remarks share.
// Angles are 1024 a turn, 0 on the centre line and +-128 on the foul lines;
// distances are field units (1/16 ft) from home plate.
#pragma once
#include <cstdint>

constexpr int32_t PBP_ZONENEAR = 256;   // near the plate, or nowhere in particular
constexpr int32_t PBP_ZONEFENCE = 10;   // fair and at the fence

// 1 when a wall stands between the two points (whole field units).
using PbpWallTest = int32_t (*)(const int32_t a[3], const int32_t b[3]);
// The zone of (x, z) for a batted ball of the given kind (kind 4 near the
// plate is zone 9).
int32_t PBP_BallZoneOf(int32_t x, int32_t z, int32_t kind, PbpWallTest wall);
// recall non-zero: the zone last classified; else classifies with the
// park's walls and the play's batted-ball kind and keeps the answer.
int32_t PBP_ClassifyBallZone(int32_t x, int32_t z, int32_t recall);
