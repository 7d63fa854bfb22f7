// The predictive speech codec (compression 9): a bit stream read least
// significant bit first, a stream header, then frames of 432 samples in four
// subframes of 108, each an excitation (pitch-predicted from its history)
// run through a 12-pole synthesis filter whose reflection coefficients move
// towards the frame's in four steps.
#pragma once
#include <cstdint>

constexpr int32_t SPEECH_FRAME = 432;
constexpr int32_t SPEECH_SUBFRAME = 108;
// The pitch predictor reaches back 108 + 255 samples; the history keeps all
// of them, so no lag reads before the buffer.
constexpr int32_t SPEECH_HISTORY = SPEECH_SUBFRAME + 255;

extern const float SpeechTableA[64];   // table B entry i is table A entry 16 + i

struct SpeechBits {
    const uint8_t *next, *end;   // bytes past the end read as 0
    uint32_t buffer;
    int32_t count;
};
void speechbitsstart(SpeechBits *bits, const uint8_t *data, uint32_t bytes);
uint32_t speechbits(SpeechBits *bits, int32_t n);   // n at most 8

struct SpeechDecoder {
    SpeechBits bits;
    int32_t grid;          // excitation on every second position
    int32_t threshold;     // below it a frame uses the full excitation code
    float gains[64];
    float k[12];           // current reflection coefficients
    float memory[12];      // previous outputs, newest first
    // history, then the frame; the frame is synthesised in place
    float e[SPEECH_HISTORY + SPEECH_FRAME];
    int32_t outpos;        // next sample of the frame handed out (432: none left)
    int32_t frames, pos;   // one-shot: the sample's length and the next sample
    alignas(8) uint8_t packetarea[40];
};

void speechreset(SpeechDecoder *d);
void speechstart(SpeechDecoder *d, const uint8_t *data, uint32_t bytes);   // the bit reader only
void speechheader(SpeechDecoder *d);   // reads a header; clears coefficients, memory and history
void speechframe(SpeechDecoder *d);    // decodes the next frame; outpos becomes 0
// Hands out n samples of the frame at out[at...], as floats or rounded
// 16-bit samples.
void speechoutput(SpeechDecoder *d, int32_t n, void *out, int32_t at, bool floating);
// The reflection to direct-form conversion of the synthesis filter.
void speechconvert(const float k[12], float c[12]);
