// The software mixer: up to 32 voices, each a pipeline of a decoder, a
// resampler to the output rate and a volume stage adding into one
// accumulator, written out once per block of at most 256 frames in the
// output format. Two complete sets of stages exist, chosen at mixer start by
// the MMX flag of CpuFlags: the integer set (8- and 16-bit samples, 16-bit
// saturating words) and the floating-point set (32-bit floats on the 16-bit
// scale). The mixer takes no lock; the sound library calls it under its own.
#pragma once
#include <cstddef>
#include <cstdint>

// Sample and output formats (one bit each).
enum : int32_t { MIX_8MONO = 1, MIX_8STEREO = 2, MIX_16MONO = 4, MIX_16STEREO = 8 };
// Compression types of sample data.
enum : int32_t { MIX_PCM = 0, MIX_XA = 7, MIX_SPEECH = 9 };
// Play types: packets from the packet-play queue, a sample in memory, a refill stream.
enum : int32_t { MIX_PACKET = 0, MIX_MEMORY = 1, MIX_REFILL = 2 };

constexpr int32_t MIX_VOICES = 32;
constexpr int32_t MIX_BLOCK = 256;             // frames per block at most
constexpr uint32_t MIX_MAXSTEP = 0x80000;      // 8.0 in 16.16
constexpr int32_t MIX_CONTEXTBYTES = 4096;     // a voice's decoder context
constexpr int32_t MIX_DECODERS = 28;

// Operations of a voice's pipeline.
struct MixResampler;
struct MixStage;
// 1 (or, for packet decoders, the frames delivered) when frames were
// written, 0 when nothing is available now, -1 when the data is used up.
using MixFetch = int32_t (*)(void *context, int32_t frames, void *destination);
using MixSetStep = void (*)(MixResampler *state, uint32_t step);
using MixCount = int32_t (*)(MixResampler *state, int32_t frames);
// *out starts at the resampled buffer; pass-through sets it to the source.
using MixRun = void (*)(MixResampler *state, int32_t frames, void *source, void **out);
using MixSetVolume = void (*)(MixStage *stage, int32_t left, int32_t right);
using MixMix = void (*)(MixStage *stage, int32_t frames, const void *samples, void *accumulator);
using MixConvert = void (*)(int32_t frames, const void *accumulator, void *output);
using MixClear = void (*)(void *accumulator, int32_t units);
using MixEndBlock = void (*)();

// Resampler state. The carried and pending frames (and the point
// resamplers' held frame) are kept as raw frames of the working form.
struct MixResampler {
    int32_t index;          // source frame of the next output, past what is put in front
    uint32_t phase;         // 16-bit fraction
    uint32_t step;          // 16.16
    uint8_t carried[8];
    uint8_t pending[8];     // also the point resamplers' held frame
    uint8_t hascarried;
    uint8_t haspending;     // or holding
    int8_t overhang;
    uint8_t stepclass;      // 0 below 1.0, 1 exactly 1.0, 2 above
    uint8_t framebytes;     // of the working form
    MixSetStep *setstep;
    MixCount *count;
    MixRun *run;
};

// Volume stage state: volume words (v x 256) for the integer set, gains for
// the floating-point set, and where its mix operation is kept (the float set
// picks a routine by the volume pair).
struct MixStage {
    int16_t left256, right256;
    float leftgain, rightgain;
    MixMix *mix;
};

using MixStageConstructor = void (*)(MixStage *stage, MixMix *mix, MixSetVolume *setvolume);
using MixResamplerConstructor = void (*)(MixResampler *state, MixSetStep *setstep, MixCount *count, MixRun *run);

struct MixStageTableRecord {
    // by source format: 8-bit mono, 8-bit stereo, 16-bit mono, 16-bit stereo
    MixStageConstructor stage[4];
    MixResamplerConstructor plain[4];     // quality up to 25
    MixResamplerConstructor quality[4];   // quality above 25
    // by output format, the same order
    MixConvert convert[4];
    MixClear clear;
    MixEndBlock endblock;
    uint8_t floating;    // 1: accumulator frames are two floats
    int32_t mmx;         // the MMX flag the table was made for
};
extern MixStageTableRecord MixStageTable;

