// The generated ballparks' art: the field's surfaces, the stands in the
// eight section classes, roofs and the dome, the always-drawn structure
// (scoreboard with its digit polygons, scrolling boards, foul poles, light
// towers), the light banks' palettes, the parks' textures and shape file,
// and the software road's ground packs. The wall quads and the collision
// object are stadiumgen.cpp's and stay as they are.
//
// Rows: the passes draw rows 31 down to 0, so whatever lies farther from
// every eye inside the park has the higher row: roofs and towers behind the
// stands, upper decks before the lower ones, the outfield bleachers before
// the stands along the lines, the walls (row 0) last.
#include <cmath>
#include <cstring>

#include "cmn/bytes.h"
#include "datatool.h"
#include "parkgeom.h"
#include "parktable.h"
#include "stadium/stadium.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int32_t FT = 16;

// The parks' textures, by their place in the list (decals make none, a
// day and night pair makes one).
enum : uint8_t {
    TX_STANDS, TX_FIELD, TX_TRIM, TX_BOARD, TX_ADS, TX_LAMP, TX_GLOW, TX_DOME, TX_GRASS, TX_DIRT, TX_TRACK,
    TX_NONE = 255
};
// Bands of the tiles (v ranges), each the tile's whole width so u repeats.
struct Band {
    float v0, v1;
};
constexpr Band SEATS{0.0f, 0.5f}, CONCRETE{0.5f, 0.75f}, ROOF{0.75f, 1.0f};
constexpr Band PAD{0.0f, 0.5f}, FASCIA{0.5f, 0.75f}, METAL{0.75f, 1.0f};

// The scoreboard texture: digits 16 x 32 texels along the top, the face below.
constexpr float DIGITV = 32.0f / 256.0f, FACEV0 = 64.0f / 256.0f, FACEV1 = 224.0f / 256.0f;

// Rows of the passes.
enum : uint8_t {
    ROW_DOME = 31, ROW_TOWER = 30, ROW_GLOW = 29, ROW_BOARDBACK = 27, ROW_FACE = 26, ROW_DIGITS = 25,
    ROW_ROOF = 24, ROW_UPPERBACK = 23, ROW_UPPERSEATS = 22, ROW_FASCIA = 21, ROW_BLEACHERBACK = 20,
    ROW_BLEACHERS = 19, ROW_LOWERBACK = 18, ROW_LOWERSEATS = 17, ROW_LOWERFRONT = 16, ROW_POLE = 2,
    // the ground-level pass
    ROW_FARGROUND = 31, ROW_GRASS = 30, ROW_TRACK = 29, ROW_DIRT = 28, ROW_INFIELDGRASS = 27, ROW_BULLPEN = 21,
    ROW_MOUND = 20,
};

struct Builder {
    GenObject o;
    explicit Builder(uint32_t kind) { o.kind = kind; }
    bool room(int32_t vertices, int32_t polygons) const {
        return o.vertices.size() + size_t(vertices) <= 255 && o.polygons.size() + size_t(polygons) <= 255 &&
               o.uvs.size() + size_t(vertices) <= 255;
    }
    uint8_t vertex(GenVertex v, float u, float t) {
        o.vertices.push_back(v);
        o.uvs.push_back({u, t});
        return uint8_t(o.vertices.size() - 1);
    }
    // A quad of four new corners (each with its own coordinate).
    void quad(const GenVertex (&c)[4], const GenUV (&uv)[4], uint8_t row, uint8_t texture,
              const uint8_t (&shade)[4], uint16_t flags = 0) {
        if (!room(4, 1)) return;
        GenPoly p{flags, 4, {}};
        for (int32_t k = 0; k < 4; ++k) {
            p.v[k] = vertex(c[k], uv[k].u, uv[k].v);
            p.uv[k] = p.v[k];
            p.shade[k] = shade[k];
        }
        p.row = row;
        p.texture = texture;
        o.polygons.push_back(p);
    }
    void triangle(const GenVertex (&c)[3], const GenUV (&uv)[3], uint8_t row, uint8_t texture, uint8_t shade) {
        if (!room(3, 1)) return;
        GenPoly p{0, 3, {}};
        for (int32_t k = 0; k < 3; ++k) {
            p.v[k] = vertex(c[k], uv[k].u, uv[k].v);
            p.uv[k] = p.v[k];
            p.shade[k] = shade;
        }
        p.row = row;
        p.texture = texture;
        o.polygons.push_back(p);
    }
};

GenVertex at(double x, double y, double z) {
    return {int32_t(std::lround(x)), int32_t(std::lround(y)), int32_t(std::lround(z))};
}
// A point at an angle (degrees from the first-base line) and distance.
GenVertex polar(double degrees, double r, double y) {
    const double a = degrees * PI / 180;
    return at(-std::sin(a) * r, y, std::cos(a) * r);
}

