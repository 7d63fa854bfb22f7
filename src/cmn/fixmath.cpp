/*
 * Does trigonometry, vector lengths, square roots and viewport scaling in integers, mostly from
 * tables. A full turn is 1024 in directions and 65536 in angles; sines and cosines are 16.16, so
 * 65536 is 1.0. Arc tangents divide the smaller component by the larger, look the ratio up and let
 * octant place the result; the length routines build on that, and normalise3d on them. setviewport
 * and setvieworigin share the FixedViewport record. The routines at the end work on 64-bit values
 * held as two 32-bit words.
 */
#include "cmn/fixmath.h"

// The tables are the program's own constants, not recomputed: four sine
// entries (105, 142, 144, 222) sit one below the floor of the exact value,
// and every angle the game stores depends on them as they are.
const std::array<int32_t, 257> SineTable = {
    0, 402, 804, 1206, 1608, 2010, 2412, 2814, 3215, 3617, 4018, 4420,
    4821, 5222, 5622, 6023, 6423, 6823, 7223, 7623, 8022, 8421, 8819, 9218,
    9616, 10013, 10410, 10807, 11204, 11600, 11995, 12390, 12785, 13179, 13573, 13966,
    14359, 14751, 15142, 15533, 15923, 16313, 16702, 17091, 17479, 17866, 18253, 18638,
    19024, 19408, 19792, 20175, 20557, 20938, 21319, 21699, 22078, 22456, 22833, 23210,
    23586, 23960, 24334, 24707, 25079, 25450, 25820, 26189, 26557, 26925, 27291, 27656,
    28020, 28383, 28745, 29105, 29465, 29824, 30181, 30538, 30893, 31247, 31600, 31952,
    32302, 32651, 32999, 33346, 33692, 34036, 34379, 34721, 35061, 35400, 35738, 36074,
    36409, 36743, 37075, 37406, 37736, 38064, 38390, 38716, 39039, 39361, 39682, 40002,
    40319, 40636, 40950, 41263, 41575, 41885, 42194, 42501, 42806, 43110, 43412, 43712,
    44011, 44308, 44603, 44897, 45189, 45480, 45768, 46055, 46340, 46624, 46906, 47186,
    47464, 47740, 48015, 48288, 48558, 48828, 49095, 49360, 49624, 49886, 50145, 50403,
    50659, 50914, 51166, 51416, 51665, 51911, 52155, 52398, 52639, 52877, 53114, 53348,
    53581, 53811, 54040, 54266, 54491, 54713, 54933, 55152, 55368, 55582, 55794, 56004,
    56212, 56417, 56621, 56822, 57022, 57219, 57414, 57606, 57797, 57986, 58172, 58356,
    58538, 58718, 58895, 59070, 59243, 59414, 59583, 59749, 59913, 60075, 60235, 60392,
    60547, 60700, 60850, 60998, 61144, 61288, 61429, 61568, 61705, 61839, 61971, 62100,
    62228, 62353, 62475, 62596, 62714, 62829, 62942, 63053, 63162, 63268, 63371, 63473,
    63571, 63668, 63762, 63854, 63943, 64030, 64114, 64197, 64276, 64353, 64428, 64501,
    64571, 64638, 64703, 64766, 64826, 64884, 64939, 64992, 65043, 65091, 65136, 65179,
    65220, 65258, 65294, 65327, 65358, 65386, 65412, 65436, 65457, 65475, 65491, 65505,
    65516, 65524, 65531, 65534, 65536,
};

