// The wall line, the sweep test of the ball, the mound and the outfield
// positions measured against the wall.
#include "ballgame/walls.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ballgame/ball.h"
#include "ballgame/gamestate.h"
#include "cmn/fixmath.h"
#include "stadium/stadium.h"

WallLine Wall;
int32_t WallAlignments[17][3][2];

namespace {

struct End {
    int32_t x, z, top;
};

// Tells on which side of the line a -> b the point c lies, as the sign of a cross product; 0 means
// on the line.
int64_t orient(int64_t ax, int64_t az, int64_t bx, int64_t bz, int64_t cx, int64_t cz) {
    int64_t v = (bx - ax) * (cz - az) - (bz - az) * (cx - ax);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}
// A box test alone, so it is right only for a point already known to lie on the line.
bool onsegment(int64_t ax, int64_t az, int64_t bx, int64_t bz, int64_t px, int64_t pz) {
    return std::min(ax, bx) <= px && px <= std::max(ax, bx) && std::min(az, bz) <= pz && pz <= std::max(az, bz);
}

// Points of the loop while it is built.
std::vector<End> Loop;

// Edges that start or end at index skip are passed over, since they meet the very point the sight
// line aims at.
bool crossesloop(const int32_t s[4], size_t skip) {
    for (size_t i = 0; i + 1 < Loop.size(); ++i) {
        if (i == skip || i + 1 == skip) continue;
        const int32_t t[4] = {Loop[i].x, Loop[i].z, Loop[i + 1].x, Loop[i + 1].z};
        if (WALL_SegmentCross(s, t)) return true;
    }
    return false;
}

// Smooths folds out of the loop: a point whose sight line from one of the four views is cut by
// another edge moves 32 units towards the midpoint of its neighbours, for up to 64 rounds a view.
void relax() {
    const int32_t views[4][2] = {{80, -80}, {0, 1440}, {-1440, 1440}, {-1440, 0}};
    size_t n = Loop.size() - 1;   // the last repeats the first
    if (n < 3) return;
    for (const auto &view : views)
        for (int32_t round = 0; round < 64; ++round) {
            bool moved = false;
            for (size_t i = 0; i < n; ++i) {
                End &p = Loop[i];
                int32_t len = length2d(p.x, p.z), px = p.x, pz = p.z;
                // The target is pulled 8 units towards the origin so that the wall at the point
                // itself does not count as a block.
                if (len > 8) {
                    px = p.x - int32_t(int64_t(p.x) * 8 / len);
                    pz = p.z - int32_t(int64_t(p.z) * 8 / len);
                }
                const int32_t s[4] = {view[0], view[1], px, pz};
                if (!crossesloop(s, i ? i : n)) continue;
                const End &a = Loop[(i + n - 1) % n], &b = Loop[(i + 1) % n];
                int32_t mx = (a.x + b.x) / 2 - p.x, mz = (a.z + b.z) / 2 - p.z, d = length2d(mx, mz);
                if (!d) {
                    p.x += 32;
                    p.z -= 32;
                } else {
                    p.x += int32_t(int64_t(mx) * 32 / d);
                    p.z += int32_t(int64_t(mz) * 32 / d);
                }
                // The loop stays closed only if the last entry follows the first.
                if (i == 0) Loop[n] = p;
                moved = true;
            }
            if (!moved) break;
        }
}

}  // namespace

void WALL_Clear() { Wall.count = 0; }