// The mound's centre: 60.5 feet from home toward second base.
constexpr double MOUNDX = -60.5 * FT / 1.4142135623730951, MOUNDZ = 60.5 * FT / 1.4142135623730951;

// ---- the field ----

// The ground's textures repeat over the field by position: the grass's
// stripes run toward centre field (as the software road's ground images
// have them), a light and a dark stripe each 12.8 feet wide a texture.
GenUV grassuv(const GenVertex &p) {
    return {float((p.x + p.z) * 0.7071067811865476 / 409.6), float((p.x - p.z) * 0.7071067811865476 / 409.6)};
}
GenUV dirtuv(const GenVertex &p) { return {float(p.x / 256.0), float(p.z / 256.0)}; }

void field(const ParkDimensions &d, std::vector<GenObject> *out) {
    // The outfield grass inside the warning track and the foul ground,
    // striped across the field; then the track, the infield skin, the
    // infield grass, the bullpens and the mound.
    Builder grass(4);
    constexpr int32_t PIECES = 18;
    const GenVertex home = at(0, 0, 0);
    const int32_t side = d.foulfeet * FT, back = int32_t(d.backstop * FT / std::sqrt(2.0));
    for (int32_t i = 0; i < PIECES; ++i) {
        const double a0 = 90.0 * i / PIECES, a1 = 90.0 * (i + 1) / PIECES;
        const GenVertex f0 = PARK_OnFence(d, a0, 0), f1 = PARK_OnFence(d, a1, 0);
        const GenUV uv[3] = {grassuv(home), grassuv(f0), grassuv(f1)};
        grass.triangle({home, f0, f1}, uv, ROW_GRASS, TX_GRASS, SHADE_FIELD);
    }
    // Foul ground: beside each line to the wall, and behind home.
    const int32_t lf = int32_t(std::lround(PARK_Fence(d, 90))), rf = int32_t(std::lround(PARK_Fence(d, 0)));
    auto flat = [&](GenVertex a, GenVertex b, GenVertex c, GenVertex e) {
        grass.quad({a, b, c, e}, {grassuv(a), grassuv(b), grassuv(c), grassuv(e)}, ROW_GRASS, TX_GRASS,
                   {SHADE_FIELD, SHADE_FIELD, SHADE_FIELD, SHADE_FIELD});
    };
    flat(at(0, 0, 0), at(0, 0, rf), at(side, 0, rf), at(back, 0, -back));
    flat(at(0, 0, 0), at(back, 0, -back), at(-lf, 0, -side), at(-lf, 0, 0));
    out->push_back(grass.o);

    Builder track(0x20000);
    constexpr double TRACKFT = 15;
    for (int32_t i = 0; i < 30; ++i) {
        const double a0 = 90.0 * i / 30, a1 = 90.0 * (i + 1) / 30;
        const double r0 = PARK_Fence(d, a0), r1 = PARK_Fence(d, a1);
        const GenVertex c[4] = {polar(a0, r0 - TRACKFT * FT, 0), polar(a1, r1 - TRACKFT * FT, 0), polar(a1, r1, 0),
                                polar(a0, r0, 0)};
        track.quad(c, {dirtuv(c[0]), dirtuv(c[1]), dirtuv(c[2]), dirtuv(c[3])}, ROW_TRACK, TX_TRACK,
                   {SHADE_FIELD, SHADE_FIELD, SHADE_FIELD, SHADE_FIELD});
    }
    out->push_back(track.o);

    // The skin: a disc of 95 feet round the mound.
    Builder skin(1);
    constexpr int32_t SEGMENTS = 28;
    const GenVertex centre = at(MOUNDX, 0, MOUNDZ);
    for (int32_t i = 0; i < SEGMENTS; ++i) {
        const double a0 = 2 * PI * i / SEGMENTS, a1 = 2 * PI * (i + 1) / SEGMENTS, r = 95.0 * FT;
        const GenVertex p0 = at(MOUNDX + std::cos(a0) * r, 0, MOUNDZ + std::sin(a0) * r);
        const GenVertex p1 = at(MOUNDX + std::cos(a1) * r, 0, MOUNDZ + std::sin(a1) * r);
        skin.triangle({centre, p0, p1}, {dirtuv(centre), dirtuv(p0), dirtuv(p1)}, ROW_DIRT, TX_DIRT, SHADE_FIELD);
    }
    out->push_back(skin.o);

    // The infield grass inside the base paths, cut round the bases.
    Builder infield(4);
    const double oct[8][2] = {{4, 16}, {16, 4}, {80, 4}, {86, 10}, {86, 80}, {80, 86}, {10, 86}, {4, 80}};
    const GenVertex mid = at(-45.0 * FT, 0, 45.0 * FT);
    for (int32_t i = 0; i < 8; ++i) {
        const double *p = oct[i], *q = oct[(i + 1) % 8];
        // (u, v) feet along the first- and third-base lines.
        const GenVertex a = at(-p[1] * FT, 0, p[0] * FT), b = at(-q[1] * FT, 0, q[0] * FT);
        infield.triangle({mid, a, b}, {grassuv(mid), grassuv(a), grassuv(b)}, ROW_INFIELDGRASS, TX_GRASS, SHADE_FIELD);
    }
    out->push_back(infield.o);

    // The mound, a low cone, and the two bullpens in foul ground.
    Builder mound(2);
    constexpr int32_t CONE = 16;
    for (int32_t i = 0; i < CONE; ++i) {
        const double a0 = 2 * PI * i / CONE, a1 = 2 * PI * (i + 1) / CONE, r = 9.0 * FT;
        const GenVertex top = at(MOUNDX, 13, MOUNDZ);
        const GenVertex p0 = at(MOUNDX + std::cos(a0) * r, 0, MOUNDZ + std::sin(a0) * r);
        const GenVertex p1 = at(MOUNDX + std::cos(a1) * r, 0, MOUNDZ + std::sin(a1) * r);
        mound.triangle({top, p0, p1}, {dirtuv(top), dirtuv(p0), dirtuv(p1)}, ROW_MOUND, TX_DIRT, SHADE_FIELD);
    }
    for (int32_t line = 0; line < 2; ++line) {
        // Along the line from 150 to 230 feet, 14 feet wide, in the middle of
        // the foul ground beside it.
        const double inner = side * 0.5 - 7 * FT, outer = side * 0.5 + 7 * FT, n = 150.0 * FT, f = 230.0 * FT;
        GenVertex c[4];
        if (line == 0) {   // first-base line (+z), foul side +x
            const GenVertex k[4] = {at(inner, 0, n), at(inner, 0, f), at(outer, 0, f), at(outer, 0, n)};
            std::memcpy(c, k, sizeof c);
        } else {           // third-base line (-x), foul side -z
            const GenVertex k[4] = {at(-n, 0, -inner), at(-n, 0, -outer), at(-f, 0, -outer), at(-f, 0, -inner)};
            std::memcpy(c, k, sizeof c);
        }
        mound.quad(c, {dirtuv(c[0]), dirtuv(c[1]), dirtuv(c[2]), dirtuv(c[3])}, ROW_BULLPEN, TX_DIRT,
                   {SHADE_FIELD, SHADE_FIELD, SHADE_FIELD, SHADE_FIELD});
    }
    out->push_back(mound.o);
}

