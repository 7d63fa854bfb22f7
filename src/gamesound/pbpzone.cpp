/*
 * Sorts a ball's ground position into a numbered zone by its distance and angle from the origin
 * and by wall tests, and keeps the latest result for recall.
 */
#include "gamesound/pbpzone.h"

#include "ballgame/gamestate.h"
#include "ballgame/walls.h"
#include "cmn/fixmath.h"

namespace {
int32_t LastZone = PBP_ZONENEAR;

int32_t near(int32_t a, int32_t b, int32_t within) { return a - b < within && b - a < within; }
}  // namespace

int32_t PBP_BallZoneOf(int32_t x, int32_t z, int32_t kind, PbpWallTest wall) {
    int32_t d = length2d(x, z);
    if (d < 448) return kind == 4 ? 9 : PBP_ZONENEAR;
    // Angles count 1024 to a full turn; the wrap brings them into -511..512, so off measures the
    // turn away from angle 0 to either side.
    int32_t angle = diratan2(z, -x) - 128;
    while (angle > 512) angle -= 1024;
    while (angle <= -512) angle += 1024;
    int32_t off = angle < 0 ? -angle : angle;
    const int32_t home[3] = {0, 0, 0}, ball[3] = {x, 0, z};
    if (off > 144) {
        if (wall && wall(home, ball)) return -4;
        if (off > 256) return -3;
        return angle > 0 ? -2 : -1;
    }
    // Shifted 160 on both axes, about 226 units in all, so a ball still short of the wall can
    // already count as PBP_ZONEFENCE.
    const int32_t inside[3] = {x - 160, 0, z + 160};
    if (wall && wall(home, inside)) return PBP_ZONEFENCE;
    if (d < 960) return off < 64 ? 8 : PBP_ZONENEAR;
    if (d < 2240) {
        if (near(angle, 64, 16)) return 6;
        if (near(angle, -128, 16)) return 3;
        if (near(angle, 128, 16)) return 5;
        return PBP_ZONENEAR;
    }
    if (off > 112) return 7;
    if (off < 32) return 0;
    return angle > 0 ? 2 : 1;
}

int32_t PBP_ClassifyBallZone(int32_t x, int32_t z, int32_t recall) {
    if (recall) return LastZone;
    LastZone = PBP_BallZoneOf(x, z, GameArea.status.battedkind, BALL_WallBetween);
    return LastZone;
}
