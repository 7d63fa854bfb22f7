/*
 * Turns a byte buffer into a compressed block by LZ copies, run-length coding, Huffman coding or
 * the BTree encoder. The first three start from the five bytes of header(), whose size field holds
 * the unpacked length, and append their commands to them. The Huffman packer first builds a token
 * list, derives its code from the token counts, then writes the tables and the tokens through
 * ToolBits, which must be flushed before its bytes are copied out. These three keep their working
 * state in locals, so one call does not affect the next.
 */
#include <algorithm>
#include <cstring>
#include <queue>

#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "data/btree.h"
#include "datatool.h"

namespace {

// The header of a block whose packed bytes are about to follow.
ToolBytes header(uint32_t code, uint32_t size) {
    ToolBytes out;
    // Half the input is only a guess at the packed size; the vector grows if the data packs badly.
    out.reserve(size / 2 + 64);
    out.resize(5);
    out[0] = uint8_t(code);
    out[1] = 0xFB;
    put_be24(out.data() + 2, size);
    return out;
}

}  // namespace

// ---- LZ ----

namespace {

constexpr uint32_t LZ_WINDOW = 131072;
constexpr uint32_t LZ_MAXLEN = 1028;
constexpr uint32_t LZ_HASHBITS = 16;
constexpr uint32_t LZ_CHAIN = 64;   // candidates tried per position

// Reads three bytes, so callers check that p has three left. The shift keeps the top 16 bits of
// the product as an index into the head table.
uint32_t lzhash(const uint8_t *p) { return (uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) * 2654435761u >> (32 - LZ_HASHBITS); }

// Whether a copy of len bytes at offset off has a command form.
bool lzfits(uint32_t off, uint32_t len) {
    // The distance limit widens with length: 4 bytes at distance 20000 are refused, 5 are
    // accepted. A match that fails here would not fit if shortened either.
    return (len >= 3 && off <= 1024) || (len >= 4 && off <= 16384) || (len >= 5 && off <= LZ_WINDOW);
}

// Literal runs of 4..112 (multiples of 4) until at most 3 are left for the
// next command.
void lzliterals(ToolBytes &out, const uint8_t *lit, uint32_t *count) {
    while (*count >= 4) {
        // With 9 literals pending, n is 8 and the command byte is 0xE1; the ninth waits for the
        // next command. The cap of 112 gives 0xFB, just below the closing commands at 0xFC.
        uint32_t n = std::min<uint32_t>(*count & ~3u, 112);
        out.push_back(uint8_t(0xE0 | (n / 4 - 1)));
        out.insert(out.end(), lit, lit + n);
        lit += n;
        *count -= n;
    }
}

}  // namespace