// ---- stands ----

struct PathPoint {
    double x, z;     // the front line, on the ground
    double nx, nz;   // outward unit normal
    double along;    // distance along the path, for u
};

// A polyline sampled into n + 1 points from t0 to t1 (0..1 of its length).
std::vector<PathPoint> sample(const std::vector<std::pair<double, double>> &line, double t0, double t1, int32_t n) {
    std::vector<double> len(line.size(), 0);
    for (size_t i = 1; i < line.size(); ++i)
        len[i] = len[i - 1] + std::hypot(line[i].first - line[i - 1].first, line[i].second - line[i - 1].second);
    std::vector<PathPoint> out;
    for (int32_t k = 0; k <= n; ++k) {
        const double s = (t0 + (t1 - t0) * k / n) * len.back();
        size_t i = 1;
        while (i + 1 < line.size() && len[i] < s) ++i;
        const double seg = len[i] - len[i - 1], f = seg > 0 ? (s - len[i - 1]) / seg : 0;
        const double dx = line[i].first - line[i - 1].first, dz = line[i].second - line[i - 1].second;
        PathPoint p{line[i - 1].first + dx * f, line[i - 1].second + dz * f, dz / seg, -dx / seg, s};
        // Outward: away from the middle of the field.
        if ((p.x + 1500) * p.nx + (p.z - 1500) * p.nz < 0) p.nx = -p.nx, p.nz = -p.nz;
        out.push_back(p);
    }
    return out;
}

// One deck along the path: its front wall, the seats rising back and its
// back wall. offset: from the path to the front; profile in units.
struct Deck {
    double offset, frontbottom, fronttop, depth, rise, backwall;
    uint8_t frontrow, seatrow, backrow;
    bool fascia;   // the front wall is the deck's fascia, dressed as a board
};