// Indexed by a ratio from 0 to 1 in 256 steps; the result is a direction from 0 to 128, an eighth
// of a turn.
const std::array<uint8_t, 257> AtanTable = {
    0, 1, 1, 2, 3, 3, 4, 4, 5, 6, 6, 7, 8, 8, 9, 10, 10, 11, 11, 12,
    13, 13, 14, 15, 15, 16, 16, 17, 18, 18, 19, 20, 20, 21, 22, 22, 23, 23, 24, 25,
    25, 26, 27, 27, 28, 28, 29, 30, 30, 31, 31, 32, 33, 33, 34, 34, 35, 36, 36, 37,
    38, 38, 39, 39, 40, 41, 41, 42, 42, 43, 44, 44, 45, 45, 46, 46, 47, 48, 48, 49,
    49, 50, 51, 51, 52, 52, 53, 53, 54, 55, 55, 56, 56, 57, 57, 58, 58, 59, 60, 60,
    61, 61, 62, 62, 63, 63, 64, 65, 65, 66, 66, 67, 67, 68, 68, 69, 69, 70, 70, 71,
    71, 72, 72, 73, 74, 74, 75, 75, 76, 76, 77, 77, 78, 78, 79, 79, 80, 80, 81, 81,
    82, 82, 83, 83, 84, 84, 84, 85, 85, 86, 86, 87, 87, 88, 88, 89, 89, 90, 90, 91,
    91, 91, 92, 92, 93, 93, 94, 94, 95, 95, 96, 96, 96, 97, 97, 98, 98, 99, 99, 99,
    100, 100, 101, 101, 102, 102, 102, 103, 103, 104, 104, 104, 105, 105, 106, 106, 106, 107, 107, 108,
    108, 108, 109, 109, 110, 110, 110, 111, 111, 112, 112, 112, 113, 113, 113, 114, 114, 115, 115, 115,
    116, 116, 116, 117, 117, 118, 118, 118, 119, 119, 119, 120, 120, 120, 121, 121, 121, 122, 122, 122,
    123, 123, 123, 124, 124, 124, 125, 125, 125, 126, 126, 126, 127, 127, 127, 128, 128,
};

const std::array<uint32_t, 258> AtanTable16 = {
    0, 41, 81, 122, 163, 204, 244, 285, 326, 367, 407, 448, 489, 529,
    570, 610, 651, 692, 732, 773, 813, 854, 894, 935, 975, 1015, 1056, 1096,
    1136, 1177, 1217, 1257, 1297, 1337, 1377, 1417, 1457, 1497, 1537, 1577, 1617, 1656,
    1696, 1736, 1775, 1815, 1854, 1894, 1933, 1973, 2012, 2051, 2090, 2129, 2168, 2207,
    2246, 2285, 2324, 2363, 2401, 2440, 2478, 2517, 2555, 2594, 2632, 2670, 2708, 2746,
    2784, 2822, 2860, 2897, 2935, 2973, 3010, 3047, 3085, 3122, 3159, 3196, 3233, 3270,
    3307, 3344, 3380, 3417, 3453, 3490, 3526, 3562, 3599, 3635, 3670, 3706, 3742, 3778,
    3813, 3849, 3884, 3920, 3955, 3990, 4025, 4060, 4095, 4129, 4164, 4199, 4233, 4267,
    4302, 4336, 4370, 4404, 4438, 4471, 4505, 4539, 4572, 4605, 4639, 4672, 4705, 4738,
    4771, 4803, 4836, 4869, 4901, 4933, 4966, 4998, 5030, 5062, 5094, 5125, 5157, 5188,
    5220, 5251, 5282, 5313, 5344, 5375, 5406, 5437, 5467, 5498, 5528, 5559, 5589, 5619,
    5649, 5679, 5708, 5738, 5768, 5797, 5826, 5856, 5885, 5914, 5943, 5972, 6000, 6029,
    6058, 6086, 6114, 6142, 6171, 6199, 6227, 6254, 6282, 6310, 6337, 6365, 6392, 6419,
    6446, 6473, 6500, 6527, 6554, 6580, 6607, 6633, 6660, 6686, 6712, 6738, 6764, 6790,
    6815, 6841, 6867, 6892, 6917, 6943, 6968, 6993, 7018, 7043, 7068, 7092, 7117, 7141,
    7166, 7190, 7214, 7238, 7262, 7286, 7310, 7334, 7358, 7381, 7405, 7428, 7451, 7475,
    7498, 7521, 7544, 7566, 7589, 7612, 7635, 7657, 7679, 7702, 7724, 7746, 7768, 7790,
    7812, 7834, 7856, 7877, 7899, 7920, 7942, 7963, 7984, 8005, 8026, 8047, 8068, 8089,
    8110, 8131, 8151, 8172, 8192, 8192,
};