// A decoder constructor: sets up the context, stores the fetch operation and
// answers the context bytes it uses. databytes bounds every read of data.
struct MixDecoderArgs {
    int32_t channel;
    void *context;
    const void *data;
    uint32_t databytes;
    int32_t frames;
    int32_t loopstart, loopend;
};
using MixDecoderConstructor = int32_t (*)(const MixDecoderArgs *args, MixFetch *fetch);
extern MixDecoderConstructor MixDecoderTable[MIX_DECODERS];

struct MixVoice {
    uint8_t active;
    int8_t left, right;          // current volumes 0..127
    uint8_t send;                // effect-send level given at start
    int8_t targetleft, targetright;
    int8_t leftstep, rightstep;  // +1 or -1
    int8_t sendvolume;
    alignas(16) uint8_t context[MIX_CONTEXTBYTES];
    MixResampler resampler;
    MixStage stage;
    MixFetch fetch;
    MixSetStep setstep;
    MixCount count;
    MixRun run;
    MixSetVolume setvolume;
    MixMix mix;
    MixStage sendstage;
    MixSetVolume sendsetvolume;
    MixMix sendmix;
};
extern MixVoice MixVoices[MIX_VOICES];

// Effect hooks, empty until the effect buses install them.
struct MixHooksRecord {
    void (*start)();
    void (*voice)(MixVoice *voice, int32_t frames, const void *samples, int32_t at);
    void (*block)(int32_t frames, void *accumulator);
};
extern MixHooksRecord MixHooks;

// The packet layer's side of packet playback; empty until it installs it.
struct MixPacketHooksRecord {
    int32_t (*slotforchannel)(int32_t channel);   // -1 when none
    void (*framesdone)(int32_t slot, int32_t frames);
    // 1 with the next packet's payload, its bytes and its frame count; 0 when none is queued
    int32_t (*nextpacket)(int32_t slot, const uint8_t **data, uint32_t *bytes, int32_t *frames);
};
extern MixPacketHooksRecord MixPacketHooks;

struct MixStartArgs {
    int32_t channel;
    int32_t format;        // MIX_8MONO ...
    int32_t compression;
    int32_t playtype;
    const void *data;
    uint32_t databytes;
    int32_t frames;
    int32_t loopstart, loopend;
    int32_t left, right;   // 0..127
    uint32_t step;         // 16.16 source frames per output frame
    int32_t quality;       // 0..100
    int32_t send;          // effect-send level
};

using MixVoiceEnded = void (*)(int32_t channel);

int32_t iSNDmixinit(int32_t outputformat, MixVoiceEnded ended);   // 0
void iSNDmixsetstages();
int32_t iSNDmixreinit(int32_t outputformat);                       // 0
// 0; a misuse is reported and leaves the voice inactive (the ended
// callback is then told).
int32_t iSNDmixstart(const MixStartArgs *args);
int32_t iSNDmixvol(int32_t channel, int32_t left, int32_t right);
int32_t iSNDmixstop(int32_t channel);
// A voice's effect-send level (0..127); its send volume follows.
void iSNDmixsetsend(int32_t channel, int32_t send);
void iSNDmixsetstep(int32_t channel, uint32_t step);   // capped at 8.0
void iSNDmixfill(void *output, int32_t frames);
void iSNDmixblock(void *output, int32_t frames);
int32_t iSNDmixbytesper256();

// Index of a format bit in the per-format tables, -1 for none.
int32_t mixformatindex(int32_t format);

// Stages, resamplers and decoders of both sets (stages.cpp, decoders.cpp).
void mixfillstages(MixStageTableRecord *table, bool integer);
void mixfilldecoders(MixDecoderConstructor *table, bool integer);

// The block ADPCM format and its predictor pairs, shared with the sample
// converter and the data tool's encoder.
constexpr int32_t XA_FRAMES = 28;
constexpr int32_t XA_MONOBLOCK = 15, XA_STEREOBLOCK = 30;
extern const float XaK0[4], XaK1[4];
extern const int32_t XaK0i[4], XaK1i[4];
// Decodes one block into frames (interleaved by channel); p1/p2 per channel carry across blocks.
void xadecodeblockf(const uint8_t *block, int32_t channels, float *p1, float *p2, float *out);
void xadecodeblocki(const uint8_t *block, int32_t channels, int16_t *p1, int16_t *p2, int16_t *out);