void deck(Builder &b, const std::vector<PathPoint> &path, const Deck &k) {
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const PathPoint &p = path[i], &q = path[i + 1];
        auto pt = [&](const PathPoint &s, double out, double y) { return at(s.x + s.nx * out, y, s.z + s.nz * out); };
        const float u0 = float(p.along / 320.0), u1 = float(q.along / 320.0);
        const double o0 = k.offset, o1 = k.offset + k.depth;
        const double seat = k.fronttop + k.rise, top = seat + k.backwall;
        if (k.fronttop > k.frontbottom) {
            const Band band = k.fascia ? FASCIA : CONCRETE;
            const uint8_t tex = k.fascia ? TX_TRIM : TX_STANDS;
            // The fascia's lettering reads left to right from the field.
            const float f0 = k.fascia ? float(-p.along / 1600.0) : u0, f1 = k.fascia ? float(-q.along / 1600.0) : u1;
            b.quad({pt(p, o0, k.frontbottom), pt(q, o0, k.frontbottom), pt(q, o0, k.fronttop), pt(p, o0, k.fronttop)},
                   {{f0, band.v1}, {f1, band.v1}, {f1, band.v0}, {f0, band.v0}}, k.frontrow, tex,
                   {SHADE_SHADOW, SHADE_SHADOW, SHADE_CONCRETE, SHADE_CONCRETE});
        }
        // Seats: the texture's band once from front to back.
        b.quad({pt(p, o0, k.fronttop), pt(q, o0, k.fronttop), pt(q, o1, seat), pt(p, o1, seat)},
               {{u0, SEATS.v0}, {u1, SEATS.v0}, {u1, SEATS.v1}, {u0, SEATS.v1}}, k.seatrow, TX_STANDS,
               {SHADE_SEATFRONT, SHADE_SEATFRONT, SHADE_SEATBACK, SHADE_SEATBACK});
        b.quad({pt(p, o1, seat), pt(q, o1, seat), pt(q, o1, top), pt(p, o1, top)},
               {{u0, CONCRETE.v1}, {u1, CONCRETE.v1}, {u1, CONCRETE.v0}, {u0, CONCRETE.v0}}, k.backrow, TX_STANDS,
               {SHADE_SHADOW, SHADE_SHADOW, SHADE_CONCRETE, SHADE_CONCRETE});
    }
}

// A roof over a deck: from its back wall's top forward over the seats.
void roof(Builder &b, const std::vector<PathPoint> &path, double back, double front, double yback, double yfront) {
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const PathPoint &p = path[i], &q = path[i + 1];
        auto pt = [&](const PathPoint &s, double out, double y) { return at(s.x + s.nx * out, y, s.z + s.nz * out); };
        const float u0 = float(p.along / 640.0), u1 = float(q.along / 640.0);
        b.quad({pt(p, front, yfront), pt(q, front, yfront), pt(q, back, yback), pt(p, back, yback)},
               {{u0, ROOF.v0}, {u1, ROOF.v0}, {u1, ROOF.v1}, {u0, ROOF.v1}}, ROW_ROOF, TX_STANDS,
               {SHADE_ROOF, SHADE_ROOF, SHADE_SHADOW, SHADE_SHADOW});
        // Its front edge, seen from the field.
        b.quad({pt(p, front, yfront - 96), pt(q, front, yfront - 96), pt(q, front, yfront), pt(p, front, yfront)},
               {{u0, METAL.v1}, {u1, METAL.v1}, {u1, METAL.v0}, {u0, METAL.v0}}, ROW_ROOF, TX_TRIM,
               {SHADE_METAL, SHADE_METAL, SHADE_METAL, SHADE_METAL});
    }
}