// Turns each four-cornered wall polygon into a piece with two ends, then chains the pieces by
// going to the nearest free end and crossing to that piece's other end. The walk leaves from end
// 0, and when it comes round to end 1, piece 0 becomes the closing segment. With fewer than two
// pieces the wall stays empty and nothing crosses it.
void WALL_BuildPolygon(const StadiumDescriptor *work, int32_t count) {
    WALL_Clear();
    std::vector<End> ends;   // two per piece
    for (int32_t o = 0; o < count; ++o) {
        const StadiumDescriptor &d = work[o];
        for (int32_t p = 0; p < d.polygons && ends.size() < 2 * WALL_MAXPOINTS; ++p) {
            StadiumPolygon poly = STADIUM_DescPolygon(d, p);
            if (!(poly.flags & POLY_WALL) || poly.corners != 4) continue;
            int32_t v[4][3], order[4] = {0, 1, 2, 3};
            for (int32_t k = 0; k < 4; ++k) STADIUM_DescVertex(d, poly.vertex[k], v[k]);
            // Sorts the corner indices by height: the first two are the foot of the wall, the last
            // two its upper edge.
            for (int32_t i = 1; i < 4; ++i)
                for (int32_t j = i; j > 0 && v[order[j]][1] < v[order[j - 1]][1]; --j) std::swap(order[j], order[j - 1]);
            for (int32_t e = 0; e < 2; ++e) {
                const int32_t *low = v[order[e]], *u0 = v[order[2]], *u1 = v[order[3]];
                int32_t d0 = length2d(u0[0] - low[0], u0[2] - low[2]), d1 = length2d(u1[0] - low[0], u1[2] - low[2]);
                ends.push_back({low[0], low[2], d0 <= d1 ? u0[1] : u1[1]});
            }
        }
    }
    if (ends.size() < 4) return;
    std::vector<uint8_t> used(ends.size(), 0);
    Loop.clear();
    Loop.push_back(ends[0]);
    used[0] = 1;
    for (;;) {
        const End &last = Loop.back();
        size_t best = ends.size();
        int32_t bestd = 0;
        for (size_t i = 0; i < ends.size(); ++i) {
            if (used[i]) continue;
            int32_t d = length2d(ends[i].x - last.x, ends[i].z - last.z);
            if (best == ends.size() || d < bestd) {
                best = i;
                bestd = d;
            }
        }
        if (best == ends.size()) break;
        End &l = Loop.back();
        // The two ends that meet are merged into their average, which closes gaps between pieces.
        l = {(l.x + ends[best].x) / 2, (l.z + ends[best].z) / 2, (l.top + ends[best].top) / 2};
        used[best] = 1;
        // Ends were pushed in pairs, so flipping the lowest bit gives the partner: 6 and 7 belong
        // together.
        size_t other = best ^ 1;
        if (used[other] || Loop.size() >= WALL_MAXPOINTS) break;
        Loop.push_back(ends[other]);
        used[other] = 1;
    }
    Loop.push_back(Loop.front());
    relax();
    int32_t n = int32_t(Loop.size()) - 1;
    for (int32_t i = 0; i < n && i < WALL_MAXPOINTS; ++i) {
        const End &a = Loop[size_t(i)], &b = Loop[size_t(i) + 1];
        int32_t dx = b.x - a.x, dz = b.z - a.z, len = length2d(dx, dz);
        // Lengthens the segment by up to 2 units at each end so that neighbours overlap at the
        // corners; dx 100 with dz 0 gives ex 2.
        int32_t ex = len ? int32_t(int64_t(dx) * 2 / len) : 0, ez = len ? int32_t(int64_t(dz) * 2 / len) : 0;
        WallSegment &s = Wall.segments[i];
        s.a = {int16_t(a.x - ex), int16_t(a.z - ez), int16_t(a.top), 0};
        s.b = {int16_t(b.x + ex), int16_t(b.z + ez), int16_t(b.top), 0};
    }
    Wall.count = n < WALL_MAXPOINTS ? n : WALL_MAXPOINTS;
    Loop.clear();
}

