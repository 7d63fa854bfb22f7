// Inner loops that turn rows of decoded movie samples into window pixels.
// Each 32-bit source word holds four 7-bit samples: two shared ones in
// bytes 0 and 1 and one per pixel in bytes 2 and 3; the colour comes from
// tables the movie player fills for the window's depth.
#pragma once
#include <cstdint>

struct FrameColourTables {
    uint32_t t0[128], t1[128], t2[128];   // by sample: added up to a packed word of three fields
    uint32_t t4[512], t5[512], t6[512];   // by field (bits 23..31, 11..19, 0..8): added up to the pixel
};
extern FrameColourTables FrameColours;

// pixel(a, b, s) of the tables: the shared samples a, b and the pixel's own s.
inline uint32_t framepixel(const FrameColourTables &t, uint32_t a, uint32_t b, uint32_t s) {
    uint32_t w = t.t0[a & 127] + t.t1[b & 127] + t.t2[s & 127];
    return t.t4[w >> 23] + t.t5[(w >> 11) & 0x1FF] + t.t6[w & 0x1FF];
}

// 16-bit: one word a source word, low half from sample 3, high half from sample 2.
void yuvpairs16(const uint32_t *source, uint32_t *destination, int32_t words);
// 32-bit: two words a source word, sample 3's pixel first.
void yuvpairs32(const uint32_t *source, uint32_t *destination, int32_t words);
void yuvrowsblend32(int32_t words, const uint32_t *first, const uint32_t *second, uint32_t *destination);
// Twice as many words out: each word and the next are averaged between them.
// The last word is widened against itself.
void yuvwiden(const uint32_t *source, uint32_t *destination, int32_t words);
void yuvrowswiden(int32_t words, const uint32_t *first, const uint32_t *second, uint32_t *destination);
// Each byte b becomes 2b - (b >> 2) + 16, bytes 0 and 3 exchanged; an even word count.
void yuvstretch(const uint32_t *source, uint32_t *destination, int32_t words);