void stands(int32_t park, const ParkDimensions &d, std::vector<GenObject> *out) {
    const ParkLook &look = ParkLooks[park];
    const int32_t roofkind = StadiumRecords[park].roof;
    const double lf = PARK_Fence(d, 90), rf = PARK_Fence(d, 0);
    const double side = d.foulfeet * FT, back = d.backstop * FT / std::sqrt(2.0);
    // The stands behind the foul walls, from the left-field corner round
    // behind home to the right-field corner.
    const std::vector<std::pair<double, double>> line = {{-lf, -side}, {back, -back}, {side, rf}};
    const double lower = look.lowerrows * 10.0 * FT;
    const Deck lowerdeck{24, 0, 7 * FT, lower, lower * 0.42, 10 * FT, ROW_LOWERFRONT, ROW_LOWERSEATS,
                         ROW_LOWERBACK, false};
    const double lowertop = lowerdeck.fronttop + lowerdeck.rise + lowerdeck.backwall;
    const double upperdepth = 70.0 * FT;
    const Deck upperdeck{24 + lower + 16, lowertop, lowertop + 12 * FT, upperdepth, upperdepth * 0.55, 12 * FT,
                         ROW_FASCIA, ROW_UPPERSEATS, ROW_UPPERBACK, true};
    const double uppertop = upperdeck.fronttop + upperdeck.rise + upperdeck.backwall;
    struct Part {
        uint32_t kind;
        double t0, t1;
    };
    // Third-base side, behind home, first-base side: one class each.
    const double corner = std::hypot(back + lf, side - back) / (std::hypot(back + lf, side - back) +
                                                               std::hypot(side - back, rf + back));
    const Part parts[3] = {{0x800, 0.0, corner * 0.62}, {0x1000, corner * 0.62, corner + (1 - corner) * 0.38},
                           {0x2000, corner + (1 - corner) * 0.38, 1.0}};
    for (const Part &p : parts) {
        const int32_t n = std::max(4, int32_t((p.t1 - p.t0) * 40));
        std::vector<PathPoint> path = sample(line, p.t0, p.t1, n);
        Builder b(p.kind);
        deck(b, path, lowerdeck);
        // The upper deck stops short of the poles, where the bleachers rise.
        const double from = std::max(p.t0, 0.16), to = std::min(p.t1, 0.84);
        if (look.upperdeck && to > from) {
            Builder u(p.kind);
            deck(u, sample(line, from, to, std::max(3, int32_t((to - from) * 40))), upperdeck);
            if (roofkind == 1)
                roof(u, sample(line, from, to, std::max(3, int32_t((to - from) * 40))), upperdeck.offset + upperdepth,
                     upperdeck.offset + 8 * FT, uppertop, uppertop - 4 * FT);
            out->push_back(b.o);
            out->push_back(u.o);
        } else {
            if (roofkind == 1)
                roof(b, path, lowerdeck.offset + lower, lowerdeck.offset + 10 * FT, lowertop + 24 * FT, lowertop + 20 * FT);
            out->push_back(b.o);
        }
    }
    // The outfield bleachers over the collision object's slope: from the
    // wall's top at the fence up 50 feet and back 100.
    for (int32_t half = 0; half < 2; ++half) {
        Builder b(half ? 0x4000 : 0x8000);
        constexpr int32_t PIECES = 15;
        const int32_t top = d.wallfeet16;
        for (int32_t i = 0; i < PIECES; ++i) {
            const int32_t piece = half * PIECES + i;
            const double a0 = 90.0 * piece / 30, a1 = 90.0 * (piece + 1) / 30;
            const GenVertex h0 = PARK_OnFence(d, a0, top), h1 = PARK_OnFence(d, a1, top);
            const double m0 = a0 * PI / 180, m1 = a1 * PI / 180;
            const GenVertex b0 = {h0.x - int32_t(std::lround(std::sin(m0) * 1600)), top + 800,
                                  h0.z + int32_t(std::lround(std::cos(m0) * 1600))};
            const GenVertex b1 = {h1.x - int32_t(std::lround(std::sin(m1) * 1600)), top + 800,
                                  h1.z + int32_t(std::lround(std::cos(m1) * 1600))};
            const float u0 = float(piece) * 1.2f, u1 = u0 + 1.2f;
            b.quad({h0, h1, b1, b0}, {{u0, SEATS.v0}, {u1, SEATS.v0}, {u1, SEATS.v1}, {u0, SEATS.v1}},
                   ROW_BLEACHERS, TX_STANDS, {SHADE_SEATFRONT, SHADE_SEATFRONT, SHADE_SEATBACK, SHADE_SEATBACK});
            const GenVertex t0 = {b0.x, b0.y + 160, b0.z}, t1 = {b1.x, b1.y + 160, b1.z};
            b.quad({b0, b1, t1, t0}, {{u0, CONCRETE.v1}, {u1, CONCRETE.v1}, {u1, CONCRETE.v0}, {u0, CONCRETE.v0}},
                   ROW_BLEACHERBACK, TX_STANDS, {SHADE_SHADOW, SHADE_SHADOW, SHADE_CONCRETE, SHADE_CONCRETE});
        }
        out->push_back(b.o);
    }
}

// ---- the always-drawn structure ----

// A flat board facing home: centre on the ground line at angle and
// distance, width and the heights of its bottom and top; pushed toward
// home by 'toward'. corners: right-bottom, right-top, left-top, left-bottom
// as seen from home.
void facing(double degrees, double r, double width, double bottom, double top, double toward, GenVertex (&c)[4]) {
    const double a = degrees * PI / 180;
    const double cx = -std::sin(a) * (r - toward), cz = std::cos(a) * (r - toward);
    // Seen from home the right hand is toward the first-base side.
    const double rx = std::cos(a), rz = std::sin(a);
    const double h = width / 2;
    c[0] = at(cx + rx * h, bottom, cz + rz * h);
    c[1] = at(cx + rx * h, top, cz + rz * h);
    c[2] = at(cx - rx * h, top, cz - rz * h);
    c[3] = at(cx - rx * h, bottom, cz - rz * h);
}

// A pole of two crossed quads.
void pole(Builder &b, double x, double z, double width, double height, uint8_t row, float u0, float u1, uint8_t shade) {
    const double h = width / 2;
    const GenVertex q1[4] = {at(x - h, 0, z), at(x + h, 0, z), at(x + h, height, z), at(x - h, height, z)};
    const GenVertex q2[4] = {at(x, 0, z - h), at(x, 0, z + h), at(x, height, z + h), at(x, height, z - h)};
    for (const auto *q : {&q1, &q2})
        b.quad(*q, {{u0, METAL.v1}, {u1, METAL.v1}, {u1, METAL.v0}, {u0, METAL.v0}}, row, TX_TRIM,
               {shade, shade, shade, shade});
}

