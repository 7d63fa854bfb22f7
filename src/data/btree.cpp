/*
 * Compresses by letting a rare byte value stand for a frequent pair of neighbours, again and again
 * until no further pair is accepted. BTREE_EncodeStream sets up the state and writes the header;
 * compress then chooses the escape byte and repeats passes, each of which counts pairs, ranks them
 * and rewrites the data from one work buffer into the other. The body goes out through
 * BTREE_PutBits after the last pass, when the pair table is complete. Decoding checks the header
 * and sizes here and leaves the expansion to pairexpand.
 */
#include "data/btree.h"

#include <algorithm>
#include <cstring>

#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "cmn/pack.h"

namespace {

constexpr uint32_t BTREE_PASSES = 256;
constexpr uint32_t BTREE_PAIRSPERPASS = 32;
constexpr uint32_t BTREE_RANKS = 47;
constexpr uint32_t BTREE_MAXLENGTH = 0xFFFFFF;
// Work blocks come from the high end of class 0, away from lasting data.
constexpr uint32_t BTREE_WORKTYPE = MEM_HIGH;

enum : uint8_t { KIND_PLAIN = 0, KIND_LEFT = 1, KIND_ESCAPE = 2, KIND_ESCAPED = 3 };

struct Candidate {
    uint32_t count;
    uint8_t left, right;
};

// Everything one call keeps besides the encoder state.
struct CompressState {
    uint32_t frequency[256];
    uint8_t sorted[256];
    uint8_t flaga[256];   // 1 while the value may still become a code
    uint8_t flagb[256];   // 0 never pairs, 1 may pair in this pass, 2 used in this pass
    uint8_t pairs[256][3];
    uint32_t paircount;
    uint32_t codesearch;   // position in sorted; never moves back
    uint8_t escape;
    Candidate ranks[BTREE_RANKS];
    uint32_t rankcount;
};

// Rewrites the working data into the other buffer by the kinds of its bytes.
void applypairs(BTreeEncoder *s, uint8_t escape) {
    uint8_t *src = s->start;
    uint32_t len = s->length;
    uint8_t *dst = src == s->buffers[0] ? s->buffers[1] : s->buffers[0];
    // The escape is never the right half of a pair, so a left byte at the very end finds no match
    // in it. The sentinel comes out as 2 bytes whether the escape's kind is KIND_ESCAPED or
    // KIND_ESCAPE, and the new length leaves these out.
    src[len] = escape;   // the sentinel
    src[len + 1] = 0;
    uint32_t i = 0, o = 0;
    for (;;) {
        uint8_t b = src[i];
        bool sentinel = i == len;
        switch (s->kind[b]) {
        case KIND_PLAIN:
            dst[o++] = b;
            i++;
            break;
        case KIND_LEFT:
            if (src[i + 1] == s->right[b]) {
                dst[o++] = s->code[b];
                i += 2;
            } else {
                dst[o++] = b;
                i++;
            }
            break;
        // A literal of a value that becomes a code in this pass gets the escape in front, so that
        // the bare byte can stand for the pair from now on.
        case KIND_ESCAPED:
            dst[o++] = escape;
            dst[o++] = b;
            i++;
            break;
        default:   // the escape and its byte are one unit, never paired
            dst[o++] = b;
            dst[o++] = src[i + 1];
            i += 2;
            break;
        }
        if (sentinel)
            break;
    }
    s->start = dst;
    s->length = o - 2;
    s->end = dst + s->length;
}

// The candidates of a pass: at most 47 pairs, largest count first, none
// below half the largest. The threshold starts at 3 and rises as the list
// fills, so most counters are passed over with one comparison.
void rankpairs(BTreeEncoder *s, CompressState *c) {
    c->rankcount = 0;
    uint32_t threshold = 3;
    for (uint32_t x = 0; x < 256; x++) {
        if (!c->flagb[x])
            continue;
        const uint16_t *row = s->counters + x * 256;
        for (uint32_t y = 0; y < 256; y++) {
            if (!c->flagb[y])
                continue;
            // Sign-extended: a counter of 32768 or more ranks above all others.
            uint32_t n = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(row[y])));
            if (n <= threshold)
                continue;
            uint32_t at = 0;
            while (at < c->rankcount && c->ranks[at].count >= n)
                at++;
            if (at >= BTREE_RANKS)
                continue;
            uint32_t last = std::min(c->rankcount, BTREE_RANKS - 1);
            for (uint32_t k = last; k > at; k--)
                c->ranks[k] = c->ranks[k - 1];
            c->ranks[at] = {n, static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
            if (c->rankcount < BTREE_RANKS)
                c->rankcount++;
            // Example: with 10 and 6 listed, a 14 makes half the top 7 and drops the 6; after that
            // a counter has to exceed 7 to enter.
            uint32_t top = c->ranks[0].count;
            while (c->rankcount > 1 && top / 2 > c->ranks[c->rankcount - 1].count)
                c->rankcount--;
            threshold = c->rankcount == BTREE_RANKS ? c->ranks[BTREE_RANKS - 1].count : top / 2;
        }
    }
}