// Entry i is 16 times the square root of i, cut to a whole number. The last would be 256 and is
// held at 255 to fit a byte.
const std::array<uint8_t, 257> SqrtTable = {
    0, 16, 22, 27, 32, 35, 39, 42, 45, 48, 50, 53, 55, 57, 59, 61, 64, 65, 67, 69,
    71, 73, 75, 76, 78, 80, 81, 83, 84, 86, 87, 89, 90, 91, 93, 94, 96, 97, 98, 99,
    101, 102, 103, 104, 106, 107, 108, 109, 110, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122,
    123, 124, 125, 126, 128, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142,
    143, 144, 144, 145, 146, 147, 148, 149, 150, 150, 151, 152, 153, 154, 155, 155, 156, 157, 158, 159,
    160, 160, 161, 162, 163, 163, 164, 165, 166, 167, 167, 168, 169, 170, 170, 171, 172, 173, 173, 174,
    175, 176, 176, 177, 178, 178, 179, 180, 181, 181, 182, 183, 183, 184, 185, 185, 186, 187, 187, 188,
    189, 189, 190, 191, 192, 192, 193, 193, 194, 195, 195, 196, 197, 197, 198, 199, 199, 200, 201, 201,
    202, 203, 203, 204, 204, 205, 206, 206, 207, 208, 208, 209, 209, 210, 211, 211, 212, 212, 213, 214,
    214, 215, 215, 216, 217, 217, 218, 218, 219, 219, 220, 221, 221, 222, 222, 223, 224, 224, 225, 225,
    226, 226, 227, 227, 228, 229, 229, 230, 230, 231, 231, 232, 232, 233, 234, 234, 235, 235, 236, 236,
    237, 237, 238, 238, 239, 240, 240, 241, 241, 242, 242, 243, 243, 244, 244, 245, 245, 246, 246, 247,
    247, 248, 248, 249, 249, 250, 250, 251, 251, 252, 252, 253, 253, 254, 254, 255, 255,
};

FixedViewportRecord FixedViewport = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10000};

namespace {

// Negating as unsigned gives 0x80000000 for the lowest int32_t, where a signed negation would
// overflow.
uint32_t magnitude(int32_t v) { return v < 0 ? 0u - uint32_t(v) : uint32_t(v); }

uint64_t join64(uint32_t low, uint32_t high) { return (uint64_t(high) << 32) | low; }

void split64(uint64_t v, Word64 *out) {
    out->low = uint32_t(v);
    out->high = uint32_t(v >> 32);
}

// The octant of a vector from the arc tangent t of the smaller magnitude
// over the larger; quarter and half are 256 and 512 in directions, 0x4000
// and 0x8000 in angles.
int32_t octant(int32_t y, int32_t x, bool xlarger, int32_t t, int32_t quarter) {
    int32_t half = 2 * quarter;
    // Zero counts as positive, so y = 0 with x negative gives +half. With quarter 256 and t = 10,
    // a vector just above the negative x axis gives 512 - 10 = 502.
    if (x >= 0 && y >= 0)
        return xlarger ? t : quarter - t;
    if (y >= 0)
        return xlarger ? half - t : quarter + t;
    if (x >= 0)
        return xlarger ? -t : t - quarter;
    return xlarger ? t - half : -quarter - t;
}

// The smaller magnitude over the larger as a 32-bit fraction.
uint32_t ratio32(uint32_t smaller, uint32_t larger) { return uint32_t((uint64_t(smaller) << 32) / larger); }

}  // namespace

int32_t dirsin(int32_t direction) {
    uint32_t d = uint32_t(direction);
    // The low eight bits index within a quarter and the next two choose it, so directions wrap,
    // negative ones too. Direction 300 is quarter 1 with i = 44 and reads entry 212, 63162;
    // direction -1 gives -SineTable[1], -402.
    uint32_t i = d & 255;
    switch ((d >> 8) & 3) {
    case 0: return SineTable[i];
    case 1: return SineTable[256 - i];
    case 2: return -SineTable[i];
    default: return -SineTable[256 - i];
    }
}

