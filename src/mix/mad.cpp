/*
 * Decodes coded pictures one 16 by 16 macroblock at a time into 32-bit units of two pixels, and
 * passes sound streams on to the stream library. MAD_StartFrame must come first: it builds the
 * code tables once, sets up the bit reader and works out the dequantising factors. Each
 * MAD_DecodeMacroblock call then reads on from where the last one stopped, making six blocks from
 * coded coefficients or from displaced reference pixels, and packs them. Reader, factors and block
 * buffers sit in one shared Decoder, so only one frame can be in progress. An error lasts until
 * the next MAD_StartFrame.
 */
#include "mix/mad.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "mix/soundplay.h"
#include "mix/stream.h"

// The run/level code of MPEG-1 video's non-first coefficients (ISO/IEC
// 11172-2, Annex B), written as strings of bits without the sign.
namespace {
// A code means: skip run zero coefficients, then store one of size level. "0101" skips two and
// stores 1 or -1, by the sign bit that follows the code.
struct CodeText {
    const char *bits;
    uint8_t run, level;
};
// The list must fill all MAD_CODES entries: a shorter one would still compile, but leave null
// strings for fromtext to read.
constexpr CodeText Texts[MAD_CODES] = {
    {"11", 0, 1},               {"011", 1, 1},              {"0100", 0, 2},             {"0101", 2, 1},
    {"00101", 0, 3},            {"00111", 3, 1},            {"00110", 4, 1},            {"000110", 1, 2},
    {"000111", 5, 1},           {"000101", 6, 1},           {"000100", 7, 1},           {"0000110", 0, 4},
    {"0000100", 2, 2},          {"0000111", 8, 1},          {"0000101", 9, 1},          {"00100110", 0, 5},
    {"00100001", 0, 6},         {"00100101", 1, 3},         {"00100100", 3, 2},         {"00100111", 10, 1},
    {"00100011", 11, 1},        {"00100010", 12, 1},        {"00100000", 13, 1},        {"0000001010", 0, 7},
    {"0000001100", 1, 4},       {"0000001011", 2, 3},       {"0000001111", 4, 2},       {"0000001001", 5, 2},
    {"0000001110", 14, 1},      {"0000001101", 15, 1},      {"0000001000", 16, 1},      {"000000011101", 0, 8},
    {"000000011000", 0, 9},     {"000000010011", 0, 10},    {"000000010000", 0, 11},    {"000000011011", 1, 5},
    {"000000010100", 2, 4},     {"000000011100", 3, 3},     {"000000010010", 4, 3},     {"000000011110", 6, 2},
    {"000000010101", 7, 2},     {"000000010001", 8, 2},     {"000000011111", 17, 1},    {"000000011010", 18, 1},
    {"000000011001", 19, 1},    {"000000010111", 20, 1},    {"000000010110", 21, 1},    {"0000000011010", 0, 12},
    {"0000000011001", 0, 13},   {"0000000011000", 0, 14},   {"0000000010111", 0, 15},   {"0000000010110", 1, 6},
    {"0000000010101", 1, 7},    {"0000000010100", 2, 5},    {"0000000010011", 3, 4},    {"0000000010010", 5, 3},
    {"0000000010001", 9, 2},    {"0000000010000", 10, 2},   {"0000000011111", 22, 1},   {"0000000011110", 23, 1},
    {"0000000011101", 24, 1},   {"0000000011100", 25, 1},   {"0000000011011", 26, 1},   {"00000000011111", 0, 16},
    {"00000000011110", 0, 17},  {"00000000011101", 0, 18},  {"00000000011100", 0, 19},  {"00000000011011", 0, 20},
    {"00000000011010", 0, 21},  {"00000000011001", 0, 22},  {"00000000011000", 0, 23},  {"00000000010111", 0, 24},
    {"00000000010110", 0, 25},  {"00000000010101", 0, 26},  {"00000000010100", 0, 27},  {"00000000010011", 0, 28},
    {"00000000010010", 0, 29},  {"00000000010001", 0, 30},  {"00000000010000", 0, 31},  {"000000000011000", 0, 32},
    {"000000000010111", 0, 33}, {"000000000010110", 0, 34}, {"000000000010101", 0, 35}, {"000000000010100", 0, 36},
    {"000000000010011", 0, 37}, {"000000000010010", 0, 38}, {"000000000010001", 0, 39}, {"000000000010000", 0, 40},
    {"000000000011111", 1, 8},  {"000000000011110", 1, 9},  {"000000000011101", 1, 10}, {"000000000011100", 1, 11},
    {"000000000011011", 1, 12}, {"000000000011010", 1, 13}, {"000000000011001", 1, 14}, {"0000000000010011", 1, 15},
    {"0000000000010010", 1, 16}, {"0000000000010001", 1, 17}, {"0000000000010000", 1, 18}, {"0000000000010100", 6, 3},
    {"0000000000011010", 11, 2}, {"0000000000011001", 12, 2}, {"0000000000011000", 13, 2}, {"0000000000010111", 14, 2},
    {"0000000000010110", 15, 2}, {"0000000000010101", 16, 2}, {"0000000000011111", 27, 1}, {"0000000000011110", 28, 1},
    {"0000000000011101", 29, 1}, {"0000000000011100", 30, 1}, {"0000000000011011", 31, 1},
};

// Leading zeros vanish in the number, so the length is kept with it: "0100" gives bits 4 and
// length 4, "00100" would give bits 4 and length 5.
MadCode fromtext(const CodeText &t) {
    uint16_t bits = 0;
    uint8_t length = 0;
    for (const char *p = t.bits; *p; ++p, ++length) bits = uint16_t(bits << 1 | (*p == '1'));
    return MadCode{bits, length, t.run, t.level};
}
struct CodeList {
    MadCode codes[MAD_CODES];
    CodeList() {
        for (int32_t i = 0; i < MAD_CODES; ++i) codes[i] = fromtext(Texts[i]);
    }
};
const CodeList Built;
}  // namespace