ToolBytes TOOL_PackLZ(const uint8_t *data, uint32_t length) {
    ToolBytes out = header(0x10, length);
    // head holds the newest position for each hash and prev links each position to the one before
    // it with the same hash; -1 ends a chain.
    std::vector<int32_t> head(1u << LZ_HASHBITS, -1), prev(length, -1);
    uint32_t i = 0, litstart = 0;
    auto insert = [&](uint32_t at) {
        if (at + 3 <= length) {
            uint32_t h = lzhash(data + at);
            prev[at] = head[h];
            head[h] = int32_t(at);
        }
    };
    while (i < length) {
        uint32_t bestlen = 0, bestoff = 0;
        if (i + 3 <= length) {
            int32_t cand = head[lzhash(data + i)];
            uint32_t tries = LZ_CHAIN, maxlen = std::min(LZ_MAXLEN, length - i);
            // Positions only decrease along a chain, so the first candidate outside the window
            // ends the search.
            while (cand >= 0 && tries-- && i - uint32_t(cand) <= LZ_WINDOW) {
                uint32_t off = i - uint32_t(cand), n = 0;
                // The source may run past i into the bytes being matched, so a long run can be
                // coded as a copy at distance 1.
                while (n < maxlen && data[cand + n] == data[i + n])
                    n++;
                // Hash collisions and matches that are too short fail lzfits. The strict
                // comparison keeps the nearer of two equally long matches, since the chain runs
                // newest first.
                if (n > bestlen && lzfits(off, n)) {
                    bestlen = n;
                    bestoff = off;
                    if (n == maxlen)
                        break;
                }
                cand = prev[cand];
            }
        }
        if (!bestlen) {
            insert(i);
            i++;
            continue;
        }
        // After this call lits is 0 to 3, small enough for the two literal bits of the copy
        // command.
        uint32_t lits = i - litstart;
        lzliterals(out, data + litstart, &lits);
        const uint8_t *lit = data + i - lits;
        uint32_t o = bestoff - 1, n = bestlen;
        if (n <= 10 && bestoff <= 1024) {
            out.push_back(uint8_t((o >> 8) << 5 | (n - 3) << 2 | lits));
            out.push_back(uint8_t(o));
        } else if (n <= 67 && bestoff <= 16384) {
            out.push_back(uint8_t(0x80 | (n - 4)));
            out.push_back(uint8_t(lits << 6 | o >> 8));
            out.push_back(uint8_t(o));
        } else {
            // lzfits leaves only lengths of 5 or more for this form. The distance needs 17 bits
            // and the length 10, so their high bits share the first byte with the literal count.
            out.push_back(uint8_t(0xC0 | (o >> 16) << 4 | ((n - 5) >> 8) << 2 | lits));
            out.push_back(uint8_t(o >> 8));
            out.push_back(uint8_t(o));
            out.push_back(uint8_t(n - 5));
        }
        out.insert(out.end(), lit, lit + lits);
        // Positions inside the copy are indexed too, so later matches can start in the middle of
        // it.
        for (uint32_t k = 0; k < n; k++)
            insert(i + k);
        i += n;
        litstart = i;
    }
    uint32_t lits = length - litstart;
    lzliterals(out, data + litstart, &lits);
    // The closing command is written even with no literals left, so empty input gives the header
    // and 0xFC.
    out.push_back(uint8_t(0xFC | lits));
    out.insert(out.end(), data + length - lits, data + length);
    return out;
}

// ---- run-length ----

ToolBytes TOOL_PackRLE(const uint8_t *data, uint32_t length) {
    ToolBytes out = header(0x4A, length);
    // The fill value starts at 0 and changes only with a 0x40 command. A run of 100 zeros at the
    // start therefore packs to 0xBF and 0xA5, for 63 and 37.
    uint8_t fill = 0;
    uint32_t i = 0;
    auto runat = [&](uint32_t at) {
        uint32_t r = 1;
        while (at + r < length && data[at + r] == data[at] && r < 63)
            r++;
        return r;
    };
    while (i < length) {
        uint32_t r = runat(i);
        if (r >= 3) {
            if (data[i] == fill) {
                out.push_back(uint8_t(0x80 | r));
            } else {
                out.push_back(uint8_t(0x40 | r));
                out.push_back(data[i]);
                fill = data[i];
            }
            i += r;
            continue;
        }
        uint32_t start = i;
        // The first byte is known not to start a run of 3, so the count is at least 1; 63 is the
        // most its six bits hold.
        while (i < length && i - start < 63 && runat(i) < 3)
            i++;
        out.push_back(uint8_t(i - start));
        out.insert(out.end(), data + start, data + i);
    }
    return out;
}

// ---- Huffman ----

void ToolBits::put(uint32_t value, int32_t n) {
    // Bits go out highest first, and n of 0 writes nothing.
    for (int32_t b = n - 1; b >= 0; b--) {
        acc = acc << 1 | ((value >> b) & 1);
        if (++count == 8) {
            bytes.push_back(uint8_t(acc));
            acc = 0;
            count = 0;
        }
    }
}