// One pass: count, rank, accept up to 32 pairs, rewrite. Answers the pairs
// accepted.
uint32_t runpass(BTreeEncoder *s, CompressState *c) {
    for (uint32_t x = 0; x < 256; x++) {
        // A value used in the last pass is free again, so codes can become halves of new pairs and
        // pairs nest. Rows of values that cannot pair keep stale counts, which rankpairs skips.
        if (c->flagb[x]) {
            std::memset(s->counters + x * 256, 0, 256 * sizeof(uint16_t));
            c->flagb[x] = 1;
        }
    }
    const uint8_t *d = s->start;
    // Overlapping pairs count too: four equal bytes in a row count 3, though the rewrite replaces
    // only 2 pairs. A count is thus an upper bound.
    for (uint32_t i = 0; i + 1 < s->length; i++)
        s->counters[d[i] * 256 + d[i + 1]]++;
    rankpairs(s, c);
    if (!c->rankcount)
        return 0;
    uint32_t accepted = 0;
    uint8_t codes[BTREE_PAIRSPERPASS], lefts[BTREE_PAIRSPERPASS];
    // The stream holds the pair count in one byte, hence the limit of 255.
    for (uint32_t k = 0; k < c->rankcount && accepted < BTREE_PAIRSPERPASS && c->paircount < 255; k++) {
        const Candidate &cand = c->ranks[k];
        // A byte has one role per pass, because kind, right and code hold a single entry for each
        // value.
        if (c->flagb[cand.left] != 1 || c->flagb[cand.right] != 1)
            continue;
        while (c->codesearch < 256 && !c->flaga[c->sorted[c->codesearch]])
            c->codesearch++;
        if (c->codesearch >= 256)
            break;
        uint8_t code = c->sorted[c->codesearch];
        // A replaced pair saves one byte, while the table entry costs 3 and each literal of the
        // code one escape: a code seen 2 times needs a pair counted at least 6 times. Later
        // candidates count no more and later codes are no rarer, so the loop can end here.
        if (uint64_t(c->frequency[code]) + 3 >= cand.count)
            break;
        // A code that is its own pair's byte could never be expanded.
        if (code == cand.left || code == cand.right)
            break;
        c->flaga[code] = 0;
        c->flagb[code] = 2;
        s->kind[code] = KIND_ESCAPED;
        // Neither half may become a code in a later pass, or the byte that this pair expands to
        // would itself read as a code.
        c->flaga[cand.left] = 0;
        c->flagb[cand.left] = 2;
        s->kind[cand.left] = KIND_LEFT;
        s->right[cand.left] = cand.right;
        s->code[cand.left] = code;
        c->flaga[cand.right] = 0;
        c->flagb[cand.right] = 2;
        c->pairs[c->paircount][0] = code;
        c->pairs[c->paircount][1] = cand.left;
        c->pairs[c->paircount][2] = cand.right;
        c->paircount++;
        codes[accepted] = code;
        lefts[accepted] = cand.left;
        accepted++;
    }
    if (accepted) {
        applypairs(s, c->escape);
        // Bare occurrences of a code now mean its pair, and its literals already sit behind the
        // escape. With the old kinds the next pass would escape the codes themselves.
        for (uint32_t k = 0; k < accepted; k++)
            s->kind[codes[k]] = s->kind[lefts[k]] = KIND_PLAIN;
    }
    return accepted;
}