// The address is fixed, but the codes behind it are filled in by Built's constructor. Static
// constructors in other files can't count on them.
const MadCode *const MadCodes = Built.codes;

// Turns a place in coding order into a row-major index: the third coefficient (index 2) goes to 8,
// which is row 1, column 0.
const uint8_t MadZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                               12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                               35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                               58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
const uint8_t MadIntraMatrix[64] = {8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37,
                                    19, 22, 26, 27, 29, 34, 34, 38, 22, 22, 26, 27, 29, 34, 37, 40,
                                    22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58,
                                    26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};

namespace {
// K_BAD has to stay 0: T starts zeroed, so a bit pattern that no code claims is rejected without
// being filled in.
enum : uint8_t { K_BAD, K_CODE, K_EOB, K_ESC };
struct Lookup {
    uint8_t kind, length, run, level;
};
struct Tables {
    Lookup shortcodes[4096];  // by the next 12 bits, when the first 8 are not all 0
    Lookup longcodes[256];    // by the 8 bits after eight zeros
    uint8_t clamp[256];
    int32_t scale[64];        // round(8192 / (s_u s_v))
    bool built = false;
};
Tables T;

void place(uint16_t bits, int32_t length, Lookup entry) {
    if (length <= 12) {
        // The code fills each slot whose index starts with its bits, so one lookup finds it
        // whatever follows. "011" has 9 free bits and takes the 512 slots from 1536.
        uint32_t first = uint32_t(bits) << (12 - length);
        for (uint32_t i = 0; i < (1u << (12 - length)); ++i) T.shortcodes[first + i] = entry;
    } else {
        // Codes over 12 bits all start with eight zeros, so only the bits after those form the
        // index. "0000000011010" leaves 11010, which is 26, and takes the 8 slots from 208.
        uint32_t low = bits & ((1u << (length - 8)) - 1);
        uint32_t first = low << (16 - length);
        for (uint32_t i = 0; i < (1u << (16 - length)); ++i) T.longcodes[first + i] = entry;
    }
}

void buildtables() {
    for (int32_t i = 0; i < MAD_CODES; ++i)
        place(MadCodes[i].bits, MadCodes[i].length, Lookup{K_CODE, MadCodes[i].length, MadCodes[i].run, MadCodes[i].level});
    place(MAD_EOB, MAD_EOBLENGTH, Lookup{K_EOB, MAD_EOBLENGTH, 0, 0});
    place(MAD_ESCAPE, MAD_ESCLENGTH, Lookup{K_ESC, MAD_ESCLENGTH, 0, 0});
    for (int32_t b = 0; b < 256; ++b) {
        // The index is a byte read as signed: 200 stands for -56 and gives 8, while 100 is limited
        // to 63 and gives 127. Stored pixels thus run from 0 to 127, with 64 as the middle.
        int32_t s = int8_t(uint8_t(b));
        T.clamp[b] = uint8_t((s < -64 ? -64 : s > 63 ? 63 : s) + 64);
    }
    double sk[8];
    for (int32_t k = 0; k < 8; ++k) sk[k] = k ? std::sqrt(2.0) * std::cos(k * M_PI / 16) : 1.0;
    for (int32_t u = 0; u < 8; ++u)
        for (int32_t v = 0; v < 8; ++v) T.scale[u * 8 + v] = int32_t(std::lround(8192.0 / (sk[u] * sk[v])));
    T.built = true;
}

// Bits from 16-bit little-endian words, most significant first; reading past
// the last word gives zeros and marks the frame broken.
struct BitReader {
    const uint8_t *data = nullptr;
    uint32_t words = 0, next = 0;
    uint64_t window = 0;  // next bit at the top
    int32_t valid = 0;
    uint64_t used = 0, total = 0;
    void refill() {
        // Leaves at least 49 valid bits, so the 16-bit peek in intrablock never runs short. Past
        // the last word zeros go in, and next still counts up.
        while (valid <= 48) {
            uint64_t w = next < words ? uint64_t(data[2 * next] | data[2 * next + 1] << 8) : 0;
            window |= w << (48 - valid);
            valid += 16;
            ++next;
        }
    }
    // A shift by 64 is undefined in C++, hence the separate case for no bits.
    uint32_t peek(int32_t n) { return n ? uint32_t(window >> (64 - n)) : 0; }
    void skip(int32_t n) {
        window <<= n;
        valid -= n;
        used += uint64_t(n);
        refill();
    }
    uint32_t get(int32_t n) {
        uint32_t v = peek(n);
        skip(n);
        return v;
    }
    // Tests bits taken, not bits looked at: peeking past the end is normal near the last code and
    // is no error.
    bool over() const { return used > total; }
};

struct Decoder {
    BitReader bits;
    int32_t inter = 0;
    bool broken = false;
    int32_t dequant[64];
    int32_t coef[64];
    uint8_t luma[16][16], cb[8][8], cr[8][8];
};
Decoder D;

// Reads a value from -16 to 16: one bit for zero or not, then a sign and four bits. Sign 1 with 15
// gives -1, sign 0 with 0 gives 1. Block copies use the same code for their brightness or colour
// change.
int32_t motioncode() {
    if (!D.bits.get(1))
        return 0;
    int32_t negative = int32_t(D.bits.get(1));
    int32_t n = int32_t(D.bits.get(4));
    return negative ? n - 16 : n + 1;
}

// One intra block into 64 stored values (row-major), false when broken.
bool intrablock(uint8_t *out, int32_t stride) {
    std::memset(D.coef, 0, sizeof D.coef);
    // The first coefficient is a plain signed byte. With its fixed factor of 32768, 100 becomes
    // 3276800, which is 50 after the shift by 16 and is stored as 114.
    int32_t dc = int8_t(uint8_t(D.bits.get(8)));
    D.coef[0] = dc * D.dequant[0];
    bool ac = false;
    for (int32_t i = 1;;) {
        uint32_t top = D.bits.peek(16);
        // If the top eight bits are all zero the code is a long one, and the next eight pick the
        // entry.
        const Lookup &e = top >> 8 ? T.shortcodes[top >> 4] : T.longcodes[top & 255];
        if (e.kind == K_BAD)
            return false;
        D.bits.skip(e.length);
        if (e.kind == K_EOB)
            break;
        int32_t run, level;
        if (e.kind == K_ESC) {
            level = int32_t(D.bits.get(10));
            // Sign-extends ten bits: 1023 becomes -1. After an escape the level comes before the
            // run, and no sign bit follows.
            level -= level & 512 ? 1024 : 0;
            run = int32_t(D.bits.get(6));
        } else {
            run = e.run;
            level = D.bits.get(1) ? -e.level : e.level;
        }
        i += run;
        // Checked before the zigzag lookup, since an escape can skip up to 63 places. A block
        // filled up to index 63 still needs its end code.
        if (i > 63 || D.bits.over())
            return false;
        int32_t n = MadZigzag[i];
        D.coef[n] = int32_t(uint32_t(int64_t(level) * D.dequant[n]));
        ac = true;
        ++i;
    }
    if (D.bits.over())
        return false;
    // With only the first coefficient set, the inverse DCT would give that same value at all 64
    // places, so it is skipped.
    if (!ac) {
        uint8_t v = T.clamp[(uint32_t(D.coef[0]) >> 16) & 255];
        for (int32_t r = 0; r < 8; ++r) std::memset(out + r * stride, v, 8);
        return true;
    }
    MAD_InverseDct(D.coef);
    for (int32_t r = 0; r < 8; ++r)
        for (int32_t c = 0; c < 8; ++c) out[r * stride + c] = T.clamp[(uint32_t(D.coef[r * 8 + c]) >> 16) & 255];
    return true;
}

// Takes the 64 offset off, adds the change and limits again: 120 plus 16 would be 136 and ends as
// 127.
inline uint8_t adddelta(uint32_t stored, int32_t d) {
    int32_t v = int32_t(stored) - 64 + d;
    return uint8_t((v < -64 ? -64 : v > 63 ? 63 : v) + 64);
}

// A copied luma block: the reference pixels displaced by the motion.
void copyluma(const uint32_t *ref, int32_t rowunits, int32_t bx, int32_t by, int32_t mx, int32_t my, int32_t d) {
    for (int32_t r = 0; r < 8; ++r) {
        const uint32_t *row = ref + (by + r + my) * rowunits;
        for (int32_t c = 0; c < 8; ++c) {
            // Works for negative positions too: -1 gives unit -1 and its odd, right-hand pixel.
            // The left pixel is the top byte, the right one the byte below.
            int32_t p = bx + c + mx;
            uint32_t unit = row[p >> 1];
            D.luma[by + r][bx + c] = adddelta(p & 1 ? (unit >> 16) & 255 : unit >> 24, d);
        }
    }
}

// A copied chroma block: whole units displaced, every second row.
void copychroma(uint8_t out[8][8], int32_t shift, const uint32_t *ref, int32_t rowunits, int32_t mx, int32_t my,
                int32_t d) {
    for (int32_t r = 0; r < 8; ++r) {
        // A unit has one colour pair for two pixels, so horizontal motion is halved and rounded
        // down: 5 moves two units, -3 moves back two. Vertical motion counts full picture rows.
        const uint32_t *row = ref + (2 * r + my) * rowunits + (mx >> 1);
        for (int32_t c = 0; c < 8; ++c) out[r][c] = adddelta((row[c] >> shift) & 255, d);
    }
}
}  // namespace

