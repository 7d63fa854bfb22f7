#include "cmn/pack.h"

#include <array>
#include <cstring>
#include <emmintrin.h>

#include "cmn/abort.h"
#include "cmn/bytes.h"

namespace {

// Bit 0 of byte 0 asks for a further 3-byte field before the size, for the
// codes that honour it; the byte-pair code honours it only with 0xFB.
bool hasextrafield(const uint8_t *p) {
    uint32_t code = p[0] & 0xFE;
    if (!(p[0] & 1))
        return false;
    if (code == PACK_BLOCKS || code == PACK_RLE)
        return false;
    if (code == PACK_PAIR)
        return p[1] == PACK_MARK;
    return true;
}

bool knowncode(uint32_t code) {
    switch (code) {
    case PACK_LZ: case PACK_BLOCKS: case PACK_HUFF: case PACK_HUFFSUM1: case PACK_HUFFSUM2: case PACK_PAIR:
    case PACK_RLE:
        return true;
    default:
        return false;
    }
}

// Header of a block whose code the caller has already chosen; a bound of
// the destination the decoder may fill.
bool openblock(const void *packed, uint32_t packedsize, uint32_t destsize, PackHeader *h) {
    if (!packheader(packed, packedsize, h))
        return false;
    return h->size <= destsize;
}

}  // namespace

int32_t packheader(const void *packed, uint32_t packedsize, PackHeader *header) {
    const uint8_t *p = static_cast<const uint8_t *>(packed);
    if (!p || packedsize < 5)
        return 0;
    if (p[1] != PACK_MARK && p[1] != 0x32)
        return 0;
    uint32_t code = p[0] & 0xFE;
    if (!knowncode(code))
        return 0;
    uint32_t at = hasextrafield(p) ? 5 : 2;
    if (packedsize < at + 3)
        return 0;
    header->code = code;
    header->size = get_be24(p + at);
    header->datastart = at + 3;
    return 1;
}

// ---- LZ commands ----

int32_t unpacklz(const void *packed, uint32_t packedsize, void *destination, uint32_t destsize) {
    PackHeader h;
    if (!openblock(packed, packedsize, destsize, &h) || h.code != PACK_LZ)
        return PACK_BAD;
    const uint8_t *src = static_cast<const uint8_t *>(packed);
    uint8_t *dst = static_cast<uint8_t *>(destination);
    const uint32_t end = packedsize, limit = h.size;
    uint32_t pos = h.datastart, out = 0;
    for (;;) {
        if (pos >= end)
            return PACK_BAD;
        uint32_t b0 = src[pos], literals, offset = 0, count = 0;
        bool last = false;
        if (b0 < 0x80) {
            if (end - pos < 2)
                return PACK_BAD;
            uint32_t b1 = src[pos + 1];
            literals = b0 & 3;
            offset = ((b0 >> 5) & 3) * 256 + b1 + 1;
            count = ((b0 >> 2) & 7) + 3;
            pos += 2;
        } else if (b0 < 0xC0) {
            if (end - pos < 3)
                return PACK_BAD;
            uint32_t b1 = src[pos + 1], b2 = src[pos + 2];
            literals = b1 >> 6;
            offset = (b1 & 0x3F) * 256 + b2 + 1;
            count = (b0 & 0x3F) + 4;
            pos += 3;
        } else if (b0 < 0xE0) {
            if (end - pos < 4)
                return PACK_BAD;
            uint32_t b1 = src[pos + 1], b2 = src[pos + 2], b3 = src[pos + 3];
            literals = b0 & 3;
            offset = ((b0 >> 4) & 1) * 65536 + b1 * 256 + b2 + 1;
            count = ((b0 >> 2) & 3) * 256 + b3 + 5;
            pos += 4;
        } else if (b0 < 0xFC) {
            literals = ((b0 & 0x1F) + 1) * 4;
            pos += 1;
        } else {
            literals = b0 & 3;
            last = true;
            pos += 1;
        }
        if (literals > end - pos || literals > limit - out)
            return PACK_BAD;
        if (literals)
            std::memcpy(dst + out, src + pos, literals);
        pos += literals;
        out += literals;
        if (last)
            break;
        if (count) {
            if (offset > out || count > limit - out)
                return PACK_BAD;
            uint8_t *to = dst + out;
            const uint8_t *from = to - offset;
            if (offset >= count) {
                std::memcpy(to, from, count);
            } else {
                // An overlapping copy repeats the last offset bytes.
                for (uint32_t i = 0; i < count; i++)
                    to[i] = from[i];
            }
            out += count;
        }
    }
    return out == limit ? static_cast<int32_t>(limit) : PACK_BAD;
}