// Returns 0 for no contact, 1 for a crossing or a touch, 2 for an overlap on one line. For
// (0,0)-(4,4) against (0,4)-(4,0) the signs are 1, -1, -1, 1: each segment's ends lie on opposite
// sides of the other, so the result is 1.
int32_t WALL_SegmentCross(const int32_t s1[4], const int32_t s2[4]) {
    if (std::max(s1[0], s1[2]) < std::min(s2[0], s2[2]) || std::max(s2[0], s2[2]) < std::min(s1[0], s1[2]) ||
        std::max(s1[1], s1[3]) < std::min(s2[1], s2[3]) || std::max(s2[1], s2[3]) < std::min(s1[1], s1[3]))
        return 0;
    int64_t o1 = orient(s1[0], s1[1], s1[2], s1[3], s2[0], s2[1]);
    int64_t o2 = orient(s1[0], s1[1], s1[2], s1[3], s2[2], s2[3]);
    int64_t o3 = orient(s2[0], s2[1], s2[2], s2[3], s1[0], s1[1]);
    int64_t o4 = orient(s2[0], s2[1], s2[2], s2[3], s1[2], s1[3]);
    // Three end tests suffice: if neither end of s2 lies in s1, an overlap means s1 lies inside
    // s2, and its first end shows it.
    if (!o1 && !o2 && !o3 && !o4)
        return onsegment(s1[0], s1[1], s1[2], s1[3], s2[0], s2[1]) ||
                       onsegment(s1[0], s1[1], s1[2], s1[3], s2[2], s2[3]) ||
                       onsegment(s2[0], s2[1], s2[2], s2[3], s1[0], s1[1])
                   ? 2
                   : 0;
    return o1 != o2 && o3 != o4 ? 1 : 0;
}

// Reports the first crossed segment in table order, which need not be the nearest. hit and normal
// may be null, and both are also filled for a pass over the top.
int32_t WALL_BallCollide(const int32_t a[3], const int32_t b[3], int32_t *hit, int32_t *normal) {
    const int32_t s1[4] = {a[0], a[2], b[0], b[2]};
    for (int32_t i = 0; i < Wall.count; ++i) {
        const WallSegment &w = Wall.segments[i];
        const int32_t s2[4] = {w.a.x, w.a.z, w.b.x, w.b.z};
        if (!WALL_SegmentCross(s1, s2)) continue;
        int32_t top = std::max(w.a.top, w.b.top);
        int64_t dx = w.b.x - w.a.x, dz = w.b.z - w.a.z;
        if (hit) {
            // Crossing of the two lines, in 1/256 steps along a -> b.
            int64_t rx = b[0] - a[0], rz = b[2] - a[2];
            int64_t den = rx * dz - rz * dx;
            // For a move from z 0 to 200 at x 0, a wall from (-10, 50) to (10, 50) gives den -4000
            // and t 64, so z is 200 x 64 / 256 = 50. Parallel lines have den 0 and leave hit at a.
            int64_t t = den ? ((int64_t(w.a.x - a[0]) * dz - int64_t(w.a.z - a[2]) * dx) * 256) / den : 0;
            hit[0] = a[0] + int32_t(rx * t / 256);
            hit[1] = a[1];
            hit[2] = a[2] + int32_t(rz * t / 256);
        }
        if (normal) {
            int32_t n[3] = {0, 0, 0};
            if (dx || dz) {
                // Dividing by the larger of dx and dz keeps the slope term within 10000 and avoids
                // a zero divisor. The sign does not depend on the side the ball came from.
                Vec3 v = llabs(dx) > llabs(dz) ? Vec3{int32_t(-10000 * dz / dx), 0, 10000}
                                               : Vec3{10000, 0, int32_t(-10000 * dx / dz)};
                Vec3 u;
                normalise3d(v, &u);
                n[0] = u.x;
                n[2] = u.z;
            }
            memcpy(normal, n, sizeof n);
        }
        return top > a[1] || top > b[1] ? 1 : 2;
    }
    return 0;
}

// The stadium's quads are tested only when the move passes over the wall line, the ball is already
// over it, or the menu is open. A quad hit replaces hit and normal, and its contact bit is added
// to the wall's result.
int32_t BALL_SweepCollide(const int32_t a[3], const int32_t b[3], int32_t *hit, int32_t *normal) {
    bool over = GameArea.ball.overwall, menu = GameArea.status.menuopen;
    int32_t r = over && !menu ? 0 : WALL_BallCollide(a, b, hit, normal);
    if (r == 2 || over || menu) {
        const int32_t a16[3] = {a[0] * 16, a[1] * 16, a[2] * 16}, b16[3] = {b[0] * 16, b[1] * 16, b[2] * 16};
        CollisionHit h;
        if (STADIUM_CollideSegment(Stadium.quads, a16, b16, &h)) {
            if (hit)
                for (int32_t k = 0; k < 3; ++k) hit[k] = h.point[k] / 16;
            if (normal) memcpy(normal, h.normal, sizeof h.normal);
            r |= h.flags & 1 ? CONTACT_SOLID : CONTACT_SOFT;
        }
    }
    return r;
}