void MAD_StartFrame(const uint8_t *coded, uint32_t bytes, int32_t inter, int32_t quantiser) {
    if (!T.built)
        buildtables();
    D.bits = BitReader{};
    D.bits.data = coded;
    // An odd last byte is dropped, and null data counts as empty.
    D.bits.words = coded ? bytes / 2 : 0;
    D.bits.total = uint64_t(D.bits.words) * 16;
    D.bits.refill();
    D.inter = inter;
    D.broken = false;
    for (int32_t i = 0; i < 64; ++i) {
        // Factors carry 16 fraction bits, and the first ignores the quantiser. At index 4, with
        // matrix value 26, scale 8192 and quantiser 8, the factor is 106496, about 1.6 pixel steps
        // per level.
        int64_t q = i ? int64_t(MadIntraMatrix[i]) * (quantiser & 255) * 4096 : int64_t(MadIntraMatrix[0]) * 32768;
        D.dequant[i] = int32_t((q * T.scale[i] + 32768) >> 16);
    }
}

int32_t MAD_FrameBroken() { return D.broken ? 1 : 0; }
const int32_t *MAD_DequantTable() { return D.dequant; }

int32_t MAD_DecodeMacroblock(const uint32_t *reference, uint32_t *destination, int32_t width) {
    if (D.broken)
        return -1;
    const int32_t rowunits = width / 2;
    uint32_t copies = 0;
    int32_t mx = 0, my = 0;
    // Bit 1 copies all six blocks, 01 is followed by a six-bit mask, and 00 codes all six afresh
    // with no motion read. Outside inter frames none of these bits exist and the reference is not
    // read.
    if (D.inter) {
        bool moved = true;
        if (D.bits.get(1))
            copies = 63;
        else if (D.bits.get(1))
            copies = D.bits.get(6);
        else
            moved = false;
        if (moved) {
            mx = motioncode();
            my = motioncode();
        }
    }
    for (int32_t k = 0; k < 6 && !D.broken; ++k) {
        // Bits 0 to 3 are the luma blocks, 4 is cb and 5 is cr. A mask of 15 copies the luma and
        // decodes both colour blocks.
        if (copies >> k & 1) {
            int32_t d = motioncode();
            if (k < 4)
                copyluma(reference, rowunits, (k & 1) * 8, (k >> 1) * 8, mx, my, d);
            else
                copychroma(k == 4 ? D.cb : D.cr, k == 4 ? 8 : 0, reference, rowunits, mx, my, d);
        } else {
            uint8_t *out = k < 4 ? &D.luma[(k >> 1) * 8][(k & 1) * 8] : k == 4 ? &D.cb[0][0] : &D.cr[0][0];
            if (!intrablock(out, k < 4 ? 16 : 8))
                D.broken = true;
        }
        if (D.bits.over())
            D.broken = true;
    }
    // Nothing has been written to the destination yet, so a broken macroblock leaves its old
    // pixels in place.
    if (D.broken)
        return -1;
    for (int32_t r = 0; r < 16; ++r) {
        uint32_t *row = destination + r * rowunits;
        const uint8_t *y = D.luma[r];
        for (int32_t u = 0; u < 8; ++u)
            row[u] = uint32_t(D.cr[r / 2][u]) | uint32_t(D.cb[r / 2][u]) << 8 | uint32_t(y[2 * u + 1]) << 16 |
                     uint32_t(y[2 * u]) << 24;
    }
    return 0;
}

