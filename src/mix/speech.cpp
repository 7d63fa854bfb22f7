/*
 * Decodes a bit-packed linear-predictive sound format, one frame of four subframes at a time.
 * speechframe builds each subframe's excitation from coded pulses plus a scaled stretch of earlier
 * excitation, then filters the whole frame in place, and speechoutput hands the samples out in
 * pieces. speechstart has to supply the payload before speechheader or speechframe reads bits.
 * SpeechDecoder carries the excitation history, reflection coefficients and filter memory across
 * frames, so frames must be decoded in stream order.
 */
#include "mix/speech.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float TableAHalf[33] = {
    0.0f,       -0.996776f, -0.990327f, -0.983879f, -0.977431f, -0.970982f, -0.964534f, -0.958085f, -0.951637f,
    -0.930754f, -0.90496f,  -0.879167f, -0.853373f, -0.827579f, -0.801786f, -0.775992f, -0.750198f, -0.724405f,
    -0.698611f, -0.670635f, -0.619048f, -0.56746f,  -0.515873f, -0.464286f, -0.412698f, -0.361111f, -0.309524f,
    -0.257937f, -0.206349f, -0.154762f, -0.103175f, -0.051587f, 0.0f,
};

// Mirrors the half table with its sign flipped around entry 32, so v[33] is 0.051587 and v[63] is
// 0.996776. Every magnitude stays below 1, which a lattice filter needs of its reflection
// coefficients to be stable.
struct TableA {
    float v[64];
    constexpr TableA() : v() {
        for (int i = 0; i <= 32; ++i)
            v[i] = TableAHalf[i];
        for (int k = 1; k <= 31; ++k)
            v[32 + k] = -TableAHalf[32 - k];
    }
};
constexpr TableA A;

// The full excitation code: a prefix code in two states. Answers the value
// and sets *state; *run is set for a run of zeros.
int32_t fullcode(SpeechBits *b, int32_t *state, int32_t *run) {
    *run = 0;
    // State 0 suits small values; a magnitude of 2 or more moves to state 1, where larger values
    // cost one bit less. Bits 1, 1, 1, 0, 1 count three ones, then the sign, and give 3.
    if (*state == 0) {
        if (speechbits(b, 1) == 0)
            return speechbits(b, 1) ? -1 : 0;
        if (speechbits(b, 1) == 0)
            return 1;
        int32_t ones = 2;
        while (ones < 8 && speechbits(b, 1))
            ++ones;
        // Eight ones are an escape without a closing 0: the run is 7 to 70 zeros, so it is never 0
        // and the caller can tell it from a single zero value.
        if (ones == 8) {
            *run = int32_t(speechbits(b, 6)) + 7;
            return 0;
        }
        *state = 1;
        if (ones == 7)
            goto large;
        return speechbits(b, 1) ? ones : -ones;
    }
    if (speechbits(b, 1) == 0) {
        *state = 0;
        if (speechbits(b, 1) == 0)
            return 0;
        return speechbits(b, 1) ? 1 : -1;
    }
    {
        int32_t ones = 1;
        while (ones < 7 && speechbits(b, 1))
            ++ones;
        if (ones == 7) {
            *state = 0;
            *run = int32_t(speechbits(b, 6)) + 7;
            return 0;
        }
        if (ones == 6)
            goto large;
        return speechbits(b, 1) ? ones + 1 : -(ones + 1);
    }
large : {
    // 7 plus the 1 bits before the first 0, then the sign. A run of ones is
    // bounded by the payload: bytes past its end read as 0.
    int32_t m = 7;
    while (speechbits(b, 1))
        ++m;
    return speechbits(b, 1) ? m : -m;
}
}

