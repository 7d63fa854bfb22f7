// The park's fixed geometry as the ball meets it: the outfield wall as a
// closed line of segments with top heights, built from the stadium's wall
// polygons; the stadium's collision quads; the pitcher's mound; and the
// outfielders' positions measured against the wall.
#pragma once
#include <cstdint>

struct StadiumDescriptor;

struct WallPoint {
    int16_t x, z, top, spare;
};
struct WallSegment {
    WallPoint a, b;
};
constexpr int32_t WALL_MAXPOINTS = 512;
struct WallLine {
    int32_t count;
    WallSegment segments[WALL_MAXPOINTS];
};
extern WallLine Wall;

void WALL_Clear();
void WALL_BuildPolygon(const StadiumDescriptor *work, int32_t count);
// a -> b in whole field units: 0 no crossing, 1 through the face, 2 over the top.
int32_t WALL_BallCollide(const int32_t a[3], const int32_t b[3], int32_t *hit, int32_t *normal);
int32_t WALL_SegmentCross(const int32_t s1[4], const int32_t s2[4]);
int32_t BALL_SweepCollide(const int32_t a[3], const int32_t b[3], int32_t *hit, int32_t *normal);
int32_t BALL_WallBetween(const int32_t a[3], const int32_t b[3]);
// 1 when a -> b crosses the wall line (motions with ground travel stop short of it).
int32_t WALL_SegmentCrosses(const int32_t a[3], const int32_t b[3]);
int32_t WALL_DistanceAt(int32_t angle);

int32_t FIELD_MoundHeight(int32_t x, int32_t z);
int32_t FIELD_MoundNormal(int32_t x, int32_t z, int32_t normal[3]);

// Outfield alignment points: 16 ids (1..16), left, centre and right fielder (x, z).
extern int32_t WallAlignments[17][3][2];
void FIELD_BuildWallTable();
