// The library's integer maths: sines from one quarter-wave table, arc
// tangents at two angle resolutions, vector lengths, an exact integer square
// root, the fixed-point viewport and 64-bit helpers. Values are 16.16 fixed
// point (65536 = 1.0) unless stated. Directions are in 1/1024 turn (256 = a
// quarter turn), angles in 1/65536 turn (0x4000 = a quarter turn); only the
// low 10 or 16 bits of either matter.
#pragma once
#include <array>
#include <cstdint>

extern const std::array<int32_t, 257> SineTable;      // a quarter wave, 0..65536
extern const std::array<uint8_t, 257> AtanTable;      // atan(i / 256) in directions, 0..128
extern const std::array<uint32_t, 258> AtanTable16;   // atan(i / 256) in angles, 0..8192, 8192 repeated
extern const std::array<uint8_t, 257> SqrtTable;      // 16 sqrt(i), the last entry 255

struct Vec3 {
    int32_t x, y, z;
};

// Table sine and cosine of a direction.
int32_t dirsin(int32_t direction);
int32_t dircos(int32_t direction);
void dirsincos(int32_t direction, int32_t *sine, int32_t *cosine);
// Sine and cosine of an angle, corrected along the tangent between entries.
int32_t angsin(int32_t angle);
int32_t angcos(int32_t angle);
void angsincos(int32_t angle, int32_t *sine, int32_t *cosine);
int32_t diratan2(int32_t y, int32_t x);   // -512..512, 0 along +x, 256 along +y
int32_t angatan2(int32_t y, int32_t x);   // -0x8000..0x8000

// Lengths without a multiplication. The supported range is -65535..65535
// per component; wider ones are computed in 64 bits rather than wrapping.
int32_t length2d(int32_t x, int32_t y);
int32_t length3d(const Vec3 &v);
int32_t distance3d(const Vec3 &a, const Vec3 &b);
void vecsub(const Vec3 &a, const Vec3 &b, Vec3 *out);
void normalise3d(const Vec3 &v, Vec3 *out);   // 16.16 unit vector; (1, 0, 0) for a zero vector
uint32_t isqrt(uint32_t n);                   // floor(sqrt(n)), exact

struct FixedViewportRecord {
    int32_t halfwidth, halfheight;
    int32_t originx, originy;
    int32_t centrex, centrey;      // origin plus half size
    int32_t hscale, vscale;
    int32_t flags;
    int32_t hangle, vangle;        // field-of-view half-angles, directions
    int32_t aspect;                // 16.16
};
extern FixedViewportRecord FixedViewport;

void setviewportdeg(int32_t hdegrees, int32_t vdegrees, int32_t width, int32_t height);
void setviewport(int32_t hangle, int32_t vangle, int32_t width, int32_t height);
void setvieworigin(int32_t x, int32_t y);

// 64-bit values as the two 32-bit words the callers keep them in.
struct Word64 {
    uint32_t low, high;
};
void umul64(uint32_t a, uint32_t b, Word64 *out);
void smul64(int32_t a, int32_t b, Word64 *out);
// (high x 2^32 + low) / divisor, the quotient's low 32 bits; a zero divisor
// answers 0xFFFFFFFF instead of faulting.
uint32_t udiv64(uint32_t low, uint32_t high, uint32_t divisor);
int32_t sdiv64(uint32_t low, uint32_t high, int32_t divisor);
int32_t srem64(uint32_t low, uint32_t high, int32_t divisor);
void add64(Word64 *out, const Word64 &a, const Word64 &b);
void neg64(Word64 *out, uint32_t low, uint32_t high);
void i64shl(int32_t value, uint32_t n, Word64 *out);
