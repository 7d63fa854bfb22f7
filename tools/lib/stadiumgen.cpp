// The generated ballparks' files: an object file with a ground quad, the
// outfield wall and the foul-ground walls as wall quads in section objects
// (a closed loop behind home), a collision object of stands behind the
// outfield fence, and the park's drawn art after them (parkart.cpp); a
// light bank with a group per object in each light variant; the texture
// list and shape file (parktex.cpp).
#include <cmath>
#include <cstring>

#include "cmn/bytes.h"
#include "datatool.h"
#include "parkgeom.h"
#include "parktable.h"
#include "stadium/stadium.h"

namespace {

// Low byte first, whatever the host's order. Negative coordinates arrive as their two's complement
// low 16 bits.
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
    // Corner indices are bytes, and the object file stores the vertex count in one byte too, so an
    // object can hold at most 255 vertices, or 63 quads. The vertices are not shared between
    // quads.
    uint8_t first = uint8_t(o.vertices.size());
    for (const GenVertex &v : c) o.vertices.push_back(v);
    o.polygons.push_back({flags, 4, {first, uint8_t(first + 1), uint8_t(first + 2), uint8_t(first + 3)}});
}

double fence(const ParkDimensions &d, double degrees) { return PARK_Fence(d, degrees); }
GenVertex onfence(const ParkDimensions &d, double degrees, int32_t y) { return PARK_OnFence(d, degrees, y); }

// Both the object file and the light bank call this and match shades to polygons by order alone,
// so the same park must give the same objects in the same order each time.
std::vector<GenObject> parkobjects(int32_t park) {
    const ParkDimensions &d = ParkTable[park];
    std::vector<GenObject> objects;
    // Home is the origin, with 16 units to the foot. The first-base line runs along +z and the
    // third-base line along -x, so fair ground is where x is negative and z positive.
    GenObject ground{4, {}, {}, {}};
    quad(ground, {{-9000, 0, -2000}, {2000, 0, -2000}, {2000, 0, 9000}, {-9000, 0, 9000}}, 0);
    objects.push_back(ground);
    // The outfield wall: 30 pieces from the first-base line round to the third.
    constexpr int32_t PIECES = 30;
    GenObject right{0x100, {}, {}, {}}, left{0x200, {}, {}, {}}, foul{0x400, {}, {}, {}};
    GenObject stands{8, {}, {}, {}};
    int32_t top = d.wallfeet16;
    for (int32_t i = 0; i < PIECES; ++i) {
        // Each piece spans 3 degrees. A piece's end angle is computed just as the next one's
        // start, so their corners meet exactly. Pieces 0 to 14 reach 45 degrees and go to the
        // right half, the rest to the left.
        double a0 = 90.0 * i / PIECES, a1 = 90.0 * (i + 1) / PIECES;
        GenVertex l0 = onfence(d, a0, 0), l1 = onfence(d, a1, 0), h0 = onfence(d, a0, top), h1 = onfence(d, a1, top);
        quad(i < PIECES / 2 ? right : left, {l0, l1, h1, h0}, 0x40);
        // Stands behind it: from the wall's top up and back 100 ft; not solid.
        double m0 = a0 * M_PI / 180, m1 = a1 * M_PI / 180;
        // The outward direction at an angle is (-sin, cos): at 0 degrees the back edge moves 1600
        // along +z, at 90 degrees 1600 along -x. It also rises 800, or 50 ft.
        GenVertex b0 = {h0.x - int32_t(std::lround(std::sin(m0) * 1600)), top + 800,
                        h0.z + int32_t(std::lround(std::cos(m0) * 1600))};
        GenVertex b1 = {h1.x - int32_t(std::lround(std::sin(m1) * 1600)), top + 800,
                        h1.z + int32_t(std::lround(std::cos(m1) * 1600))};
        quad(stands, {h0, b0, b1, h1}, 0);
    }
    // Foul ground: the third-base corner round behind home to the first-base corner.
    int32_t lf = int32_t(std::lround(fence(d, 90))), rf = int32_t(std::lround(fence(d, 0)));
    // Dividing by the root of two puts the corner behind home at the backstop's distance along the
    // diagonal. For 60 ft, 960 units become 678 on each axis.
    int32_t side = d.foulfeet * 16, back = int32_t(d.backstop * 16 / std::sqrt(2.0));
    const GenVertex path[] = {{-lf, 0, 0}, {-lf, 0, -side}, {back, 0, -back}, {side, 0, rf}, {0, 0, rf}};
    constexpr int32_t FOULTOP = 64;   // 4 ft
    for (size_t i = 0; i + 1 < sizeof path / sizeof path[0]; ++i) {
        const GenVertex &p = path[i], &q = path[i + 1];
        // The extra step keeps every piece under 800 units, 50 ft: a run of 2000 gives 3 pieces,
        // and a short run still gives one.
        int32_t steps = 1 + int32_t(std::hypot(q.x - p.x, q.z - p.z) / 800);
        for (int32_t k = 0; k < steps; ++k) {
            // Multiplying before dividing makes the ends exact and neighbours share their rounded
            // points. From 0 to 1000 in 3 steps the points are 0, 333, 666 and 1000, so no gap
            // opens.
            GenVertex a = {p.x + (q.x - p.x) * k / steps, 0, p.z + (q.z - p.z) * k / steps};
            GenVertex b = {p.x + (q.x - p.x) * (k + 1) / steps, 0, p.z + (q.z - p.z) * (k + 1) / steps};
            quad(foul, {a, b, {b.x, FOULTOP, b.z}, {a.x, FOULTOP, a.z}}, 0x40);
        }
    }
    // The ground outside the park, untextured, under everything.
    objects[0].polygons[0].row = 31;
    objects[0].polygons[0].shade[0] = objects[0].polygons[0].shade[1] = SHADE_OUTSIDE;
    objects[0].polygons[0].shade[2] = objects[0].polygons[0].shade[3] = SHADE_OUTSIDE;
    // The walls are dressed once all their quads exist and before the push below, which copies
    // them; a later change to these locals would not reach the list.
    PARK_DressWall(&right, false);
    PARK_DressWall(&left, false);
    PARK_DressWall(&foul, true);
    objects.push_back(right);
    objects.push_back(left);
    objects.push_back(foul);
    objects.push_back(stands);
    PARK_ArtObjects(park, &objects);
    return objects;
}

}  // namespace

