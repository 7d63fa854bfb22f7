/*
 * Turns packed movie samples into pixels, or into widened or rescaled samples. The pixel routines
 * look each colour up in FrameColours, which has to be filled for the window's depth first. The
 * widening routines keep the sample layout, so their output can go through the pixel routines.
 */
#include "win/yuvspans.h"

FrameColourTables FrameColours;

namespace {
inline uint32_t byteof(uint32_t w, int32_t n) { return (w >> (8 * n)) & 255; }
// Averages four bytes at once. The masks stop bits from crossing between bytes, and the last term
// restores the two halves lost when both are odd: 5 and 7 give 2 + 3 + 1 = 6.
inline uint32_t average(uint32_t a, uint32_t b) { return ((a >> 1) & 0x7F7F7F7F) + ((b >> 1) & 0x7F7F7F7F) + (a & b & 0x01010101); }
inline uint32_t pack(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) { return b0 | b1 << 8 | b2 << 16 | b3 << 24; }
// The word and its successor widened into two.
inline void widen(uint32_t s, uint32_t t, uint32_t *out) {
    // Sample 3 is the left pixel. With s3 = 10, s2 = 20 and the next word's sample 3 = 40, the
    // pixels become 10, 15, 20, 30.
    uint32_t s0 = byteof(s, 0), s1 = byteof(s, 1), s2 = byteof(s, 2), s3 = byteof(s, 3);
    out[0] = pack(s0, s1, (s2 + s3) / 2, s3);
    out[1] = pack((s0 + byteof(t, 0)) / 2, (s1 + byteof(t, 1)) / 2, (s2 + byteof(t, 3)) / 2, s2);
}
inline void pair32(uint32_t s, uint32_t *out) {
    const FrameColourTables &t = FrameColours;
    out[0] = framepixel(t, byteof(s, 0), byteof(s, 1), byteof(s, 3));
    out[1] = framepixel(t, byteof(s, 0), byteof(s, 1), byteof(s, 2));
}
}  // namespace

void yuvpairs16(const uint32_t *source, uint32_t *destination, int32_t words) {
    const FrameColourTables &t = FrameColours;
    for (int32_t i = 0; i < words; ++i) {
        uint32_t s = source[i];
        uint32_t low = framepixel(t, byteof(s, 0), byteof(s, 1), byteof(s, 3)) & 0xFFFF;
        // The mask takes the upper half without a shift, so the tables must hold the 16-bit colour
        // in both halves.
        uint32_t high = framepixel(t, byteof(s, 0), byteof(s, 1), byteof(s, 2)) & 0xFFFF0000;
        destination[i] = low | high;
    }
}

void yuvpairs32(const uint32_t *source, uint32_t *destination, int32_t words) {
    for (int32_t i = 0; i < words; ++i) pair32(source[i], destination + 2 * i);
}

void yuvrowsblend32(int32_t words, const uint32_t *first, const uint32_t *second, uint32_t *destination) {
    for (int32_t i = 0; i < words; ++i) pair32(average(first[i], second[i]), destination + 2 * i);
}

void yuvwiden(const uint32_t *source, uint32_t *destination, int32_t words) {
    for (int32_t i = 0; i < words; ++i)
        widen(source[i], i + 1 < words ? source[i + 1] : source[i], destination + 2 * i);
}

void yuvrowswiden(int32_t words, const uint32_t *first, const uint32_t *second, uint32_t *destination) {
    for (int32_t i = 0; i < words; ++i) {
        uint32_t s = average(first[i], second[i]);
        uint32_t t = i + 1 < words ? average(first[i + 1], second[i + 1]) : s;
        widen(s, t, destination + 2 * i);
    }
}

void yuvstretch(const uint32_t *source, uint32_t *destination, int32_t words) {
    for (int32_t i = 0; i < words; ++i) {
        uint32_t s = source[i], b[4];
        for (int32_t n = 0; n < 4; ++n) {
            uint32_t v = byteof(s, n);
            // A 7-bit sample stays within a byte: 0 gives 16, 64 gives 128 and 127 gives 239.
            b[n] = (2 * v - (v >> 2) + 16) & 255;
        }
        destination[i] = pack(b[3], b[1], b[2], b[0]);
    }
}