int32_t BALL_WallBetween(const int32_t a[3], const int32_t b[3]) { return WALL_BallCollide(a, b, nullptr, nullptr); }
int32_t WALL_SegmentCrosses(const int32_t a[3], const int32_t b[3]) { return BALL_WallBetween(a, b) ? 1 : 0; }

// Casts a ray of 9600 units from the origin; angle 0 runs along +z and grows towards -x, 65536 to
// the turn. Where it meets no wall the answer is 4800.
int32_t WALL_DistanceAt(int32_t angle) {
    const int32_t home[3] = {0, 0, 0};
    const int32_t far[3] = {FX_Mul(-angsin(angle), 9600 * 65536) >> 16, 0, FX_Mul(angcos(angle), 9600 * 65536) >> 16};
    int32_t hit[3];
    if (!WALL_BallCollide(home, far, hit, nullptr)) return 4800;
    return length2d(hit[0], hit[2]);
}

// The height falls from 17 on the flat top around (-685, 685) to 0 at 144 units: at 88 it is 56 x
// 17 / 112, cut to 8.
int32_t FIELD_MoundHeight(int32_t x, int32_t z) {
    if (x < -829 || x > -541 || z < 541 || z > 829) return 0;
    int32_t d = length2d(x + 685, z - 685);
    if (d < 32) return 17;
    if (d < 144) return (144 - d) * 17 / 112;
    return 0;
}

// Only the slope has a tilted normal, leaning away from the centre. Elsewhere this returns 0 and
// leaves normal untouched.
int32_t FIELD_MoundNormal(int32_t x, int32_t z, int32_t normal[3]) {
    if (x < -829 || x > -541 || z < 541 || z > 829) return 0;
    int32_t dx = x + 685, dz = z - 685, d = length2d(dx, dz);
    if (d <= 32 || d >= 144) return 0;
    normal[0] = int32_t(int64_t(14596) * dx / d);
    normal[1] = 63821;
    normal[2] = int32_t(int64_t(14596) * dz / d);
    return 1;
}

// Run this after WALL_BuildPolygon, since the depths come from the current wall. A row sets the
// depth, a column the three directions, and id 0 marks an unused cell.
void FIELD_BuildWallTable() {
    static const int8_t ids[6][5] = {{0, 0, 9, 0, 0},   {0, 8, 3, 10, 0},  {7, 2, 1, 4, 11},
                                     {0, 6, 5, 12, 0},  {0, 14, 13, 15, 0}, {0, 0, 16, 0, 0}};
    static const int32_t degrees[5][3] = {{85, 55, 25}, {80, 50, 20}, {75, 45, 15}, {70, 40, 10}, {65, 35, 5}};
    static const int32_t factor[6] = {52429, 45875, 39322, 32768, 26214, 0};   // 0.8 .. 0.4, 0
    memset(WallAlignments, 0, sizeof WallAlignments);
    for (int32_t row = 0; row < 6; ++row)
        for (int32_t col = 0; col < 5; ++col) {
            int32_t id = ids[row][col];
            if (!id) continue;
            for (int32_t k = 0; k < 3; ++k) {
                int32_t a = degrees[col][k] * 65536 / 360;
                int32_t d = WALL_DistanceAt(a);
                // Blends from 2720 towards the wall: at distance 4800 with factor 0.5 the spot
                // lies at 2720 + 1040 = 3760. The last row stays at 2720 whatever the wall.
                int32_t r = 2720 + FX_Mul(d - 2720, factor[row]);
                WallAlignments[id][k][0] = FX_Mul(-angsin(a), r * 65536) >> 16;
                WallAlignments[id][k][1] = FX_Mul(angcos(a), r * 65536) >> 16;
            }
        }
}