void ToolBits::number(uint32_t value) {
    int32_t k = 0;
    // Finds the k for which value + 4 lies in 2^(k+2) up to 2^(k+3) - 1. Value 0 becomes 100 and
    // value 5 becomes 01001. The 64-bit sum cannot wrap for large values.
    while (uint64_t(value) + 4 >= (uint64_t(1) << (k + 3)))
        k++;
    put(0, k);
    put(1, 1);
    put(uint32_t(value + 4 - (1u << (k + 2))), k + 2);
}

void ToolBits::flush() {
    if (count)
        put(0, 8 - count);
}

namespace {

// Code lengths of a Huffman code over the weights, none above 16; weights
// are halved until the longest code fits.
std::vector<uint32_t> codelengths(std::vector<uint64_t> weight) {
    const size_t n = weight.size();
    std::vector<uint32_t> len(n, 0);
    for (;;) {
        struct Node {
            uint64_t w;
            int32_t index;
        };
        // Puts the lightest node on top; equal weights go by lower index, so the same input gives
        // the same code.
        auto cmp = [](const Node &a, const Node &b) { return a.w != b.w ? a.w > b.w : a.index > b.index; };
        std::priority_queue<Node, std::vector<Node>, decltype(cmp)> q(cmp);
        std::vector<int32_t> parent;
        int32_t leaves = 0;
        std::vector<int32_t> leafnode(n, -1);
        for (size_t i = 0; i < n; i++) {
            if (weight[i]) {
                leafnode[i] = int32_t(parent.size());
                q.push({weight[i], int32_t(parent.size())});
                parent.push_back(-1);
                leaves++;
            }
        }
        while (q.size() > 1) {
            Node a = q.top();
            q.pop();
            Node b = q.top();
            q.pop();
            int32_t id = int32_t(parent.size());
            parent.push_back(-1);
            parent[a.index] = parent[b.index] = id;
            q.push({a.w + b.w, id});
        }
        uint32_t maxlen = 0;
        for (size_t i = 0; i < n; i++) {
            len[i] = 0;
            // A leaf's code length is its number of steps to the root. A lone symbol would get
            // length 0, so the caller supplies at least two weights.
            for (int32_t v = leafnode[i]; v >= 0 && parent[v] >= 0; v = parent[v])
                len[i]++;
            maxlen = std::max(maxlen, len[i]);
        }
        if (maxlen <= 16)
            return len;
        // The | 1 keeps used symbols from dropping out: 1000 and 1 become 501 and 1. Repeating
        // this evens out the weights and shortens the longest code.
        for (uint64_t &w : weight)
            if (w)
                w = (w >> 1) | 1;
    }
}

}  // namespace