void structure(int32_t park, const ParkDimensions &d, std::vector<GenObject> *out) {
    const ParkLook &look = ParkLooks[park];
    const int32_t roofkind = StadiumRecords[park].roof;
    const double cf = PARK_Fence(d, 45) + 1600 + 160 * FT / 16 + 120;
    // The scoreboard over the centre-field bleachers.
    Builder board(0x10000);
    const double width = 2000, bottom = 900, top = 1900;
    GenVertex c[4];
    facing(45, cf, width, bottom, top, 0, c);
    board.quad(c, {{1, FACEV1}, {1, FACEV0}, {0, FACEV0}, {0, FACEV1}}, ROW_FACE, TX_BOARD,
               {SHADE_BOARD, SHADE_BOARD, SHADE_BOARD, SHADE_BOARD});
    // Its frame behind and the two legs.
    GenVertex f[4];
    facing(45, cf + 8, width + 80, bottom - 40, top + 60, 0, f);
    board.quad(f, {{0, METAL.v1}, {2, METAL.v1}, {2, METAL.v0}, {0, METAL.v0}}, ROW_BOARDBACK, TX_TRIM,
               {SHADE_METAL, SHADE_METAL, SHADE_METAL, SHADE_METAL});
    for (double s : {-0.35, 0.35}) {
        GenVertex leg[4];
        facing(45, cf + 12, 96, 0, bottom, 0, leg);
        const double a = 45 * PI / 180, rx = std::cos(a) * s * width, rz = std::sin(a) * s * width;
        for (GenVertex &v : leg) v = at(v.x + rx, v.y, v.z + rz);
        board.quad(leg, {{0, METAL.v1}, {0.2f, METAL.v1}, {0.2f, METAL.v0}, {0, METAL.v0}}, ROW_BOARDBACK, TX_TRIM,
                   {SHADE_METAL, SHADE_METAL, SHADE_METAL, SHADE_METAL});
    }
    // The digits: visitors (side 1) above, home (side 0) below; runs two
    // digits, hits two, errors one. Face coordinates s right, t down, 0..1.
    struct Digit {
        int32_t slot;
        float s, t;
    };
    const float rowt[2] = {0.53f, 0.22f};   // home, visitors
    const float cols[5] = {0.60f, 0.66f, 0.75f, 0.81f, 0.91f};
    const Digit digits[10] = {{0, cols[0], rowt[0]}, {1, cols[1], rowt[0]}, {4, cols[2], rowt[0]},
                              {5, cols[3], rowt[0]}, {8, cols[4], rowt[0]}, {2, cols[0], rowt[1]},
                              {3, cols[1], rowt[1]}, {6, cols[2], rowt[1]}, {7, cols[3], rowt[1]},
                              {9, cols[4], rowt[1]}};
    const double dw = width * 16.0 / 256.0, dh = (top - bottom) * 32.0 / 160.0;
    for (const Digit &g : digits) {
        GenVertex q[4];
        const double x0 = g.s * width - width / 2, y0 = top - g.t * (top - bottom) - dh;
        facing(45, cf, dw, bottom, bottom + dh, 6, q);
        const double a = 45 * PI / 180, rx = std::cos(a), rz = std::sin(a), sx = x0 + dw / 2;
        for (GenVertex &v : q) v = at(v.x + rx * sx, v.y - bottom + y0, v.z + rz * sx);
        board.quad(q, {{16.0f / 256, DIGITV}, {16.0f / 256, 0}, {0, 0}, {0, DIGITV}}, ROW_DIGITS, TX_BOARD,
                   {SHADE_BOARD, SHADE_BOARD, SHADE_BOARD, SHADE_BOARD}, uint16_t(0x20 | g.slot));
    }
    // Scrolling boards either side of it: one runs on, one turns half its
    // texture when the countdown triggers it.
    for (int32_t k = 0; k < 2; ++k) {
        GenVertex q[4];
        facing(45 + (k ? 11 : -11), cf - 120, 720, 1000, 1260, 0, q);
        board.quad(q, {{0.5f, 1}, {0.5f, 0}, {0, 0}, {0, 1}}, ROW_DIGITS, TX_ADS,
                   {SHADE_BOARD, SHADE_BOARD, SHADE_BOARD, SHADE_BOARD}, uint16_t(k ? 0x200 | 0x80 : 0x200 | 1 << 11));
        GenVertex b[4];
        facing(45 + (k ? 11 : -11), cf - 112, 760, 960, 1300, 0, b);
        board.quad(b, {{0, METAL.v1}, {1, METAL.v1}, {1, METAL.v0}, {0, METAL.v0}}, ROW_BOARDBACK, TX_TRIM,
                   {SHADE_METAL, SHADE_METAL, SHADE_METAL, SHADE_METAL});
    }
    out->push_back(board.o);

    // Foul poles at the ends of the wall, yellow, 70 feet.
    Builder poles(0x10000);
    const double lf = PARK_Fence(d, 90), rf = PARK_Fence(d, 0);
    pole(poles, -lf - 12, 12, 24, 70 * FT, ROW_POLE, 0.5f, 1.0f, SHADE_METAL);
    pole(poles, -12, rf + 12, 24, 70 * FT, ROW_POLE, 0.5f, 1.0f, SHADE_METAL);
    // Their screens along the fair side.
    poles.quad({at(-lf - 12, 20 * FT, 12), at(-lf - 12, 20 * FT, 12 + 4 * FT), at(-lf - 12, 70 * FT, 12 + 4 * FT),
                at(-lf - 12, 70 * FT, 12)},
               {{0.5f, METAL.v1}, {0.6f, METAL.v1}, {0.6f, METAL.v0}, {0.5f, METAL.v0}}, ROW_POLE, TX_TRIM,
               {SHADE_METAL, SHADE_METAL, SHADE_METAL, SHADE_METAL});
    poles.quad({at(-12, 20 * FT, rf + 12), at(-12 - 4 * FT, 20 * FT, rf + 12), at(-12 - 4 * FT, 70 * FT, rf + 12),
                at(-12, 70 * FT, rf + 12)},
               {{0.5f, METAL.v1}, {0.6f, METAL.v1}, {0.6f, METAL.v0}, {0.5f, METAL.v0}}, ROW_POLE, TX_TRIM,
               {SHADE_METAL, SHADE_METAL, SHADE_METAL, SHADE_METAL});
    out->push_back(poles.o);

    if (roofkind == 2) {
        // The dome: a cap over the whole park, its ring resting on the stands.
        Builder dome(0x10000);
        const double cx = -2200, cz = 2200, radius = 9200, ring = 1400, crown = 4600;
        constexpr int32_t AROUND = 16, UP = 4;
        for (int32_t j = 0; j < UP; ++j)
            for (int32_t i = 0; i < AROUND; ++i) {
                auto p = [&](int32_t ii, int32_t jj) {
                    const double a = 2 * PI * ii / AROUND, e = double(jj) / UP;
                    const double r = radius * std::cos(e * PI / 2);
                    return at(cx + std::cos(a) * r, ring + (crown - ring) * std::sin(e * PI / 2), cz + std::sin(a) * r);
                };
                const float u0 = float(i) / 4, u1 = float(i + 1) / 4, v0 = float(j) / UP, v1 = float(j + 1) / UP;
                const uint8_t s = j == 0 ? SHADE_SHADOW : SHADE_DOME;
                dome.quad({p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j + 1)}, {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}},
                          ROW_DOME, TX_DOME, {s, s, SHADE_DOME, SHADE_DOME});
            }
        // The wall under its ring, behind the stands.
        for (int32_t i = 0; i < AROUND; ++i) {
            const double a0 = 2 * PI * i / AROUND, a1 = 2 * PI * (i + 1) / AROUND;
            const GenVertex q[4] = {at(cx + std::cos(a0) * radius, 0, cz + std::sin(a0) * radius),
                                    at(cx + std::cos(a1) * radius, 0, cz + std::sin(a1) * radius),
                                    at(cx + std::cos(a1) * radius, ring, cz + std::sin(a1) * radius),
                                    at(cx + std::cos(a0) * radius, ring, cz + std::sin(a0) * radius)};
            dome.quad(q, {{0, CONCRETE.v1}, {4, CONCRETE.v1}, {4, CONCRETE.v0}, {0, CONCRETE.v0}}, ROW_DOME, TX_STANDS,
                      {SHADE_SHADOW, SHADE_SHADOW, SHADE_SHADOW, SHADE_SHADOW});
        }
        out->push_back(dome.o);
        return;
    }
    // Light towers behind the stands, their lamp banks turned to the field
    // and a glow round them that only the night shows.
    Builder towers(0x10000);
    const int32_t count = look.towers, far = count == 6 ? 3 : 2;
    static const double outfield[2][3] = {{20, 70, 0}, {8, 45, 82}};
    for (int32_t t = 0; t < count; ++t) {
        double x, z;
        if (t < far) {
            const double a = outfield[far == 3][t], r = PARK_Fence(d, a) + 2700;
            const GenVertex p = polar(a, r, 0);
            x = p.x, z = p.z;
        } else if (t == far) {   // beyond the first-base stands
            x = d.foulfeet * FT + 2300, z = PARK_Fence(d, 0) * 0.55;
        } else if (t == far + 1) {   // beyond the third-base stands
            x = -PARK_Fence(d, 90) * 0.55, z = -(d.foulfeet * FT + 2300);
        } else {   // behind home
            x = 2600, z = -2600;
        }
        const double height = 150.0 * FT;
        pole(towers, x, z, 48, height, ROW_TOWER, 0.0f, 0.5f, SHADE_METAL);
        // Toward the middle of the field.
        const double tx = -1400 - x, tz = 1400 - z, len = std::hypot(tx, tz);
        const double dx = tx / len, dz = tz / len, rx = -dz, rz = dx;
        auto lampquad = [&](double w, double h, double in, uint8_t row, uint8_t tex, uint8_t shade) {
            const double cx = x + dx * in, cz = z + dz * in, y0 = height - h / 2 + 60, y1 = height + h / 2 + 60;
            towers.quad({at(cx + rx * w / 2, y0, cz + rz * w / 2), at(cx + rx * w / 2, y1, cz + rz * w / 2),
                         at(cx - rx * w / 2, y1, cz - rz * w / 2), at(cx - rx * w / 2, y0, cz - rz * w / 2)},
                        {{1, 1}, {1, 0}, {0, 0}, {0, 1}}, row, tex, {shade, shade, shade, shade});
        };
        lampquad(560, 320, 30, ROW_TOWER, TX_LAMP, SHADE_LAMP);
        lampquad(1100, 760, 60, ROW_GLOW, TX_GLOW, SHADE_GLOW);
    }
    if (count) out->push_back(towers.o);
}

}  // namespace

