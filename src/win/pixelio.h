// Loads and stores of one pixel of 2, 3 or 4 bytes. Pixels of shapes in files
// sit at any byte offset, so every multi-byte pixel moves through memcpy
// rather than through a cast; the drawing loops rely on these compiling to
// single loads and stores.
#pragma once
#include <cstdint>
#include <cstring>

inline uint32_t ld16(const uint8_t *p) {
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}
inline uint32_t ld24(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }
inline uint32_t ld32(const uint8_t *p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
inline void st16(uint8_t *p, uint32_t v) {
    uint16_t w = uint16_t(v);
    memcpy(p, &w, 2);
}
inline void st24(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
}
inline void st32(uint8_t *p, uint32_t v) { memcpy(p, &v, 4); }