// ---- colour blocks ----

void decodecolourblock(const uint8_t *block, uint16_t *pixels, uint32_t pitch) {
    uint32_t c0 = get_le16(block), c1 = get_le16(block + 2);
    uint16_t colour[4];
    colour[0] = static_cast<uint16_t>(c0);
    colour[1] = static_cast<uint16_t>(c1);
    auto mix = [&](uint32_t shift, uint32_t mask, uint16_t *i2, uint16_t *i3) {
        uint32_t f0 = (c0 >> shift) & mask, f1 = (c1 >> shift) & mask, a, b;
        if (c0 > c1) {
            a = (f0 * 43690 + f1 * 21846) >> 16;
            b = (f0 * 21846 + f1 * 43690) >> 16;
        } else {
            a = (f0 + f1) / 2;
            b = 0;
        }
        *i2 = static_cast<uint16_t>(*i2 | a << shift);
        *i3 = static_cast<uint16_t>(*i3 | b << shift);
    };
    colour[2] = colour[3] = 0;
    mix(11, 0x1F, &colour[2], &colour[3]);
    mix(5, 0x3F, &colour[2], &colour[3]);
    mix(0, 0x1F, &colour[2], &colour[3]);
    for (uint32_t y = 0; y < 4; y++) {
        uint32_t bits = block[4 + y];
        for (uint32_t x = 0; x < 4; x++)
            pixels[y * pitch + x] = colour[(bits >> (2 * x)) & 3];
    }
}

int32_t unpackbc(const void *packed, uint32_t packedsize, void *destination, uint32_t destsize) {
    PackHeader h;
    if (!openblock(packed, packedsize, destsize, &h) || h.code != PACK_BLOCKS || packedsize < 8)
        return PACK_BAD;
    const uint8_t *src = static_cast<const uint8_t *>(packed);
    uint32_t width = get_be16(src + 6);
    if (width == 0 || width % 4)
        return PACK_BAD;
    uint32_t bandbytes = width * 8;
    if (h.size % bandbytes)
        return PACK_BAD;
    uint32_t bands = h.size / bandbytes, blocksperband = width / 4;
    if (uint64_t(bands) * blocksperband * 8 > packedsize - 8)
        return PACK_BAD;
    const uint8_t *block = src + 8;
    uint8_t *dst = static_cast<uint8_t *>(destination);
    uint16_t pixels[16];
    for (uint32_t band = 0; band < bands; band++) {
        for (uint32_t bx = 0; bx < blocksperband; bx++, block += 8) {
            decodecolourblock(block, pixels, 4);
            for (uint32_t y = 0; y < 4; y++) {
                uint8_t *row = dst + (uint64_t(band) * 4 + y) * width * 2 + bx * 8;
                for (uint32_t x = 0; x < 4; x++)
                    put_le16(row + x * 2, pixels[y * 4 + x]);
            }
        }
    }
    return static_cast<int32_t>(h.size);
}

// ---- canonical Huffman ----

namespace {

// Reads the bit stream most significant bit first. Past the block's end it
// feeds zero bits and counts them, so a decoder notices it ran off the end
// without ever reading there. The top bits of buf are the next bits of the
// stream; below the bits counted, buf holds either zeros or the same stream
// bits again, which a later refill ORs in unchanged.
//
// The eight bytes at p behind the bits held, of which then 56 or more are
// the stream's; p moves past the whole bytes taken.
inline void refill8(const uint8_t *&p, uint64_t &buf, int32_t &bits) {
    uint64_t next;
    std::memcpy(&next, p, 8);
    buf |= __builtin_bswap64(next) >> bits;
    p += (63 - bits) >> 3;
    bits |= 56;
}

struct BitReader {
    const uint8_t *p, *end;
    uint64_t buf = 0;
    int32_t bits = 0;
    uint32_t overrun = 0;   // zero bytes fed past the end