double PARK_Fence(const ParkDimensions &d, double degrees) {
    const double at[5] = {0, 22.5, 45, 67.5, 90};
    const double feet[5] = {double(d.rightline), double(d.rightcentre), double(d.centre), double(d.leftcentre),
                            double(d.leftline)};
    int32_t i = degrees >= 90 ? 3 : int32_t(degrees / 22.5);
    double t = (degrees - at[i]) / 22.5;
    double s = (1 - std::cos(t * M_PI)) / 2;   // smooth between the control points
    return 16 * (feet[i] + (feet[i + 1] - feet[i]) * s);
}

GenVertex PARK_OnFence(const ParkDimensions &d, double degrees, int32_t y) {
    double r = PARK_Fence(d, degrees), a = degrees * M_PI / 180;
    return {int32_t(std::lround(-std::sin(a) * r)), y, int32_t(std::lround(std::cos(a) * r))};
}

void PARK_ArtObjects(int32_t park, std::vector<GenObject> *objects) {
    const ParkDimensions &d = ParkTable[park];
    field(d, objects);
    stands(park, d, objects);
    structure(park, d, objects);
}

void PARK_DressWall(GenObject *wall, bool foul) {
    // Padding: one texture width every 20 feet along, the band's height up
    // the wall; darker at its foot.
    wall->uvs.clear();
    for (GenPoly &p : wall->polygons) {
        const GenVertex &a = wall->vertices[p.v[0]], &b = wall->vertices[p.v[1]];
        const float along = float(std::hypot(b.x - a.x, b.z - a.z) / 320.0);
        const float tall = foul ? 0.25f : 0.5f;
        const GenUV uv[4] = {{0, PAD.v0 + tall}, {along, PAD.v0 + tall}, {along, PAD.v0}, {0, PAD.v0}};
        for (int32_t k = 0; k < 4; ++k) {
            p.uv[k] = uint8_t(wall->uvs.size());
            wall->uvs.push_back(uv[k]);
            p.shade[k] = k < 2 ? SHADE_WALLLOW : SHADE_WALLTOP;
        }
        p.texture = TX_TRIM;
        p.row = 0;
    }
}