void putbyte(BTreeEncoder *s, BTreeOutput *out, uint32_t v) { BTREE_PutBits(s, out, v, 8); }

int32_t compress(BTreeEncoder *s, BTreeInput input, BTreeOutput *out, const uint32_t *options) {
    CompressState *c = static_cast<CompressState *>(reservememadr("galloc", sizeof(CompressState), BTREE_WORKTYPE));
    s->counters = static_cast<uint16_t *>(reservememadr("galloc", 0x20000, BTREE_WORKTYPE));
    // Escapes can at most double the data: every byte value is escaped at
    // most once, as the escape or as a code; pairs only shorten it.
    s->buffersize = input.length * 2 + 16384;
    s->buffers[0] = static_cast<uint8_t *>(reservememadr("galloc", static_cast<int32_t>(s->buffersize), BTREE_WORKTYPE));
    s->buffers[1] = static_cast<uint8_t *>(reservememadr("galloc", static_cast<int32_t>(s->buffersize), BTREE_WORKTYPE));
    auto release = [&] {
        for (void *b : {static_cast<void *>(c), static_cast<void *>(s->counters), static_cast<void *>(s->buffers[0]),
                        static_cast<void *>(s->buffers[1])})
            if (b)
                purgememadr(b);
    };
    if (!c || !s->counters || !s->buffers[0] || !s->buffers[1]) {
        release();
        return 0;
    }
    std::memset(c, 0, sizeof(*c));
    std::memset(s->counters, 0, 0x20000);
    std::memset(s->kind, 0, sizeof(s->kind));
    if (input.length)
        std::memcpy(s->buffers[0], input.data, input.length);
    s->start = s->buffers[0];
    s->length = input.length;
    s->end = s->start + s->length;

    for (uint32_t i = 0; i < input.length; i++)
        c->frequency[input.data[i]]++;
    uint32_t escapeoccurs[256];
    // Copied before counts of low values are overwritten: the real count of the escape decides
    // whether the data needs escaping first.
    std::memcpy(escapeoccurs, c->frequency, sizeof(escapeoccurs));
    for (uint32_t v = 0; v < 256; v++) {
        c->flaga[v] = 1;
        // An accepted pair counts at least 4, so a value seen less often can be half of none. This
        // uses the real counts, before 0 gets its 32000, so 0 may still pair.
        c->flagb[v] = c->frequency[v] >= 4 ? 1 : 0;
    }
    // Moves 0 towards the back of the choice for escape and codes. The stream ends with the escape
    // and a 0, and an escaped literal 0 would look the same.
    c->frequency[0] = 32000;
    if (options && *options) {
        for (uint32_t v = 0; v < 32; v++) {
            c->frequency[v] = 32000;
            c->flaga[v] = c->flagb[v] = 0;
        }
    }
    for (uint32_t v = 0; v < 256; v++)
        c->sorted[v] = static_cast<uint8_t>(v);
    std::stable_sort(c->sorted, c->sorted + 256, [&](uint8_t a, uint8_t b) {
        if (c->frequency[a] != c->frequency[b])
            return c->frequency[a] < c->frequency[b];
        return a > b;
    });
    c->escape = c->sorted[0];
    c->flaga[c->escape] = c->flagb[c->escape] = 0;
    c->codesearch = 1;
    // The escape's own literals are escaped before the first pass. Only then does its kind become
    // KIND_ESCAPE, under which applypairs copies the escape and the byte behind it as they are.
    if (escapeoccurs[c->escape]) {
        s->kind[c->escape] = KIND_ESCAPED;
        applypairs(s, c->escape);
    }
    s->kind[c->escape] = KIND_ESCAPE;

    for (uint32_t pass = 0; pass < BTREE_PASSES; pass++)
        if (!runpass(s, c))
            break;

    putbyte(s, out, c->escape);
    putbyte(s, out, c->paircount);
    // Pairs go out in the order they were made, so a code is listed before the pairs that use it
    // as a half.
    for (uint32_t k = 0; k < c->paircount; k++)
        for (uint32_t j = 0; j < 3; j++)
            putbyte(s, out, c->pairs[k][j]);
    for (uint32_t i = 0; i < s->length; i++)
        putbyte(s, out, s->start[i]);
    putbyte(s, out, c->escape);
    putbyte(s, out, 0);
    release();
    // The count runs on past the capacity, so a stream that did not fit shows here.
    return out->count <= out->capacity ? 1 : 0;
}

}  // namespace