// Works in place, columns first and then rows, and keeps the input's 16 fraction bits. The usual
// per-frequency scaling is missing here because T.scale has already put it into the dequantising
// factors; coefficients made without it come out wrong.
void MAD_InverseDct(int32_t block[64]) {
    int64_t tmp[64];
    // Float constants widened to double keep their float rounding. Plain double literals would
    // differ slightly and could shift a rounded result by one.
    constexpr double K1 = double(0.3826834f), K2 = double(0.5411961f), K3 = double(1.306563f);
    // Multiplies by about 0.7071, the root of one half, and gives an even number: 65536 becomes
    // 46340. The 128-bit product keeps a large value from overflowing.
    auto half = [](int64_t v) { return 2 * int64_t((__int128(v) * 1518500250) >> 32); };
    auto transform = [&](const int64_t x[8], int64_t out[8]) {
        int64_t e0 = x[0] + x[4], e1 = x[0] - x[4], e2 = x[2] + x[6], t = half(x[2] - x[6]);
        int64_t E0 = e0 + e2 + t, E3 = e0 - e2 - t, E1 = e1 + t, E2 = e1 - t;
        int64_t a = x[5] + x[3], b = x[5] - x[3], c = x[1] + x[7], d = x[1] - x[7];
        int64_t T7 = c + a, u = half(c - a);
        double z = double(b + d) * K1;
        int64_t P = int64_t(std::nearbyint(K2 * double(b) + z)), Q = int64_t(std::nearbyint(K3 * double(d) - z));
        int64_t O1 = P + u, O2 = u + Q, O3 = Q + T7;
        // The even part is the same at mirrored places and the odd part changes sign, so each pair
        // of outputs needs one sum and one difference.
        out[0] = E0 + O3, out[7] = E0 - O3, out[1] = E1 + O2, out[6] = E1 - O2;
        out[2] = E2 + O1, out[5] = E2 - O1, out[3] = E3 + P, out[4] = E3 - P;
    };
    for (int32_t col = 0; col < 8; ++col) {
        int64_t x[8], y[8];
        bool flat = true;
        for (int32_t k = 0; k < 8; ++k) {
            x[k] = block[k * 8 + col];
            flat = flat && (k == 0 || x[k] == 0);
        }
        // A shortcut only: with x[0] alone, transform would give the same eight values.
        if (flat)
            for (int32_t k = 0; k < 8; ++k) y[k] = x[0];
        else
            transform(x, y);
        for (int32_t n = 0; n < 8; ++n) tmp[n * 8 + col] = y[n];
    }
    for (int32_t row = 0; row < 8; ++row) {
        int64_t y[8];
        transform(tmp + row * 8, y);
        // Keeps the low 32 bits, so a value too large wraps and is not limited.
        for (int32_t n = 0; n < 8; ++n) block[row * 8 + n] = int32_t(uint32_t(uint64_t(y[n])));
    }
}

// The result of iSNDstreamcreate comes back unchanged, so its rules for failure hold for callers
// here as well.
int32_t MAD_CreateAudioStream(StreamTap *tap, const SndPlayOpts *opts, int32_t requests, int32_t queue, void *memory,
                              uint32_t size) {
    return iSNDstreamcreate(opts, requests, queue, memory, size, tap, 1);
}

int32_t MAD_QueueAudio(int32_t stream, uint32_t table) { return SNDSTRM_queue(stream, 0, nullptr, table, 2); }