    // At least 56 bits, eight bytes at a time while eight remain in the block.
    void refill() {
        if (end - p >= 8) {
            refill8(p, buf, bits);
            return;
        }
        while (bits <= 56) {
            uint64_t byte = 0;
            if (p < end)
                byte = *p++;
            else
                overrun++;
            buf |= byte << (56 - bits);
            bits += 8;
        }
    }
    uint32_t peek(int32_t n) {
        if (bits < n)
            refill();
        return static_cast<uint32_t>(buf >> (64 - n));
    }
    void skip(int32_t n) {
        buf <<= n;
        bits -= n;
    }
    uint32_t get(int32_t n) {
        if (n == 0)
            return 0;
        uint32_t v = peek(n);
        skip(n);
        return v;
    }
    // Bits consumed beyond the block's real end.
    bool ranoff() const { return int64_t(overrun) * 8 > bits; }
};

// k zero bits, a one, then k + 2 bits b: 2^(k+2) + b - 4. Returns false for a
// number longer than any writer makes (k above 24). The longest number takes
// 51 bits, so one refill holds all of it.
bool getnumber(BitReader &r, uint32_t *value) {
    if (r.bits < 56)
        r.refill();
    int32_t k = r.buf ? __builtin_clzll(r.buf) : 64;
    if (k > 24)
        return false;
    r.skip(k + 1);
    uint32_t b = static_cast<uint32_t>(r.buf >> (64 - (k + 2)));
    r.skip(k + 2);
    *value = (1u << (k + 2)) + b - 4;
    return true;
}

constexpr int32_t HUFF_MAXLEN = 16;

// The code the block's head describes: how many codes of each length, and
// the bytes in code order.
struct HuffCode {
    uint32_t count[HUFF_MAXLEN + 1];
    uint32_t first[HUFF_MAXLEN + 1];    // first code of each length
    uint32_t offset[HUFF_MAXLEN + 1];   // index in symbols of each length's first symbol
    int32_t maxlen;
    uint32_t escape;
    uint8_t symbols[256];
};

bool readcode(BitReader &r, HuffCode &c) {
    c.escape = r.get(8);
    uint32_t code = 0, total = 0;
    int32_t len = 0;
    for (;;) {
        if (++len > HUFF_MAXLEN)
            return false;
        uint32_t n;
        if (!getnumber(r, &n) || n > 256)
            return false;
        c.count[len] = n;
        c.first[len] = code;
        c.offset[len] = total;
        total += n;
        if (total > 256 || code + n > (1u << len))
            return false;
        if (n && code + n == (1u << len))
            break;
        code = (code + n) * 2;
    }
    c.maxlen = len;
    // Symbols: each is a step count over the byte values not used yet.
    bool used[256] = {};
    uint32_t unused = 256, prev = 255;
    for (uint32_t i = 0; i < total; i++) {
        uint32_t s;
        if (!getnumber(r, &s))
            return false;
        uint32_t steps = s % unused + 1;
        while (steps) {
            prev = (prev + 1) & 0xFF;
            if (!used[prev])
                steps--;
        }
        used[prev] = true;
        unused--;
        c.symbols[i] = static_cast<uint8_t>(prev);
    }
    return !r.ranoff();
}

// The codes no longer than r bits, left-aligned in r bits, take the values
// below this one: canonical codes count up from 0, shortest first, and the
// code is complete.
uint32_t shortcodes(const HuffCode &c, int32_t r) {
    if (r >= c.maxlen)
        return 1u << r;
    return r > 0 ? c.first[r] + c.count[r] : 0;
}

// The fast table decodes up to FAST_MOST plain bytes whose codes fit in its
// bits together by one look-up. An entry is a byte, beside a 64-bit word.
// The byte holds the bits the entry takes in bits 0-3, with bits 4-5 clear so
// the reader shifts by the byte itself, and the entry's kind in bits 6-7:
// plain bytes (the word holds them, first lowest, and their count in its top
// byte), the escape (FAST_ESCAPE), the escape with a short run count behind
// it (FAST_RUN, the count in the word, the length of both) or a code longer
// than the table (FAST_LONG). Only the byte is on the decoder's critical
// path, so that array stays small enough for the first-level cache.
constexpr uint32_t FAST_ESCAPE = 1u << 6;
constexpr uint32_t FAST_RUN = 2u << 6;
constexpr uint32_t FAST_LONG = 3u << 6;
constexpr uint32_t FAST_MOST = 7;
constexpr int32_t FAST_RUNK = 3;   // run counts up to 2^(FAST_RUNK+3) - 5 decode in the table

template <int32_t BITS>
struct FastTable {
    static_assert(BITS <= 15, "an entry's length has four bits");
    uint8_t word[1 << BITS];
    uint64_t bytes[1 << BITS];
};

template <int32_t BITS>
void fillrange(FastTable<BITS> &t, uint32_t from, uint32_t to, uint32_t word, uint64_t bytes) {
    for (uint32_t j = from; j < to; j++) {
        t.word[j] = static_cast<uint8_t>(word);
        t.bytes[j] = bytes;
    }
}

struct FillEscape {
    uint32_t symbol;
    int32_t length;   // above the table's bits when the escape is longer or absent
    uint32_t code;
};

// The entries under prefix (used bits long, count bytes in it so far): every
// code that fits in the bits left, and after a plain byte the codes that fit
// behind it in turn. Each entry is written once: a byte's own entry goes only
// where no code fits behind it, or the escape does.
template <int32_t BITS>
void fillfast(const HuffCode &c, FastTable<BITS> &t, const FillEscape &e, uint32_t prefix, int32_t used,
              uint32_t count, uint64_t bytes) {
    int32_t room = BITS - used;
    for (int32_t l = 1; l <= c.maxlen && l <= room; l++) {
        int32_t rest = room - l;
        for (uint32_t i = 0; i < c.count[l]; i++) {
            uint32_t s = c.symbols[c.offset[l] + i];
            uint32_t code = prefix | (c.first[l] + i) << rest, end = code + (1u << rest);
            if (s != e.symbol) {
                uint64_t more = bytes | uint64_t(s) << (8 * count);
                uint64_t entry = more | uint64_t(count + 1) << 56;
                uint32_t word = uint32_t(used + l);
                if (count + 1 < FAST_MOST && rest > 0) {
                    fillfast(c, t, e, code, used + l, count + 1, more);
                    if (e.length <= rest) {
                        uint32_t hole = code + (e.code << (rest - e.length));
                        fillrange(t, hole, hole + (1u << (rest - e.length)), word, entry);
                    }
                    code += shortcodes(c, rest);
                }
                fillrange(t, code, end, word, entry);
                continue;
            }
            // Behind a byte the escape ends the entry, which the byte's own
            // entry says.
            if (count)
                continue;
            fillrange(t, code, end, FAST_ESCAPE | uint32_t(l), 0);
            // Runs whose count (k zeros, a one, k + 2 bits) fits behind it; a
            // count of 0 is a stored byte or the end.
            for (int32_t k = 0; k <= FAST_RUNK && l + 2 * k + 3 <= BITS; k++) {
                int32_t runrest = rest - (2 * k + 3);
                for (uint32_t b = 0; b < (1u << (k + 2)); b++) {
                    uint32_t value = (1u << (k + 2)) + b - 4;
                    uint32_t from = code | ((1u << (k + 2)) | b) << runrest;
                    if (value)
                        fillrange(t, from, from + (1u << runrest), FAST_RUN | uint32_t(l + 2 * k + 3), value);
                }
            }
        }
    }
}

template <int32_t BITS>
void buildfast(const HuffCode &c, FastTable<BITS> &t) {
    FillEscape e{c.escape, BITS + 1, 0};
    for (int32_t l = 1; l <= c.maxlen && l <= BITS; l++)
        for (uint32_t i = 0; i < c.count[l]; i++)
            if (c.symbols[c.offset[l] + i] == c.escape)
                e = {c.escape, l, c.first[l] + i};
    fillrange(t, shortcodes(c, BITS), 1u << BITS, FAST_LONG, 0);
    fillfast(c, t, e, 0, 0, 0, 0);
}

// One symbol the long way, trying code lengths from shortest. The code
// space is complete, so some length always matches.
uint32_t decodesymbol(BitReader &r, const HuffCode &c, int32_t shortest) {
    uint32_t bits = r.peek(HUFF_MAXLEN);
    for (int32_t l = shortest; l <= c.maxlen; l++) {
        uint32_t v = bits >> (HUFF_MAXLEN - l);
        if (v - c.first[l] < c.count[l]) {
            r.skip(l);
            return c.symbols[c.offset[l] + v - c.first[l]];
        }
    }
    return 0x100;   // unreachable for a complete code
}

// Each byte of v becomes the sum of itself and every byte before it, modulo
// 256, continuing from carry (the sum so far in every byte, which comes back
// updated): the sums within the vector by adds of it shifted by 1, 2, 4 and
// 8 bytes, plus the carry, which grows by one add a vector.
inline __m128i sumvector(__m128i v, __m128i &carry) {
    v = _mm_add_epi8(v, _mm_slli_si128(v, 1));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 2));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
    __m128i sums = _mm_add_epi8(v, carry);
    // The vector's last byte in every byte.
    __m128i last = _mm_unpackhi_epi8(v, v);
    last = _mm_unpackhi_epi16(last, last);
    carry = _mm_add_epi8(carry, _mm_shuffle_epi32(last, 0xFF));
    return sums;
}

