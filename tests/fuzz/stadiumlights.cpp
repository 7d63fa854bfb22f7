// fuzz-deps: scene stadium
// A ballpark light bank from any bytes: refused with a reason, or every
// group lies inside the copied data and every byte names a palette entry.
// A small park is then coloured from it for both roads and times of day.
#include <cstdlib>

#include "fuzz.h"
#include "scene/stadiumpass.h"
#include "stadium/stadium.h"
#include "stadium/stadiumfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    LightBank bank;
    char why[160] = "";
    if (!STADIUM_ReadLightBank(data, uint32_t(size), &bank, why, sizeof why)) {
        if (!why[0]) abort();
        return 0;
    }
    size_t total = 0;
    for (const LightGroup &g : bank.groups) {
        if (g.data < bank.data.data() || g.data + g.bytes > bank.data.data() + bank.data.size()) abort();
        total += g.bytes;
        for (uint32_t i = 0; i < g.bytes; ++i) {
            if (size_t(g.data[i]) * 4 >= bank.palette.size()) abort();
            (void)STADIUM_PaletteColour(bank, g.data[i]);
        }
        if (STADIUM_LightGroup(bank, g.kind, 0) == nullptr) abort();
    }
    if (total != bank.data.size()) abort();

    // Two objects of the kinds a light bank names most often, with quads,
    // triangles and a polygon of two corners between them.
    static StadiumModel park;
    if (!park.classes[2].count)
        for (int32_t c : {2, 11}) {
            StadiumObject &o = park.classes[c].objects[0];
            park.classes[c].count = 1;
            o.kind = c == 2 ? 1u : 0x10000u;
            o.vertexcount = 4;
            o.vertices = {0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10};
            for (uint16_t k = 0; k < 3; ++k) {
                StadiumPolygon p{};
                p.corners = uint16_t(2 + k);
                p.row = uint16_t(k * 15);
                p.texture = k;
                p.vertex[0] = 0, p.vertex[1] = 1, p.vertex[2] = 2, p.vertex[3] = 3;
                o.polygons.push_back(p);
            }
            o.polygoncount = 3;
        }
    StadiumRenderSet set;
    for (int32_t road = 0; road < 4; ++road) {
        STADIUM_BuildRenderPolygons(park, bank, road & 1, road >> 1, [](uint16_t t) { return int32_t(t == 1); },
                                    &set);
        for (const RenderPolygon &p : set.polygons)
            if (p.type < 0 || p.type > 2) abort();
    }
    return 0;
}
