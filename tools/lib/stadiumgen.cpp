// The generated ballparks' files: an object file with a ground quad, the
// outfield wall and the foul-ground walls as wall quads in section objects
// (a closed loop behind home), and a collision object of stands behind the
// outfield fence; a light bank with a group per object; empty texture list
// and shape file (textures come with the scene).
#include <cmath>
#include <cstring>

#include "cmn/bytes.h"
#include "datatool.h"
#include "parktable.h"
#include "stadium/stadium.h"

namespace {

struct GenVertex {
    int32_t x, y, z;
};
struct GenPoly {
    uint16_t flags;
    uint8_t corners;
    uint8_t v[4];
};
struct GenObject {
    uint32_t kind;
    std::vector<GenVertex> vertices;
    std::vector<GenPoly> polygons;
};

void put16(ToolBytes &b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(ToolBytes &b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A quad of four new vertices.
void quad(GenObject &o, const GenVertex (&c)[4], uint16_t flags) {
    uint8_t first = uint8_t(o.vertices.size());
    for (const GenVertex &v : c) o.vertices.push_back(v);
    o.polygons.push_back({flags, 4, {first, uint8_t(first + 1), uint8_t(first + 2), uint8_t(first + 3)}});
}

// The fence distance (units) at an angle in degrees from the first-base line.
double fence(const ParkDimensions &d, double degrees) {
    const double at[5] = {0, 22.5, 45, 67.5, 90};
    const double feet[5] = {double(d.rightline), double(d.rightcentre), double(d.centre), double(d.leftcentre),
                            double(d.leftline)};
    int32_t i = degrees >= 90 ? 3 : int32_t(degrees / 22.5);
    double t = (degrees - at[i]) / 22.5;
    double s = (1 - std::cos(t * M_PI)) / 2;   // smooth between the control points
    return 16 * (feet[i] + (feet[i + 1] - feet[i]) * s);
}

GenVertex onfence(const ParkDimensions &d, double degrees, int32_t y) {
    double r = fence(d, degrees), a = degrees * M_PI / 180;
    return {int32_t(std::lround(-std::sin(a) * r)), y, int32_t(std::lround(std::cos(a) * r))};
}

std::vector<GenObject> parkobjects(int32_t park) {
    const ParkDimensions &d = ParkTable[park];
    std::vector<GenObject> objects;
    GenObject ground{4, {}, {}};
    quad(ground, {{-9000, 0, -2000}, {2000, 0, -2000}, {2000, 0, 9000}, {-9000, 0, 9000}}, 0);
    objects.push_back(ground);
    // The outfield wall: 30 pieces from the first-base line round to the third.
    constexpr int32_t PIECES = 30;
    GenObject right{0x100, {}, {}}, left{0x200, {}, {}}, foul{0x400, {}, {}};
    GenObject stands{8, {}, {}};
    int32_t top = d.wallfeet16;
    for (int32_t i = 0; i < PIECES; ++i) {
        double a0 = 90.0 * i / PIECES, a1 = 90.0 * (i + 1) / PIECES;
        GenVertex l0 = onfence(d, a0, 0), l1 = onfence(d, a1, 0), h0 = onfence(d, a0, top), h1 = onfence(d, a1, top);
        quad(i < PIECES / 2 ? right : left, {l0, l1, h1, h0}, 0x40);
        // Stands behind it: from the wall's top up and back 100 ft; not solid.
        double m0 = a0 * M_PI / 180, m1 = a1 * M_PI / 180;
        GenVertex b0 = {h0.x - int32_t(std::lround(std::sin(m0) * 1600)), top + 800,
                        h0.z + int32_t(std::lround(std::cos(m0) * 1600))};
        GenVertex b1 = {h1.x - int32_t(std::lround(std::sin(m1) * 1600)), top + 800,
                        h1.z + int32_t(std::lround(std::cos(m1) * 1600))};
        quad(stands, {h0, b0, b1, h1}, 0);
    }
    // Foul ground: the third-base corner round behind home to the first-base corner.
    int32_t lf = int32_t(std::lround(fence(d, 90))), rf = int32_t(std::lround(fence(d, 0)));
    int32_t side = d.foulfeet * 16, back = int32_t(d.backstop * 16 / std::sqrt(2.0));
    const GenVertex path[] = {{-lf, 0, 0}, {-lf, 0, -side}, {back, 0, -back}, {side, 0, rf}, {0, 0, rf}};
    constexpr int32_t FOULTOP = 64;   // 4 ft
    for (size_t i = 0; i + 1 < sizeof path / sizeof path[0]; ++i) {
        const GenVertex &p = path[i], &q = path[i + 1];
        int32_t steps = 1 + int32_t(std::hypot(q.x - p.x, q.z - p.z) / 800);
        for (int32_t k = 0; k < steps; ++k) {
            GenVertex a = {p.x + (q.x - p.x) * k / steps, 0, p.z + (q.z - p.z) * k / steps};
            GenVertex b = {p.x + (q.x - p.x) * (k + 1) / steps, 0, p.z + (q.z - p.z) * (k + 1) / steps};
            quad(foul, {a, b, {b.x, FOULTOP, b.z}, {a.x, FOULTOP, a.z}}, 0x40);
        }
    }
    objects.push_back(right);
    objects.push_back(left);
    objects.push_back(foul);
    objects.push_back(stands);
    return objects;
}

}  // namespace

ToolBytes GEN_StadiumObjects(int32_t park) {
    ToolBytes b;
    std::vector<GenObject> objects = parkobjects(park);
    put32(b, STADIUM_OBJMAGIC);
    put32(b, uint32_t(objects.size()));
    for (const GenObject &o : objects) {
        put32(b, o.kind);
        b.push_back(uint8_t(o.vertices.size()));
        b.push_back(uint8_t(o.polygons.size()));
        b.push_back(0);   // no extra entries
        b.push_back(0);
        put16(b, 1);      // one texture coordinate
        // Box corners: the object's bounds.
        GenVertex lo = o.vertices[0], hi = o.vertices[0];
        for (const GenVertex &v : o.vertices) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
        for (int32_t c = 0; c < 8; ++c) {
            put16(b, uint16_t(c & 1 ? hi.x : lo.x));
            put16(b, uint16_t(c & 4 ? hi.y : lo.y));
            put16(b, uint16_t(c & 2 ? hi.z : lo.z));
            put16(b, 0);
        }
        for (const GenVertex &v : o.vertices) {
            put16(b, uint16_t(v.x));
            put16(b, uint16_t(v.y));
            put16(b, uint16_t(v.z));
            put16(b, 0);
        }
        put32(b, 0);   // u 0.0
        put32(b, 0);   // v 0.0
        for (const GenPoly &p : o.polygons) {
            put16(b, p.flags);
            put16(b, 0);
            b.push_back(p.corners);
            b.push_back(0);   // row
            b.push_back(0);   // texture
            b.push_back(0);
            for (uint8_t v : p.v) b.push_back(v);
            for (int32_t k = 0; k < 4; ++k) b.push_back(0);
        }
    }
    return b;
}

ToolBytes GEN_StadiumLights(int32_t park) {
    std::vector<GenObject> objects = parkobjects(park);
    const uint8_t palette[4][4] = {{40, 90, 40, 0}, {20, 60, 30, 0}, {100, 100, 100, 0}, {127, 127, 127, 0}};
    ToolBytes b;
    put32(b, 4);
    for (const auto &c : palette) b.insert(b.end(), c, c + 4);
    uint32_t groups = 0;
    for (const GenObject &o : objects) groups += o.kind != 8;
    put32(b, groups);
    for (const GenObject &o : objects)
        if (o.kind != 8) {
            put32(b, o.kind);
            put32(b, uint32_t(4 * o.polygons.size()));
        }
    for (const GenObject &o : objects)
        if (o.kind != 8)
            for (size_t p = 0; p < o.polygons.size(); ++p)
                for (int32_t k = 0; k < 4; ++k) b.push_back(uint8_t(o.kind == 4 ? k & 1 : 2 + (k >> 1)));
    return b;
}

ToolBytes GEN_StadiumArchive(int32_t park) {
    const char *code = StadiumRecords[park].code;
    std::vector<ToolEntry> entries;
    ToolBytes shapes;   // an empty shape file: id, size, no shapes
    shapes.insert(shapes.end(), {'S', 'H', 'P', 'I'});
    put32(shapes, 16);
    put32(shapes, 0);
    shapes.insert(shapes.end(), {'G', 'I', 'M', 'X'});
    entries.push_back({std::string(code) + ".FSH", shapes});
    entries.push_back({std::string(code) + ".3tx", ToolBytes{0, 0}});   // no textures
    for (char letter : {'D', 'L', 'N'}) {
        entries.push_back({std::string(code) + letter + ".3ob", GEN_StadiumObjects(park)});
        entries.push_back({std::string(code) + letter + ".3lt", GEN_StadiumLights(park)});
    }
    return TOOL_WriteArchive(entries, 2);
}

std::vector<ToolEntry> GEN_StadiumArchives() {
    std::vector<ToolEntry> out;
    for (int32_t p = 0; p < STADIUM_COUNT; ++p)
        out.push_back({std::string("x") + StadiumRecords[p].code + ".viv", GEN_StadiumArchive(p)});
    return out;
}
