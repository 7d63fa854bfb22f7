/*
 * Packs a byte array into a stream of half bytes and unpacks it again. Packing cuts the input into
 * runs of zeros, of values that fit one nibble and of other bytes, each led by a header nibble
 * whose meaning depends on the run before it. Both directions therefore follow the same two facts,
 * the kind of the last run and whether it had its greatest length, and a change to the run rules
 * on one side has to be mirrored on the other.
 */
#include "ingame/replaypack.h"

#include <cstring>

namespace {

enum : int32_t { ZERO = 0, SMALL = 1, BIG = 2 };

// Adding 8 with wrap-around moves -8 to 7 onto 0 to 15, so 0xFD gives 5 and is SMALL while 8 gives
// 16 and is BIG. literalrun compares classes by size, so their numeric order matters.
int32_t classof(uint8_t b) {
    if (b == 0) return ZERO;
    return uint8_t(b + 8) < 16 ? SMALL : BIG;
}

struct NibbleOut {
    uint8_t *at;
    int32_t nibbles = 0;
    bool write;
    void put(uint32_t v) {
        v &= 15;
        if (write) {
            if (nibbles & 1) at[nibbles >> 1] |= uint8_t(v);
            else at[nibbles >> 1] = uint8_t(v << 4);
        }
        ++nibbles;
    }
};

struct NibbleIn {
    const uint8_t *at, *end;
    int64_t nibbles = 0;
    bool get(uint32_t *v) {
        const uint8_t *p = at + (nibbles >> 1);
        if (p >= end) return false;
        *v = (nibbles & 1) ? (*p & 15u) : (*p >> 4);
        ++nibbles;
        return true;
    }
};

// The length of the literal run of class c at src[0..n): the bytes of its
// class, and a byte of a lower class when it is the last allowed, or when
// the byte after it is of the run's class (both join) or of a higher class
// (it joins and ends the run).
int32_t literalrun(const uint8_t *src, int32_t n, int32_t c) {
    int32_t m = n < 10 ? n : 10, j = 1;
    while (j < m) {
        int32_t k = classof(src[j]);
        if (k == c) { ++j; continue; }
        if (k > c) break;
        if (j == m - 1) return j + 1;
        int32_t after = classof(src[j + 1]);
        if (after == c) { j += 2; continue; }
        if (after > c) return j + 1;
        break;
    }
    return j < m ? j : m;
}

}  // namespace

void REPLAYPACK_Pack(const uint8_t *src, int32_t count, uint8_t **pos, int32_t *bytes, int32_t write) {
    if (count <= 0) return;
    NibbleOut out{*pos, 0, write != 0};
    bool prevfull = true;
    int32_t prevkind = ZERO;
    int32_t i = 0;
    while (i < count) {
        int32_t n = count - i, c = classof(src[i]), len;
        if (c == ZERO) {
            int32_t m = n < 66 ? n : 66;
            len = 1;
            while (len < m && src[i + len] == 0) ++len;
            if (len > 64) len = 64;
            int32_t r = len - 1;
            // Bit 3 stays clear, which marks a zero run wherever one can occur. Six zeros make r =
            // 5: the header is 5, the low bits 1 plus the flag 4, and a second nibble holds 5 >> 2
            // = 1.
            out.put(uint32_t((r & 3) | (r > 3 ? 4 : 0)));
            if (r > 3) out.put(uint32_t(r >> 2));
            prevfull = len == 64;
        } else {
            len = literalrun(src + i, n, c);
            // After a full run any class may follow, so a literal header spends two bits on the
            // class and two on the length. After a shorter run the same class cannot follow, which
            // frees a bit and allows 8 bytes.
            int32_t most = prevfull ? 4 : 8;
            if (len > most) len = most;
            int32_t r = len - 1;
            if (prevfull) out.put(uint32_t((c == SMALL ? 8 : 12) + r));
            else if (prevkind == ZERO) out.put(uint32_t((c == SMALL ? 0 : 8) + r));
            else out.put(uint32_t(8 + r));
            for (int32_t k = 0; k < len; ++k) {
                uint8_t b = src[i + k];
                if (c == BIG) out.put(b >> 4);
                out.put(b);
            }
            prevfull = len == most;
        }
        prevkind = c;
        i += len;
    }
    // The bytes 0 0 0 5 0 3 become the nibbles 2, 2, 5, 0, 3, and five nibbles round up to three
    // bytes.
    int32_t total = (out.nibbles + 1) >> 1;
    if (out.nibbles & 1) out.put(0);
    *pos += total;
    *bytes = total;
}

int32_t REPLAYPACK_Unpack(const uint8_t **stream, const uint8_t *end, uint8_t *dst, int32_t count) {
    if (count <= 0) return 0;
    NibbleIn in{*stream, end};
    bool prevfull = true;
    int32_t prevkind = ZERO;
    int32_t made = 0;
    while (made < count) {
        uint32_t x, v;
        if (!in.get(&x)) break;
        int32_t kind, r, most = 64;
        if (prevfull) {
            if (!(x & 8)) kind = ZERO;
            else kind = (x & 4) ? BIG : SMALL, r = int32_t(x & 3), most = 4;
        } else if (prevkind == ZERO) {
            kind = (x & 8) ? BIG : SMALL, r = int32_t(x & 7), most = 8;
        } else if (!(x & 8)) {
            kind = ZERO;
        } else {
            // A short literal run ended because its class did, so a literal header after it can
            // only mean the other literal class.
            kind = prevkind == SMALL ? BIG : SMALL, r = int32_t(x & 7), most = 8;
        }
        if (kind == ZERO) {
            r = int32_t(x & 3);
            if (x & 4) {
                if (!in.get(&v)) break;
                r |= int32_t(v) << 2;
            }
        }
        int32_t len = r + 1;
        bool cut = false;
        for (int32_t k = 0; k < len; ++k) {
            uint8_t b = 0;
            if (kind == SMALL) {
                if (!in.get(&v)) { cut = true; break; }
                b = uint8_t(v >= 8 ? v | 0xF0 : v);
            } else if (kind == BIG) {
                uint32_t lo;
                if (!in.get(&v) || !in.get(&lo)) { cut = true; break; }
                b = uint8_t(v << 4 | lo);
            }
            if (made < count) dst[made++] = b;
        }
        if (cut) break;
        prevfull = len == most;
        prevkind = kind;
    }
    if (made < count) memset(dst + made, 0, size_t(count - made));
    *stream += in.nibbles >> 1;
    return made;
}