int32_t dircos(int32_t direction) { return dirsin(int32_t(uint32_t(direction) + 256u)); }

void dirsincos(int32_t direction, int32_t *sine, int32_t *cosine) {
    *sine = dirsin(direction);
    *cosine = dircos(direction);
}

// The six bits below a direction, in radians, correct the table values along
// the tangent: sine + cosine x f and cosine - sine x f. The products stay
// within 32 bits (16384 x 50667 at most).
void angsincos(int32_t angle, int32_t *sine, int32_t *cosine) {
    // The shift rounds down, so the remaining six bits add forward for negative angles too: angle
    // -1 is direction -1 plus 63/64.
    int32_t d = angle >> 6;
    int32_t s = dirsin(d);
    int32_t c = dircos(d);
    // f holds radians with 23 fraction bits; the shifts by 2 and 21 remove them together. For
    // angle 32, f is 25735 and the sine is 16384 x 25735 >> 21 = 201, halfway between the table
    // values 0 and 402.
    int32_t f = ((angle & 63) * 0x6487E) >> 9;
    *sine = s + (((c >> 2) * f) >> 21);
    *cosine = c - (((s >> 2) * f) >> 21);
}

int32_t angsin(int32_t angle) {
    int32_t s, c;
    angsincos(angle, &s, &c);
    return s;
}

int32_t angcos(int32_t angle) {
    int32_t s, c;
    angsincos(angle, &s, &c);
    return c;
}

int32_t diratan2(int32_t y, int32_t x) {
    uint32_t ay = magnitude(y), ax = magnitude(x);
    // Equal magnitudes are settled first: the ratio 1 does not fit a 32-bit fraction, and 0 over 0
    // would divide by zero. The zero vector gives 128.
    if (ay == ax)
        return octant(y, x, true, 128, 256);
    bool xlarger = ax > ay;
    uint32_t q = xlarger ? ratio32(ay, ax) : ratio32(ax, ay);
    // Rounds the fraction to the nearest of 256 steps. For y = 1, x = 2, q is 0x80000000, the
    // index 128 and the direction 76; swapping y and x gives 256 - 76 = 180.
    int32_t t = AtanTable[((q >> 23) + 1) >> 1];
    return octant(y, x, xlarger, t, 256);
}

int32_t angatan2(int32_t y, int32_t x) {
    uint32_t ay = magnitude(y), ax = magnitude(x);
    if (ay == ax)
        return octant(y, x, true, 0x2000, 0x4000);
    bool xlarger = ax > ay;
    uint32_t q = xlarger ? ratio32(ay, ax) : ratio32(ax, ay);
    // The top eight bits pick the entry, the next sixteen the way to the following one. For y = 1,
    // x = 3, k is 85 and g is 21845: 3344 + (36 x 21845 >> 16) = 3355. k is at most 255, so k + 1
    // stays inside the table.
    uint32_t k = q >> 24;
    int32_t g = int32_t((q >> 8) & 0xFFFF);
    int32_t a0 = int32_t(AtanTable16[k]), a1 = int32_t(AtanTable16[k + 1]);
    int32_t t = a0 + (((a1 - a0) * g) >> 16);
    return octant(y, x, xlarger, t, 0x4000);
}

// The component along the nearer axis over the cosine of the angle from it.
// The dividend is 64-bit, so components beyond 65535 give their length
// instead of a wrapped one.
int32_t length2d(int32_t x, int32_t y) {
    int32_t d = diratan2(y, x);
    if (d < 0)
        d = -d;
    if (d > 256)
        d = 512 - d;
    // Dividing by the larger of sine and cosine keeps the divisor well away from 0. For (3, 4), d
    // is 151 and 131072 / 26199 gives 5; the zero vector gives 0.
    if (d > 128)
        return int32_t(uint32_t((int64_t(magnitude(y)) << 15) / (dirsin(d) >> 1)));
    return int32_t(uint32_t((int64_t(magnitude(x)) << 15) / (dircos(d) >> 1)));
}