// The running sum of n bytes at d, sixteen at a time.
void runningsum(uint8_t *d, uint32_t n, __m128i &carry) {
    uint32_t i = 0;
    for (; n - i >= 16; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i), sumvector(v, carry));
    }
    uint8_t s = static_cast<uint8_t>(_mm_cvtsi128_si32(carry));
    for (; i < n; i++)
        d[i] = s = static_cast<uint8_t>(s + d[i]);
    carry = _mm_set1_epi8(static_cast<char>(s));
}

// The running-sum passes of a Huffman block (two passes are the sums of the
// sums), taken a few vectors at a time close behind the decoder, whose table
// look-ups leave the vector units idle, or, once a long run has left them
// far behind, in one step while the output is still in the cache. The last
// byte written stays as decoded: a run repeats it.
struct SumPasses {
    uint32_t passes = 0;    // 0, 1 or 2
    uint32_t done = 0;      // bytes summed
    __m128i carry[2] = {_mm_setzero_si128(), _mm_setzero_si128()};

    static constexpr uint32_t STEP = 16384;
    static constexpr uint32_t LAG = 96;    // summed bytes stay this far behind the output
    static constexpr uint32_t NEAR = 2;    // vectors a step close behind; one a step would
                                           // mispredict its branch on slowly growing output
    void upto(uint8_t *dst, uint32_t end) {
        uint32_t n = end - done;
        for (uint32_t p = 0; p < passes; p++)
            runningsum(dst + done, n, carry[p]);
        done = end;
    }
    void follow(uint8_t *dst, uint32_t out) {
        if (!passes)
            return;
        if (out - done > STEP) {
            upto(dst, done + ((out - 1 - done) & ~15u));
            return;
        }
        if (out - done < LAG + 16 * NEAR)
            return;
        for (uint32_t k = 0; k < NEAR; k++) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst + done));
            v = sumvector(v, carry[0]);
            if (passes == 2)
                v = sumvector(v, carry[1]);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + done), v);
            done += 16;
        }
    }
};

