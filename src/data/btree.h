// BTree: the game's own lossless compressor, a byte-pair substitution with one
// escape byte. Replays are packed with it, and the packed-data reader decodes
// the same streams under the codes 0x46 and 0x47.
#pragma once
#include <cstdint>

// The encoder's state for one call. The large tables live in work blocks.
struct BTreeEncoder {
    uint32_t bitcount;            // bits waiting in the accumulator
    uint32_t bits;
    uint32_t masks[17];           // 2^n - 1
    uint8_t *start, *end;         // current working data
    uint32_t length;
    uint8_t kind[256];            // 0 plain, 1 left byte of a pair, 2 the escape, 3 escaped where literal
    uint8_t right[256];           // for a left byte of kind 1: its right byte
    uint8_t code[256];            // ... and the code that replaces the pair
    uint32_t written;             // bytes written to the output
    uint8_t *buffers[2];          // working data, used alternately
    uint32_t buffersize;
    uint16_t *counters;           // 65536 pair counters, left x 256 + right
};

struct BTreeInput {
    const uint8_t *data;
    uint32_t length;
};
struct BTreeOutput {
    uint8_t *data;
    uint32_t count;      // bytes written so far
    uint32_t capacity;   // bytes the destination holds
};

// Packs length bytes (at most 2^24 - 1); the options word, when given and not
// 0, keeps byte values 0..31 out of the pair table. Answers the bytes
// written, or 0 when the work memory could not be had or the stream would not
// fit in destsize.
uint32_t BTREE_Encode(const void *source, uint32_t length, void *destination, uint32_t destsize,
                      const uint32_t *options);
// Writes the header (the 0x47FB form with the total size first when total
// differs from the input length) and compresses: 1, or 0 as above.
int32_t BTREE_EncodeStream(BTreeEncoder *state, BTreeInput input, BTreeOutput *output, uint32_t total,
                           const uint32_t *options);
// Room a destination needs for any input of length bytes.
uint32_t BTREE_MaxEncodedSize(uint32_t length);

// Unpacks into destination: the unpacked size, or 0 for a null source or a
// stream that is malformed, runs past sourcesize or would not fit destsize.
uint32_t BTREE_Decode(const void *source, uint32_t sourcesize, void *destination, uint32_t destsize);
// The unpacked size the header announces (0 when the header is short).
uint32_t BTREE_UnpackedSize(const void *source, uint32_t sourcesize);
uint32_t BTREE_ReadBE(const uint8_t *pointer, uint32_t n);
// Appends the low n bits of value, most significant first.
void BTREE_PutBits(BTreeEncoder *state, BTreeOutput *output, uint32_t value, uint32_t n);
