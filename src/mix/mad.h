// The movie frame decoder: one ".MAD" video chunk at a time into a packed
// 7-bit YUV frame buffer (per unit of two pixels: Cr, Cb, right luma, left
// luma; 64 is a signal of 0). Also the sizes and calls that give a movie its
// sound stream.
#pragma once
#include <cstdint>

struct SndPlayOpts;
struct StreamTap;

constexpr uint32_t MAD_KEY = 0x6B44414D;    // "MADk" read little-endian
constexpr uint32_t MAD_REF = 0x6D44414D;    // "MADm"
constexpr uint32_t MAD_DROP = 0x6544414D;   // "MADe"
constexpr uint32_t MAD_HEADER = 24;         // bytes before the coded picture

// The coefficient code: run/level pairs (a sign bit follows each, 1 negative),
// end of block and escape. One table, from which the decoder's lookups and
// the encoder's writer are both built.
struct MadCode {
    uint16_t bits;     // the code, right-aligned
    uint8_t length;    // without the sign bit
    uint8_t run, level;
};
constexpr int32_t MAD_CODES = 111;
extern const MadCode *const MadCodes;    // MAD_CODES entries
constexpr uint16_t MAD_EOB = 0x2, MAD_EOBLENGTH = 2;      // 10
constexpr uint16_t MAD_ESCAPE = 0x1, MAD_ESCLENGTH = 6;   // 000001
extern const uint8_t MadZigzag[64];        // scan position -> natural index
extern const uint8_t MadIntraMatrix[64];   // natural order

// Starts a frame: the coded picture is `bytes` long (after the 24-byte
// header); inter 0 for "MADk", 1 otherwise. The decoder reads nothing
// outside those bytes.
void MAD_StartFrame(const uint8_t *coded, uint32_t bytes, int32_t inter, int32_t quantiser);
// Decodes the next macroblock into destination from reference (the same
// place in the reference frame); positions are the units holding the
// macroblock's top-left pixel, width the frame buffer's row in pixels. The
// buffers must reach 16 pixels past every side of the macroblock. 0, or -1
// once the frame is broken (data past its end, a run past the 64th
// coefficient): nothing more of it is written.
int32_t MAD_DecodeMacroblock(const uint32_t *reference, uint32_t *destination, int32_t width);
int32_t MAD_FrameBroken();
// The dequantisation table of the frame in force (natural order).
const int32_t *MAD_DequantTable();

// The exact inverse transform of 64 coefficients (natural order) in place;
// each result holds its sample in bits 16..23.
void MAD_InverseDct(int32_t block[64]);

// The movie's sound stream on the player's tap of "SC" chunks, and the tap's
// request queued on it (table: `STREAM_gettable` of the tap); the sizes are
// `iSNDstreamoverhead` and `iSNDstreammemory` of the sound library.
int32_t MAD_CreateAudioStream(StreamTap *tap, const SndPlayOpts *opts, int32_t requests, int32_t queue, void *memory,
                              uint32_t size);
int32_t MAD_QueueAudio(int32_t stream, uint32_t table);