uint32_t BTREE_ReadBE(const uint8_t *pointer, uint32_t n) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < n; i++)
        v = v << 8 | pointer[i];
    return v;
}

void BTREE_PutBits(BTreeEncoder *state, BTreeOutput *output, uint32_t value, uint32_t n) {
    // At most 7 waiting bits and 16 new ones meet in the accumulator, well within its 32; a 24-bit
    // value goes as 8 bits and then 16. Bits short of a byte stay waiting, and there is no flush:
    // the encoder's own values are 8, 16 or 24 bits wide and leave none.
    if (n > 16) {
        BTREE_PutBits(state, output, value >> 16, n - 16);
        n = 16;
    }
    state->bits = (state->bits << n) | (value & state->masks[n]);
    state->bitcount += n;
    while (state->bitcount >= 8) {
        state->bitcount -= 8;
        // Past the destination's end the bytes are counted, not written.
        if (output->count < output->capacity)
            output->data[output->count] = static_cast<uint8_t>(state->bits >> state->bitcount);
        output->count++;
        state->written++;
    }
    state->bits &= state->masks[state->bitcount];
}

int32_t BTREE_EncodeStream(BTreeEncoder *state, BTreeInput input, BTreeOutput *output, uint32_t total,
                           const uint32_t *options) {
    if (input.length > BTREE_MAXLENGTH || total > BTREE_MAXLENGTH)
        return 0;
    std::memset(state, 0, sizeof(*state));
    // BTREE_PutBits reads the masks, so they are filled before the header is written.
    for (uint32_t n = 0; n <= 16; n++)
        state->masks[n] = (1u << n) - 1;
    if (total == input.length) {
        BTREE_PutBits(state, output, 0x46FB, 16);
    } else {
        BTREE_PutBits(state, output, 0x47FB, 16);
        BTREE_PutBits(state, output, total, 24);
    }
    BTREE_PutBits(state, output, input.length, 24);
    return compress(state, input, output, options);
}

// Escaping at most doubles the data. Around it stand a header of up to 8 bytes, escape and pair
// count, 255 pairs of 3 bytes and 2 end bytes: 777 in all, within the 1024.
uint32_t BTREE_MaxEncodedSize(uint32_t length) { return length * 2 + 1024; }

uint32_t BTREE_Encode(const void *source, uint32_t length, void *destination, uint32_t destsize,
                      const uint32_t *options) {
    if (!destination || (!source && length))
        return 0;
    BTreeEncoder state;
    BTreeInput in{static_cast<const uint8_t *>(source), length};
    BTreeOutput out{static_cast<uint8_t *>(destination), 0, destsize};
    if (!BTREE_EncodeStream(&state, in, &out, length, options))
        return 0;
    return out.count;
}

uint32_t BTREE_UnpackedSize(const void *source, uint32_t sourcesize) {
    const uint8_t *p = static_cast<const uint8_t *>(source);
    if (!p || sourcesize < 5)
        return 0;
    // The long form has the total before the input length, and the total is passed over: 47 FB 00
    // 10 00 00 08 00 answers 2048, not 4096.
    uint32_t at = (p[0] == 0x47 && p[1] == 0xFB) ? 5 : 2;
    if (sourcesize < at + 3)
        return 0;
    return BTREE_ReadBE(p + at, 3);
}

uint32_t BTREE_Decode(const void *source, uint32_t sourcesize, void *destination, uint32_t destsize) {
    const uint8_t *p = static_cast<const uint8_t *>(source);
    if (!p || sourcesize < 5)
        return 0;
    // Any id other than 0x47FB reads as the 0x46FB form.
    uint32_t start = (p[0] == 0x47 && p[1] == 0xFB) ? 8 : 5;
    uint32_t size = BTREE_UnpackedSize(p, sourcesize);
    if (sourcesize < start || size > destsize || (size && !destination))
        return 0;
    int32_t r = pairexpand(p, sourcesize, start, size, destination);
    return r < 0 ? 0 : static_cast<uint32_t>(r);
}