// A run of count copies of byte at dst: in 8-byte stores while they stay
// before the limit.
inline void fillrun(uint8_t *dst, uint32_t room, uint32_t count, uint8_t byte) {
    if (count <= 64 && room >= count + 8) {
        uint64_t pattern = byte * 0x0101010101010101ull;
        for (uint32_t i = 0; i < count; i += 8)
            std::memcpy(dst + i, &pattern, 8);
        return;
    }
    std::memset(dst, byte, count);
}

// The symbols after the block's head, into limit bytes at dst, by a fast
// table of BITS bits: limit, or PACK_BAD. Each table size is its own
// function, so a small block's stack holds only its small table.
template <int32_t BITS>
__attribute__((noinline)) int32_t huffdecode(BitReader &r, const HuffCode &c, uint8_t *dst, uint32_t limit,
                                             uint32_t passes) {
    SumPasses sums;
    sums.passes = passes;
    FastTable<BITS> t;
    buildfast(c, t);
    const uint8_t *words = t.word;
    const uint64_t *fastbytes = t.bytes;
    const uint32_t escape = c.escape;
    uint32_t out = 0;
    // The reader's bits are held in locals while the table decodes, and go
    // back to the reader for the long way: the byte stores and the calls
    // could otherwise force them through memory.
    const uint8_t *p = r.p;
    const uint8_t *const end = r.end;
    uint64_t buf = r.buf;
    int32_t bits = r.bits;
    for (;;) {
        sums.follow(dst, out);
        // As many look-ups as the 56 or more bits of a refill hold; each
        // writes eight bytes where eight fit before the limit and keeps as
        // many as it decoded. Every look-up yields a byte, so the loop is
        // bounded by the output even on a stream of fed zeros.
        if (end - p >= 8) {
            refill8(p, buf, bits);
        } else {
            r.p = p;
            r.buf = buf;
            r.bits = bits;
            r.refill();
            p = r.p;
            buf = r.buf;
            bits = r.bits;
        }
        int32_t n = 56 / BITS;
        uint32_t w = 0;
        for (; n && limit - out >= 8; --n) {
            uint32_t i = static_cast<uint32_t>(buf >> (64 - BITS));
            w = words[i];
            if (w >= FAST_ESCAPE) {
                // A short run of the last byte, in 8-byte stores that stay
                // before the limit; anything else the long way.
                if ((w & FAST_LONG) != FAST_RUN || out == 0 || limit - out < fastbytes[i] + 8)
                    break;
                uint32_t run = static_cast<uint32_t>(fastbytes[i]);
                uint64_t pattern = dst[out - 1] * 0x0101010101010101ull;
                for (uint32_t j = 0; j < run; j += 8)
                    std::memcpy(dst + out + j, &pattern, 8);
                out += run;
                buf <<= w & 15;
                bits -= static_cast<int32_t>(w & 15);
                continue;
            }
            uint64_t entry = fastbytes[i];
            std::memcpy(dst + out, &entry, 8);
            out += static_cast<uint32_t>(entry >> 56);
            buf <<= w;
            bits -= static_cast<int32_t>(w);
        }
        if (n == 0)
            continue;
        r.p = p;
        r.buf = buf;
        r.bits = bits;
        uint32_t s;
        // Here the loop stopped at w, or at the limit.
        bool stopped = limit - out >= 8;
        if (stopped && (w & FAST_LONG) == FAST_ESCAPE) {
            r.skip(static_cast<int32_t>(w & 15));
            s = escape;
        } else if (stopped && (w & FAST_LONG) == FAST_LONG) {
            s = decodesymbol(r, c, BITS + 1);
        } else {
            s = decodesymbol(r, c, 1);
        }
        if (s > 0xFF || r.ranoff())
            return PACK_BAD;
        if (s != escape) {
            if (out >= limit)
                return PACK_BAD;
            dst[out++] = static_cast<uint8_t>(s);
        } else {
            uint32_t count;
            if (!getnumber(r, &count))
                return PACK_BAD;
            if (count) {
                if (out == 0 || count > limit - out)
                    return PACK_BAD;
                fillrun(dst + out, limit - out, count, dst[out - 1]);
                out += count;
            } else if (r.get(1) == 0) {
                if (out >= limit)
                    return PACK_BAD;
                dst[out++] = static_cast<uint8_t>(r.get(8));
            } else {
                break;
            }
            if (r.ranoff())
                return PACK_BAD;
        }
        p = r.p;
        buf = r.buf;
        bits = r.bits;
    }
    if (r.ranoff() || out != limit)
        return PACK_BAD;
    sums.upto(dst, out);
    return static_cast<int32_t>(out);
}

}  // namespace