std::vector<uint8_t> PARK_Palette(char letter) {
    struct RGB {
        uint8_t r, g, b;
    };
    // Day: white light, the stands' backs in shade. Dusk: warm and low,
    // the far side darker. Night: the field floodlit, the stands dimmer,
    // the roofs dark, the lamps and boards at full.
    static const RGB day[SHADE_COUNT] = {
        {127, 127, 127}, {118, 118, 118}, {124, 124, 124}, {108, 108, 112}, {122, 122, 120}, {84, 84, 92},
        {104, 104, 108}, {127, 127, 127}, {104, 104, 104}, {112, 112, 112}, {100, 104, 100}, {124, 124, 124},
        {120, 120, 124}, {127, 127, 127}, {44, 78, 38}};
    static const RGB dusk[SHADE_COUNT] = {
        {127, 106, 82}, {112, 92, 74}, {122, 98, 78}, {98, 78, 68}, {118, 94, 74}, {66, 54, 56},
        {88, 70, 64}, {127, 122, 112}, {124, 118, 96}, {98, 82, 70}, {94, 78, 62}, {118, 96, 76},
        {96, 80, 76}, {127, 127, 127}, {44, 54, 30}};
    static const RGB night[SHADE_COUNT] = {
        {116, 124, 118}, {98, 104, 100}, {92, 92, 102}, {66, 66, 82}, {88, 88, 98}, {40, 40, 56},
        {34, 34, 50}, {127, 127, 127}, {127, 127, 122}, {62, 62, 76}, {82, 90, 86}, {104, 110, 104},
        {48, 48, 68}, {127, 127, 127}, {16, 28, 20}};
    const RGB *p = letter == 'N' ? night : letter == 'L' ? dusk : day;
    std::vector<uint8_t> out;
    for (int32_t i = 0; i < SHADE_COUNT; ++i) out.insert(out.end(), {p[i].r, p[i].g, p[i].b, 0});
    return out;
}