// Writes a magic and an object count, then for each object its counts, box, vertices, texture
// coordinates and polygons. No offsets are stored, so each count must agree with what follows it.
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
        // An object without texture coordinates still gets one pair, 0 and 0, and its polygons all
        // index that pair below.
        put16(b, uint32_t(o.uvs.empty() ? 1 : o.uvs.size()));
        // Box corners: the object's bounds.
        GenVertex lo = o.vertices[0], hi = o.vertices[0];
        for (const GenVertex &v : o.vertices) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
        // Bit 0 of the corner number picks x, bit 1 z and bit 2 y, so the lower four corners come
        // first. Corner 5 is high x, high y, low z.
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
        if (o.uvs.empty()) {
            put32(b, 0);   // u 0.0
            put32(b, 0);   // v 0.0
        }
        for (const GenUV &t : o.uvs) {
            uint32_t u, v;
            // The bit pattern is copied, not converted to an integer, so fractions survive.
            std::memcpy(&u, &t.u, 4);
            std::memcpy(&v, &t.v, 4);
            put32(b, u);
            put32(b, v);
        }
        for (const GenPoly &p : o.polygons) {
            put16(b, p.flags);
            put16(b, 0);
            b.push_back(p.corners);
            b.push_back(p.row);
            b.push_back(p.texture);
            b.push_back(0);
            // The whole index array is written whatever p.corners says, so each polygon record has
            // the same length.
            for (uint8_t v : p.v) b.push_back(v);
            for (uint8_t t : p.uv) b.push_back(o.uvs.empty() ? 0 : t);
        }
    }
    return b;
}

// Writes the palette, a group count, a table of kind and byte count per group, then all the shade
// bytes. Only the palette depends on the letter.
ToolBytes GEN_StadiumLightsFor(int32_t park, char letter) {
    std::vector<GenObject> objects = parkobjects(park);
    const std::vector<uint8_t> palette = PARK_Palette(letter);
    ToolBytes b;
    put32(b, uint32_t(palette.size() / 4));
    b.insert(b.end(), palette.begin(), palette.end());
    uint32_t groups = 0;
    // Stands, kind 8, get no group. The two loops below must skip the same objects, or the count
    // and the table no longer fit the data.
    for (const GenObject &o : objects) groups += o.kind != 8;
    put32(b, groups);
    for (const GenObject &o : objects)
        if (o.kind != 8) {
            uint32_t bytes = 0;
            // One shade byte per corner, so a wall of 15 quads takes 60 bytes.
            for (const GenPoly &p : o.polygons) bytes += p.corners;
            put32(b, o.kind);
            put32(b, bytes);
        }
    // The groups carry no offsets, so the bytes must follow in the table's order.
    for (const GenObject &o : objects)
        if (o.kind != 8)
            for (const GenPoly &p : o.polygons)
                for (int32_t k = 0; k < p.corners; ++k) b.push_back(p.shade[k]);
    return b;
}

ToolBytes GEN_StadiumLights(int32_t park) { return GEN_StadiumLightsFor(park, 'D'); }

// The shapes and texture list go in once for the park. The object file is repeated unchanged under
// each letter, and only the light banks differ.
ToolBytes GEN_StadiumArchive(int32_t park) {
    const char *code = StadiumRecords[park].code;
    std::vector<ToolEntry> entries;
    entries.push_back({std::string(code) + ".FSH", GEN_ParkShapes(park)});
    entries.push_back({std::string(code) + ".3tx", GEN_ParkTextureList()});
    for (char letter : {'D', 'L', 'N'}) {
        entries.push_back({std::string(code) + letter + ".3ob", GEN_StadiumObjects(park)});
        entries.push_back({std::string(code) + letter + ".3lt", GEN_StadiumLightsFor(park, letter)});
    }
    return TOOL_WriteArchive(entries, 2);
}

// The park number picks the code from StadiumRecords and the dimensions from ParkTable, so both
// tables must list the parks in the same order.
std::vector<ToolEntry> GEN_StadiumArchives() {
    std::vector<ToolEntry> out;
    for (int32_t p = 0; p < STADIUM_COUNT; ++p)
        out.push_back({std::string("x") + StadiumRecords[p].code + ".viv", GEN_StadiumArchive(p)});
    return out;
}