int32_t unpackhuff(const void *packed, uint32_t packedsize, void *destination, uint32_t destsize) {
    PackHeader h;
    if (!openblock(packed, packedsize, destsize, &h))
        return PACK_BAD;
    if (h.code != PACK_HUFF && h.code != PACK_HUFFSUM1 && h.code != PACK_HUFFSUM2)
        return PACK_BAD;
    const uint8_t *src = static_cast<const uint8_t *>(packed);
    BitReader r{src + h.datastart, src + packedsize};
    HuffCode c;
    if (!readcode(r, c))
        return PACK_BAD;
    uint32_t passes = 0;
    if (src[1] == PACK_MARK)
        passes = h.code == PACK_HUFFSUM1 ? 1 : h.code == PACK_HUFFSUM2 ? 2 : 0;
    uint8_t *dst = static_cast<uint8_t *>(destination);
    // A wider table decodes more bytes a look-up but takes about twice as
    // long to fill for each bit more, which only a longer block repays.
    if (h.size >= (512u << 10))
        return huffdecode<14>(r, c, dst, h.size, passes);
    if (h.size >= (32u << 10))
        return huffdecode<12>(r, c, dst, h.size, passes);
    return huffdecode<10>(r, c, dst, h.size, passes);
}

// ---- byte pairs ----

