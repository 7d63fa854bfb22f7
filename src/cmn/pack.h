// Packed data: a block starts with a pack code, the byte 0xFB and its
// unpacked size, and the code names the decoder. Blocks come from data
// files, saves and the head-to-head peer, so every decoder is bounded by the
// packed block's length and the destination's size and refuses a stream that
// does not decode to exactly the size it announces.
#pragma once
#include <cstdint>

enum : uint32_t {
    PACK_LZ = 0x10,        // byte-oriented LZ commands
    PACK_BLOCKS = 0x18,    // 4 x 4 colour blocks to 16-bit 5:6:5 pixels
    PACK_HUFF = 0x30,      // canonical Huffman with an escape symbol
    PACK_HUFFSUM1 = 0x32,  // the same, then one running-sum pass
    PACK_HUFFSUM2 = 0x34,  // the same, then two running-sum passes
    PACK_PAIR = 0x46,      // byte-pair substitution (the BTree stream)
    PACK_RLE = 0x4A,       // run-length
    PACK_MARK = 0xFB,      // byte 1 of every packed block (0x32 is accepted too)
};

// What a decoder answers for a malformed stream.
constexpr int32_t PACK_BAD = -1;

struct PackHeader {
    uint32_t code;       // byte 0 with bit 0 cleared
    uint32_t size;       // unpacked bytes
    uint32_t datastart;  // offset of the first byte after the header
};
// Reads the header as the code's decoder reads it: 1 and the fields, or 0
// when the bytes are not a packed block of a known code (or too short).
int32_t packheader(const void *packed, uint32_t packedsize, PackHeader *header);

// The decoders. Each takes the whole packed block (header included) and
// answers the unpacked size, or PACK_BAD without writing past destsize.
int32_t unpacklz(const void *packed, uint32_t packedsize, void *destination, uint32_t destsize);
int32_t unpackbc(const void *packed, uint32_t packedsize, void *destination, uint32_t destsize);
int32_t unpackhuff(const void *packed, uint32_t packedsize, void *destination, uint32_t destsize);
int32_t unpackpair(const void *packed, uint32_t packedsize, void *destination, uint32_t destsize);
int32_t unpackrle(const void *packed, uint32_t packedsize, void *destination, uint32_t destsize);

// The byte-pair stream after its header (escape, pair table, codes), into
// size bytes at destination: size, or PACK_BAD.
int32_t pairexpand(const void *packed, uint32_t packedsize, uint32_t datastart, uint32_t size, void *destination);

// One 4 x 4 block of 8 bytes into four rows of 16-bit pixels, pitch in pixels.
void decodecolourblock(const uint8_t *block, uint16_t *pixels, uint32_t pitch);

// Decodes by the block's code: the unpacked size, or 0 for a code not in the
// table, a malformed stream or a destination smaller than the unpacked size
// (reported while AbortOnError is set).
uint32_t unpack(const void *packed, uint32_t packedsize, void *destination, uint32_t destsize);
// The unpacked size, or 0 when the bytes are not packed. A block that looks
// packed (0x10..0x7F, 0xFB) with an unknown code is reported always.
uint32_t unpacksize(const void *packed, uint32_t packedsize);