ToolBytes TOOL_PackHuff(const uint8_t *input, uint32_t length, uint32_t code) {
    // The running-sum codes store differences, which the decoder sums back.
    ToolBytes data(input, input + length);
    int passes = code == 0x32 ? 1 : code == 0x34 ? 2 : 0;
    // Runs from the end so that data[i - 1] is still unchanged when subtracted. 10, 20, 30 becomes
    // 10, 10, 10, and after a second pass 10, 0, 0.
    for (int p = 0; p < passes; p++)
        for (uint32_t i = length; i-- > 1;)
            data[i] = uint8_t(data[i] - data[i - 1]);

    // Tokens: a byte, or a byte followed by a run of repeats.
    struct Token {
        uint8_t byte;
        uint32_t repeats;
    };
    std::vector<Token> tokens;
    uint64_t freq[256] = {};
    for (uint32_t i = 0; i < length;) {
        uint32_t r = 1;
        while (i + r < length && data[i + r] == data[i] && r < 0xFFFFFF)
            r++;
        // Seven equal bytes become one token with 6 repeats; shorter runs stay single bytes. A
        // stored repeat count is thus at least 3, which leaves 0 free as a marker after the
        // escape.
        if (r >= 4) {
            tokens.push_back({data[i], r - 1});
        } else {
            for (uint32_t k = 0; k < r; k++)
                tokens.push_back({data[i], 0});
        }
        freq[data[i]] += r >= 4 ? 1 : r;
        i += r;
    }
    // The rarest byte value becomes the escape, the lowest one on a tie, because each literal use
    // of it costs extra bits.
    uint32_t escape = 0;
    for (uint32_t v = 1; v < 256; v++)
        if (freq[v] < freq[escape])
            escape = v;
    std::vector<uint64_t> weight(256, 0);
    for (const Token &t : tokens) {
        weight[t.byte == escape ? escape : t.byte]++;
        if (t.repeats)
            weight[escape]++;
    }
    weight[escape]++;   // the end
    // Only empty input leaves a single weight. The neighbour's dummy weight gives both symbols a
    // one-bit code.
    if (std::count_if(weight.begin(), weight.end(), [](uint64_t w) { return w != 0; }) < 2)
        weight[(escape + 1) & 0xFF] = 1;
    std::vector<uint32_t> len = codelengths(weight);

    uint32_t count[17] = {}, maxlen = 0;
    for (uint32_t v = 0; v < 256; v++)
        if (len[v]) {
            count[len[v]]++;
            maxlen = std::max(maxlen, len[v]);
        }
    std::vector<uint8_t> order;   // code order: by length, then value
    for (uint32_t l = 1; l <= maxlen; l++)
        for (uint32_t v = 0; v < 256; v++)
            if (len[v] == l)
                order.push_back(uint8_t(v));
    // Codes count up within a length and shift left for the next: lengths 1, 2, 2 give 0, 10, 11.
    // The lengths and the symbol order are enough to rebuild them.
    uint32_t codes[256] = {}, next = 0;
    size_t at = 0;
    for (uint32_t l = 1; l <= maxlen; l++) {
        for (uint32_t i = 0; i < count[l]; i++)
            codes[order[at++]] = next++;
        next <<= 1;
    }

    ToolBits bits;
    bits.put(escape, 8);
    for (uint32_t l = 1; l <= maxlen; l++)
        bits.number(count[l]);
    bool used[256] = {};
    // Each symbol is stored as the number of unused values skipped since the previous one,
    // wrapping at 256. Starting from 255 makes value 0 the first step; order 5, 7, 6 gives 5, 1,
    // 253.
    uint32_t prev = 255;
    for (uint8_t sym : order) {
        uint32_t steps = 0;
        for (uint32_t v = prev;;) {
            v = (v + 1) & 0xFF;
            if (!used[v])
                steps++;
            if (v == sym)
                break;
        }
        bits.number(steps - 1);
        used[sym] = true;
        prev = sym;
    }
    auto emit = [&](uint32_t v) { bits.put(codes[v], int32_t(len[v])); };
    for (const Token &t : tokens) {
        // A literal escape byte is the escape code, number 0, a 0 bit and the byte itself; the
        // same start with a 1 bit ends the stream.
        if (t.byte == escape) {
            emit(escape);
            bits.number(0);
            bits.put(0, 1);
            bits.put(escape, 8);
        } else {
            emit(t.byte);
        }
        if (t.repeats) {
            emit(escape);
            bits.number(t.repeats);
        }
    }
    emit(escape);
    bits.number(0);
    bits.put(1, 1);
    bits.flush();
    ToolBytes out = header(code, length);
    out.insert(out.end(), bits.bytes.begin(), bits.bytes.end());
    out.insert(out.end(), 4, 0);   // readers that fetch ahead stay inside the block
    return out;
}

// ---- BTree ----

ToolBytes TOOL_PackBTree(const uint8_t *data, uint32_t length) {
    // The buffer is sized for the encoder's maximum and then cut to the length it returns. No
    // header() is put in front here.
    ToolBytes out(BTREE_MaxEncodedSize(length));
    uint32_t n = BTREE_Encode(data, length, out.data(), uint32_t(out.size()), nullptr);
    out.resize(n);
    return out;
}
