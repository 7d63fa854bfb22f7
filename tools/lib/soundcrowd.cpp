// The crowd engine's file: a fixed part of 360 bytes (the loops' patches,
// the wandering excitement's levels and durations, sixteen events and the
// offsets of each loop's volume and bend curves) and the curves after it.
#include <cstring>

#include "datatool.h"

namespace {
void put16(ToolBytes &b, size_t at, int32_t v) {
    b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8);
}
void put32(ToolBytes &b, size_t at, uint32_t v) {
    for (int32_t i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
}  // namespace

ToolBytes TOOL_WriteCrowdFile(const ToolCrowd &c) {
    ToolBytes b(360, 0);
    memcpy(b.data(), "CRDl", 4);
    b[4] = c.version;
    b[6] = c.startevent;
    b[7] = c.share;
    put16(b, 8, c.lowbase), put16(b, 10, c.lowspread);
    put32(b, 12, uint32_t(c.fallbase)), put32(b, 16, uint32_t(c.fallspread));
    put16(b, 20, c.highbase), put16(b, 22, c.highspread);
    put32(b, 24, uint32_t(c.risebase)), put32(b, 28, uint32_t(c.risespread));
    for (int32_t i = 0; i < 8; ++i) b[32 + size_t(i)] = uint8_t(c.patch[i]);
    for (int32_t n = 0; n < 16; ++n) {
        const ToolCrowdEvent &e = c.events[n];
        size_t at = 40 + 16 * size_t(n);
        b[at] = e.defined;
        b[at + 1] = uint8_t(e.patch);
        put16(b, at + 4, e.boost), put16(b, at + 6, e.cap);
        put32(b, at + 8, e.rate), put32(b, at + 12, e.decay);
    }
    for (int32_t i = 0; i < 8; ++i) {
        if (c.patch[i] < 0) continue;
        for (auto [field, curve] : {std::pair{296u, &c.volume[i]}, {328u, &c.bend[i]}}) {
            size_t at = field + 4 * size_t(i);
            put32(b, at, uint32_t(b.size() - at));
            for (int32_t k = 0; k < 512; ++k) b.push_back(uint8_t(k < int32_t(curve->size()) ? (*curve)[size_t(k)] : 0));
        }
    }
    return b;
}