int32_t length3d(const Vec3 &v) { return length2d(length2d(v.x, v.y), v.z); }

void vecsub(const Vec3 &a, const Vec3 &b, Vec3 *out) {
    out->x = int32_t(uint32_t(a.x) - uint32_t(b.x));
    out->y = int32_t(uint32_t(a.y) - uint32_t(b.y));
    out->z = int32_t(uint32_t(a.z) - uint32_t(b.z));
}

int32_t distance3d(const Vec3 &a, const Vec3 &b) {
    Vec3 d;
    vecsub(a, b, &d);
    return length3d(d);
}

void normalise3d(const Vec3 &v, Vec3 *out) {
    uint32_t m = magnitude(v.x);
    if (magnitude(v.y) > m)
        m = magnitude(v.y);
    if (magnitude(v.z) > m)
        m = magnitude(v.z);
    int s = 0;
    // These steps bring the largest component down to 0x40000 or less before length3d; vectors up
    // to 0x8000 keep all their bits. A largest component of 0x1000000 is shifted by 8 + 2 = 10 to
    // 0x4000.
    if (m > 0x800000) {
        m >>= 8;
        s = 8;
    }
    if (m > 0x200000) {
        m >>= 4;
        s += 4;
    }
    if (m > 0x100000) {
        m >>= 2;
        s += 2;
    }
    if (m > 0x8000)
        s += 2;
    Vec3 w = {v.x >> s, v.y >> s, v.z >> s};
    int32_t length = m == 0 ? 0 : length3d(w);
    // A zero vector has no direction and comes out as the unit x vector.
    if (length <= 0) {
        *out = {0x10000, 0, 0};
        return;
    }
    // The shifted components reach 0x40000, so the 16.16 quotient needs a
    // 64-bit dividend.
    out->x = int32_t((int64_t(w.x) * 65536) / length);
    out->y = int32_t((int64_t(w.y) * 65536) / length);
    out->z = int32_t((int64_t(w.z) * 65536) / length);
}

// Bounds from the byte table, then at most eight halving steps.
uint32_t isqrt(uint32_t n) {
    const auto &S = SqrtTable;
    if (n >= 0x10000) {
        uint32_t low, high;
        if (n >= 0x1000000) {
            uint32_t t = n >> 24;
            low = S[t] * 256u;
            high = S[t + 1] * 256u + 256u;
        } else {
            uint32_t t = n >> 16;
            low = S[t] * 16u;
            high = S[t + 1] * 16u + 16u;
        }
        // low squared stays at or below n and high squared above it. For n = 1000000 the bounds
        // 976 and 1040 close in to 1000 and 1001. high is at most 65536, so mid squared fits 32
        // bits.
        while (high - low >= 2) {
            uint32_t mid = (low + high) / 2;
            if (mid * mid <= n)
                low = mid;
            else
                high = mid;
        }
        return low;
    }
    if (n < 256)
        return n == 0 ? 0 : S[n] >> 4;
    uint32_t b = n >> 8, low, high;
    // Each branch shifts n so that the table index is 64 to 255, where neighbouring entries differ
    // by at most 1, then scales the entry back.
    if (b & 0xC0) {
        low = S[n >> 8];
        high = S[(n >> 8) + 1];
    } else if (b & 0xF0) {
        low = S[n >> 6] >> 1;
        high = S[(n >> 6) + 1] >> 1;
    } else if (b & 0x0C) {
        low = S[n >> 4] >> 2;
        high = S[(n >> 4) + 1] >> 2;
    } else {
        low = S[n >> 2] >> 3;
        high = S[(n >> 2) + 1] >> 3;
    }
    uint32_t h = high + 1;
    // The root is low or low + 1, so one test decides. For n = 10000 the table gives 99 and 100, h
    // is 101, and 100 squared passes.
    if (h - low > 1) {
        uint32_t m = (h + low) / 2;
        if (m * m <= n)
            return m;
    }
    return low;
}

void setviewportdeg(int32_t hdegrees, int32_t vdegrees, int32_t width, int32_t height) {
    // Turns degrees into directions, dropping the fraction: 90 becomes 256 and 60 becomes 170.
    setviewport(int32_t(int64_t(hdegrees) * 1024 / 360), int32_t(int64_t(vdegrees) * 1024 / 360), width, height);
}