int32_t unpackpair(const void *packed, uint32_t packedsize, void *destination, uint32_t destsize) {
    PackHeader h;
    if (!openblock(packed, packedsize, destsize, &h) || h.code != PACK_PAIR)
        return PACK_BAD;
    return pairexpand(packed, packedsize, h.datastart, h.size, destination);
}

int32_t pairexpand(const void *packed, uint32_t packedsize, uint32_t datastart, uint32_t size, void *destination) {
    const uint8_t *src = static_cast<const uint8_t *>(packed);
    uint8_t *dst = static_cast<uint8_t *>(destination);
    uint32_t pos = datastart;
    if (pos > packedsize || packedsize - pos < 2)
        return PACK_BAD;
    enum : uint8_t { PLAIN, ESCAPE, PAIRCODE };
    std::array<uint8_t, 256> kind{}, left{}, right{};
    std::array<bool, 256> operand{};
    uint32_t escape = src[pos], pairs = src[pos + 1];
    pos += 2;
    kind[escape] = ESCAPE;
    if (uint64_t(pairs) * 3 > packedsize - pos)
        return PACK_BAD;
    // A pair may name only plain bytes and codes defined before it, so every
    // expansion ends; a code that an earlier pair used as a plain byte, or a
    // pair naming itself, would loop or change what came before.
    for (uint32_t i = 0; i < pairs; i++, pos += 3) {
        uint32_t c = src[pos], l = src[pos + 1], r = src[pos + 2];
        if (kind[c] != PLAIN || operand[c] || l == c || r == c)
            return PACK_BAD;
        left[c] = static_cast<uint8_t>(l);
        right[c] = static_cast<uint8_t>(r);
        operand[l] = operand[r] = true;
        kind[c] = PAIRCODE;
    }
    const uint32_t limit = size;
    uint32_t out = 0;
    uint8_t stack[256];
    for (;;) {
        if (pos >= packedsize)
            return PACK_BAD;
        uint32_t b = src[pos++];
        if (kind[b] == PLAIN) {
            if (out >= limit)
                return PACK_BAD;
            dst[out++] = static_cast<uint8_t>(b);
        } else if (kind[b] == ESCAPE) {
            if (pos >= packedsize)
                return PACK_BAD;
            uint32_t x = src[pos++];
            if (x == 0)
                break;
            if (out >= limit)
                return PACK_BAD;
            dst[out++] = static_cast<uint8_t>(x);
        } else {
            // Left byte first; each pending right half waits on the stack,
            // whose depth the defined-before rule keeps below 256.
            uint32_t depth = 0;
            stack[depth++] = static_cast<uint8_t>(b);
            while (depth) {
                uint32_t d = stack[--depth];
                while (kind[d] == PAIRCODE) {
                    if (depth >= sizeof(stack))
                        return PACK_BAD;
                    stack[depth++] = right[d];
                    d = left[d];
                }
                if (out >= limit)
                    return PACK_BAD;
                dst[out++] = static_cast<uint8_t>(d);
            }
        }
    }
    return out == limit ? static_cast<int32_t>(limit) : PACK_BAD;
}

// ---- run-length ----