// Answers whether the uncoded grid positions were interpolated.
bool excitation(SpeechDecoder *d, bool full, float *x) {
    int32_t step = 1, first = 0;
    bool interpolate = false;
    // With the grid only every second position is coded, starting at 0 or 1, and a 0 bit asks for
    // the gaps to be interpolated.
    if (d->grid) {
        step = 2;
        first = int32_t(speechbits(&d->bits, 1));
        interpolate = speechbits(&d->bits, 1) == 0;
    }
    for (int i = 0; i < SPEECH_SUBFRAME; ++i)
        x[i] = 0.0f;
    int32_t state = 0;
    for (int32_t i = first; i < SPEECH_SUBFRAME;) {
        // The short code spends one bit on a zero and two on a pulse of plus or minus 2.
        if (!full) {
            if (speechbits(&d->bits, 1))
                x[i] = speechbits(&d->bits, 1) ? 2.0f : -2.0f;
            i += step;
            continue;
        }
        int32_t run;
        int32_t v = fullcode(&d->bits, &state, &run);
        if (run) {
            i += run * step;   // zeros already; a run past position 107 is cut there
            continue;
        }
        x[i] = float(v);
        i += step;
    }
    if (d->grid && interpolate) {
        auto at = [&](int32_t i) { return i < 0 || i >= SPEECH_SUBFRAME ? 0.0f : x[i]; };
        // Working in place is sound because the odd distances 1, 3 and 5 reach only coded
        // positions, never one filled by this loop. Neighbours outside the subframe count as 0.
        for (int32_t i = 1 - first; i < SPEECH_SUBFRAME; i += 2)
            x[i] = 0.59738597f * (at(i - 1) + at(i + 1)) - 0.11459156f * (at(i - 3) + at(i + 3)) +
                   0.01803268f * (at(i - 5) + at(i + 5));
        return true;
    }
    return false;
}

// All-pole filter: each output adds 12 weighted earlier outputs, newest in memory[0]. The memory
// carries over between calls, so ranges must be filtered in ascending order without gaps.
void filter(SpeechDecoder *d, const float *c, int32_t from, int32_t to) {
    float *y = d->e + SPEECH_HISTORY;
    for (int32_t n = from; n < to; ++n) {
        float v = y[n];
        for (int i = 0; i < 12; ++i)
            v += c[i] * d->memory[i];
        for (int i = 11; i > 0; --i)
            d->memory[i] = d->memory[i - 1];
        d->memory[0] = v;
        y[n] = v;
    }
}

}  // namespace

const float SpeechTableA[64] = {
#define E(i) A.v[i]
    E(0),  E(1),  E(2),  E(3),  E(4),  E(5),  E(6),  E(7),  E(8),  E(9),  E(10), E(11), E(12),
    E(13), E(14), E(15), E(16), E(17), E(18), E(19), E(20), E(21), E(22), E(23), E(24), E(25),
    E(26), E(27), E(28), E(29), E(30), E(31), E(32), E(33), E(34), E(35), E(36), E(37), E(38),
    E(39), E(40), E(41), E(42), E(43), E(44), E(45), E(46), E(47), E(48), E(49), E(50), E(51),
    E(52), E(53), E(54), E(55), E(56), E(57), E(58), E(59), E(60), E(61), E(62), E(63),
#undef E
};

void speechbitsstart(SpeechBits *b, const uint8_t *data, uint32_t bytes) {
    b->next = data;
    b->end = data ? data + bytes : data;
    b->buffer = b->next < b->end ? *b->next++ : 0;
    b->count = 8;
}

// Takes n bits, lowest first. At least 8 bits are buffered between calls and one byte at most is
// refilled, so n must not exceed 8. Past the payload's end the refill is zeros.
uint32_t speechbits(SpeechBits *b, int32_t n) {
    uint32_t v = b->buffer & ((1u << n) - 1);
    b->buffer >>= n;
    b->count -= n;
    if (b->count < 8) {
        uint32_t byte = b->next < b->end ? *b->next++ : 0;
        b->buffer |= byte << b->count;
        b->count += 8;
    }
    return v;
}

void speechreset(SpeechDecoder *d) {
    memset(d, 0, sizeof *d);
    // A position at the frame's end means no samples are left to hand out, so a frame must be
    // decoded first.
    d->outpos = SPEECH_FRAME;
    d->threshold = 32;
    for (int i = 0; i < 64; ++i)
        d->gains[i] = 8.0f;
}

void speechstart(SpeechDecoder *d, const uint8_t *data, uint32_t bytes) { speechbitsstart(&d->bits, data, bytes); }

void speechheader(SpeechDecoder *d) {
    d->grid = int32_t(speechbits(&d->bits, 1));
    d->threshold = 32 - int32_t(speechbits(&d->bits, 4));
    d->gains[0] = float(speechbits(&d->bits, 4) + 1) * 8.0f;
    float r = float(speechbits(&d->bits, 6)) * 0.001f + 1.04f;
    // The gains form a geometric series: a first field of 3 gives 32, and a ratio field of 20
    // gives 1.06, so the next gain is 33.92.
    for (int i = 1; i < 64; ++i)
        d->gains[i] = d->gains[i - 1] * r;
    memset(d->k, 0, sizeof d->k);
    memset(d->memory, 0, sizeof d->memory);
    memset(d->e, 0, sizeof d->e);
    d->outpos = SPEECH_FRAME;
}