// A half-angle whose sine is 0 (no field of view) gives a zero scale rather
// than a division fault.
void setviewport(int32_t hangle, int32_t vangle, int32_t width, int32_t height) {
    FixedViewportRecord &v = FixedViewport;
    v.halfwidth = width >> 1;
    v.halfheight = height >> 1;
    v.centrex = int32_t(uint32_t(v.originx) + uint32_t(v.halfwidth));
    v.centrey = int32_t(uint32_t(v.originy) + uint32_t(v.halfheight));
    v.hangle = hangle;
    v.vangle = vangle;
    int32_t sx = dirsin(hangle);
    // Half the width over the tangent of hangle: width 640 at direction 128, 45 degrees, gives
    // 320.
    v.hscale = sx ? int32_t(int64_t(v.halfwidth) * dircos(hangle) / sx) : 0;
    // A vangle of 0 selects the other branch: the vertical scale then follows the horizontal one
    // times the 16.16 aspect already in the record, rounded by the added 0x8000.
    if (vangle != 0) {
        int32_t sy = dirsin(vangle);
        v.vscale = sy ? -int32_t(int64_t(v.halfheight) * dircos(vangle) / sy) : 0;
    } else {
        v.vscale = -int32_t((int64_t(v.hscale) * v.aspect + 0x8000) >> 16);
        v.vangle = diratan2(v.vscale, v.halfheight);
    }
}

void setvieworigin(int32_t x, int32_t y) {
    FixedViewportRecord &v = FixedViewport;
    v.originx = x;
    v.originy = y;
    v.centrex = int32_t(uint32_t(x) + uint32_t(v.halfwidth));
    v.centrey = int32_t(uint32_t(y) + uint32_t(v.halfheight));
}

void umul64(uint32_t a, uint32_t b, Word64 *out) { split64(uint64_t(a) * b, out); }

void smul64(int32_t a, int32_t b, Word64 *out) { split64(uint64_t(int64_t(a) * b), out); }

uint32_t udiv64(uint32_t low, uint32_t high, uint32_t divisor) {
    // A zero divisor answers the largest value instead of faulting; a quotient beyond 32 bits
    // keeps its low word.
    if (divisor == 0)
        return 0xFFFFFFFFu;
    return uint32_t(join64(low, high) / divisor);
}

int32_t sdiv64(uint32_t low, uint32_t high, int32_t divisor) {
    // Divides magnitudes and restores the sign, so the result rounds toward zero: -7 / 2 gives -3.
    // A zero divisor gives -1, or 1 for a negative dividend.
    bool negdividend = int32_t(high) < 0;
    bool negdivisor = divisor < 0;
    Word64 m = {low, high};
    if (negdividend)
        neg64(&m, low, high);
    uint32_t q = udiv64(m.low, m.high, magnitude(divisor));
    return int32_t(negdividend != negdivisor ? 0u - q : q);
}

int32_t srem64(uint32_t low, uint32_t high, int32_t divisor) {
    Word64 product, negated, sum;
    // Dividend minus quotient times divisor, so the sign follows the dividend: -7 by 2 leaves -1.
    // A zero divisor returns the dividend's low word.
    smul64(sdiv64(low, high, divisor), divisor, &product);
    neg64(&negated, product.low, product.high);
    add64(&sum, {low, high}, negated);
    return int32_t(sum.low);
}

// Both operands are joined before out is written, so out may be one of them.
void add64(Word64 *out, const Word64 &a, const Word64 &b) { split64(join64(a.low, a.high) + join64(b.low, b.high), out); }

void neg64(Word64 *out, uint32_t low, uint32_t high) { split64(0 - join64(low, high), out); }

void i64shl(int32_t value, uint32_t n, Word64 *out) {
    // A shift of 64 or more is undefined in C++, so it is answered with 0; the value is
    // sign-extended first.
    split64(n < 64 ? uint64_t(int64_t(value)) << n : 0, out);
}