int32_t unpackrle(const void *packed, uint32_t packedsize, void *destination, uint32_t destsize) {
    PackHeader h;
    if (!openblock(packed, packedsize, destsize, &h) || h.code != PACK_RLE)
        return PACK_BAD;
    const uint8_t *src = static_cast<const uint8_t *>(packed);
    uint8_t *dst = static_cast<uint8_t *>(destination);
    const uint32_t limit = h.size;
    uint32_t pos = h.datastart, out = 0;
    uint8_t fill = 0;
    while (out < limit) {
        if (pos >= packedsize)
            return PACK_BAD;
        uint32_t c = src[pos++], n = c & 0x3F;
        switch (c >> 6) {
        case 0:
            if (n > packedsize - pos || n > limit - out)
                return PACK_BAD;
            if (n)
                std::memcpy(dst + out, src + pos, n);
            pos += n;
            out += n;
            break;
        case 1:
            if (pos >= packedsize || n > limit - out)
                return PACK_BAD;
            fill = src[pos++];
            if (n)
                std::memset(dst + out, fill, n);
            out += n;
            break;
        case 2:
            if (n > limit - out)
                return PACK_BAD;
            if (n)
                std::memset(dst + out, fill, n);
            out += n;
            break;
        default: {
            // A nibble run of 0 would write a byte it does not count, past the
            // announced size at the end of a block; writers never make one.
            uint32_t nibbles = n ? n - 1 : 0, bytes = (nibbles + 1) / 2;
            if (n == 0 || pos >= packedsize || bytes > packedsize - pos - 1 || n > limit - out)
                return PACK_BAD;
            uint8_t hi = src[pos++];
            dst[out++] = hi;
            for (uint32_t i = 0; i < nibbles; i++) {
                uint8_t b = src[pos + i / 2];
                dst[out++] = static_cast<uint8_t>((hi & 0xF0) | ((i & 1) ? (b & 0x0F) : (b >> 4)));
            }
            pos += bytes;
            break;
        }
        }
    }
    return static_cast<int32_t>(out);
}

// ---- by code ----

uint32_t unpack(const void *packed, uint32_t packedsize, void *destination, uint32_t destsize) {
    const uint8_t *p = static_cast<const uint8_t *>(packed);
    PackHeader h;
    if (!packheader(packed, packedsize, &h)) {
        if (AbortOnError.load() && p && packedsize >= 2 && p[0] >= 0x10 && p[0] <= 0x7F && p[1] == PACK_MARK) {
            // A code that is known but whose header is cut short is damaged
            // data, not a code this program lacks.
            ERROR_SITE("cmn\\pack", "unpack");
            if (knowncode(p[0] & 0xFEu))
                MAIN_FatalExit("unpack - BAD PACKED DATA (%x)\n", unsigned(get_be16(p)));
            else
                MAIN_FatalExit("unpack - INVALID PACK CODE (%x)\n", unsigned(get_be16(p)));
        }
        return 0;
    }
    if (h.size > destsize) {
        if (AbortOnError.load()) {
            ERROR_SITE("cmn\\pack", "unpack");
            MAIN_FatalExit("unpack - DESTINATION TOO SMALL (%u < %u)\n", unsigned(destsize), unsigned(h.size));
        }
        return 0;
    }
    int32_t n = PACK_BAD;
    switch (h.code) {
    case PACK_LZ: n = unpacklz(packed, packedsize, destination, destsize); break;
    case PACK_BLOCKS: n = unpackbc(packed, packedsize, destination, destsize); break;
    case PACK_HUFF: case PACK_HUFFSUM1: case PACK_HUFFSUM2:
        n = unpackhuff(packed, packedsize, destination, destsize);
        break;
    case PACK_PAIR: n = unpackpair(packed, packedsize, destination, destsize); break;
    case PACK_RLE: n = unpackrle(packed, packedsize, destination, destsize); break;
    }
    if (n < 0) {
        if (AbortOnError.load()) {
            ERROR_SITE("cmn\\pack", "unpack");
            MAIN_FatalExit("unpack - BAD PACKED DATA (%x)\n", unsigned(get_be16(p)));
        }
        return 0;
    }
    return static_cast<uint32_t>(n);
}

uint32_t unpacksize(const void *packed, uint32_t packedsize) {
    const uint8_t *p = static_cast<const uint8_t *>(packed);
    PackHeader h;
    if (packheader(packed, packedsize, &h))
        return h.size;
    if (p && packedsize >= 2 && p[0] >= 0x10 && p[0] <= 0x7F && p[1] == PACK_MARK &&
        !knowncode(p[0] & 0xFEu)) {
        ERROR_SITE("cmn\\pack", "unpacksize");
        MAIN_FatalExit("unpacksize - INVALID PACK CODE (%x)\n", unsigned(get_be16(p)));
    }
    return 0;
}