// Turns reflection coefficients into the direct coefficients filter uses. Each outer pass takes
// one more sample t[j] of the lattice's impulse response, then subtracts what the earlier
// coefficients already explain. With k[0] = 0.5 and the rest 0, t starts -0.5, 0.25, so c[0] is
// -0.5 and c[1] is 0.25 - 0.25 = 0.
void speechconvert(const float k[12], float c[12]) {
    float u[12], t[12];
    u[0] = 1.0f;
    for (int i = 1; i < 12; ++i)
        u[i] = k[i - 1];
    for (int j = 0; j < 12; ++j) {
        float x = -k[11] * u[11];
        for (int i = 10; i >= 0; --i) {
            x = x - k[i] * u[i];
            u[i + 1] = u[i] + k[i] * x;
        }
        u[0] = x;
        t[j] = x;
        for (int i = 0; i < j; ++i)
            x = x - t[j - 1 - i] * c[i];
        c[j] = x;
    }
}

void speechframe(SpeechDecoder *d) {
    int32_t index[12];
    for (int i = 0; i < 4; ++i)
        index[i] = int32_t(speechbits(&d->bits, 6));
    for (int i = 4; i < 12; ++i)
        index[i] = int32_t(speechbits(&d->bits, 5)) + 16;   // table B is table A from 16
    // The first coefficient's index also selects the pulse code, so no separate flag is read. With
    // a threshold of 27, index 26 selects the full code and 27 the short one.
    bool full = index[0] < d->threshold;
    float delta[12];
    for (int i = 0; i < 12; ++i)
        delta[i] = (A.v[index[i]] - d->k[i]) * 0.25f;

    float *frame = d->e + SPEECH_HISTORY;
    for (int s = 0; s < 4; ++s) {
        int32_t lag = int32_t(speechbits(&d->bits, 8));
        float pitchgain = float(speechbits(&d->bits, 4)) / 15.0f;
        float gain = d->gains[speechbits(&d->bits, 6)];
        float x[SPEECH_SUBFRAME];
        if (excitation(d, full, x))
            gain *= 0.5f;   // the interpolated positions carry half the energy
        float *out = frame + SPEECH_SUBFRAME * s;
        // Even at lag 0 this stretch ends just before out, so a subframe never reads its own
        // unfinished samples. The largest lag, 255, reaches 363 samples back, which the history
        // must cover.
        const float *past = out - SPEECH_SUBFRAME - lag;
        for (int k = 0; k < SPEECH_SUBFRAME; ++k)
            out[k] = gain * x[k] + pitchgain * past[k];
    }
    // The history must be saved before filtering, since the filter overwrites the frame and the
    // next frame's prediction needs the unfiltered excitation.
    memmove(d->e, d->e + SPEECH_FRAME, sizeof(float) * SPEECH_HISTORY);

    float c[12];
    // The coefficients move a quarter of the way at samples 0, 12, 24 and 36, softening the change
    // between frames; from 36 on they hold the new frame's values.
    const int32_t bounds[5] = {0, 12, 24, 36, SPEECH_FRAME};
    for (int step = 0; step < 4; ++step) {
        for (int i = 0; i < 12; ++i)
            d->k[i] += delta[i];
        speechconvert(d->k, c);
        filter(d, c, bounds[step], bounds[step + 1]);
    }
    d->outpos = 0;
}

// Copies n samples to sample index at in out. Nothing is checked here: the caller must keep n
// within what remains of the frame after outpos.
void speechoutput(SpeechDecoder *d, int32_t n, void *out, int32_t at, bool floating) {
    const float *y = d->e + SPEECH_HISTORY + d->outpos;
    if (floating) {
        memcpy(static_cast<float *>(out) + at, y, sizeof(float) * size_t(n));
    } else {
        int16_t *o = static_cast<int16_t *>(out) + at;
        for (int32_t i = 0; i < n; ++i) {
            float v = y[i];
            // NaN fails the comparison with itself and becomes 0. Clamping comes before the
            // integer conversion, which is undefined for a float out of range.
            float r = v == v ? std::nearbyint(v) : 0.0f;
            o[i] = int16_t(r < -32768.0f ? -32768 : r > 32767.0f ? 32767 : int32_t(r));
        }
    }
    d->outpos += n;
}
