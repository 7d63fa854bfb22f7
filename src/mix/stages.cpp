// The voice stages, resamplers and output converters of both sets. Each
// routine is chosen once per voice (or per output format), so the loops
// below test no formats.
#include <cmath>
#include <cstring>

#include "mix/mixer.h"

namespace {

int16_t sat16(int32_t v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// ---- integer voice stages: 16-bit words, high word of the product, saturating adds

template <typename T, int C>
void intmix(MixStage *stage, int32_t frames, const void *samples, void *accumulator) {
    const T *s = static_cast<const T *>(samples);
    int16_t *a = static_cast<int16_t *>(accumulator);
    int32_t l = stage->left256, r = stage->right256;
    for (int32_t k = 0; k < frames; ++k) {
        int32_t sl = int32_t(s[k * C]), sr = int32_t(s[k * C + C - 1]);
        if constexpr (sizeof(T) == 1) {
            sl *= 256;
            sr *= 256;
        }
        a[2 * k] = sat16(a[2 * k] + ((sl * l) >> 16));
        a[2 * k + 1] = sat16(a[2 * k + 1] + ((sr * r) >> 16));
    }
}

void intsetvolume(MixStage *stage, int32_t left, int32_t right) {
    stage->left256 = int16_t(left * 256);
    stage->right256 = int16_t(right * 256);
}

template <typename T, int C>
void intstage(MixStage *stage, MixMix *mix, MixSetVolume *setvolume) {
    *stage = {};
    stage->mix = mix;
    *mix = intmix<T, C>;
    *setvolume = intsetvolume;
}

// ---- floating-point voice stages: seven routines by the volume pair

enum FloatMixKind { SILENT, RIGHTONLY, LEFTONLY, UNITY, LEFTUNITY, RIGHTUNITY, GENERAL };

template <int C, FloatMixKind K>
void floatmix(MixStage *stage, int32_t frames, const void *samples, void *accumulator) {
    const float *s = static_cast<const float *>(samples);
    float *a = static_cast<float *>(accumulator);
    float gl = stage->leftgain, gr = stage->rightgain;
    if constexpr (K == SILENT)
        return;
    for (int32_t k = 0; k < frames; ++k) {
        float sl = s[k * C], sr = s[k * C + C - 1];
        if constexpr (K == RIGHTONLY) {
            a[2 * k + 1] += sr * gr;
        } else if constexpr (K == LEFTONLY) {
            a[2 * k] += sl * gl;
        } else if constexpr (K == UNITY) {
            a[2 * k] += sl;
            a[2 * k + 1] += sr;
        } else if constexpr (K == LEFTUNITY) {
            a[2 * k] += sl;
            a[2 * k + 1] += sr * gr;
        } else if constexpr (K == RIGHTUNITY) {
            a[2 * k] += sl * gl;
            a[2 * k + 1] += sr;
        } else {
            a[2 * k] += sl * gl;
            a[2 * k + 1] += sr * gr;
        }
    }
}

template <int C>
void floatsetvolume(MixStage *stage, int32_t left, int32_t right) {
    stage->leftgain = float(left) / 127.0f;
    stage->rightgain = float(right) / 127.0f;
    MixMix pick;
    if (left == 0 && right == 0)
        pick = floatmix<C, SILENT>;
    else if (left == 0)
        pick = floatmix<C, RIGHTONLY>;
    else if (right == 0)
        pick = floatmix<C, LEFTONLY>;
    else if (left == 127 && right == 127)
        pick = floatmix<C, UNITY>;
    else if (left == 127)
        pick = floatmix<C, LEFTUNITY>;
    else if (right == 127)
        pick = floatmix<C, RIGHTUNITY>;
    else
        pick = floatmix<C, GENERAL>;
    if (stage->mix)
        *stage->mix = pick;
}

template <int C>
void floatstage(MixStage *stage, MixMix *mix, MixSetVolume *setvolume) {
    *stage = {};
    stage->mix = mix;
    *setvolume = floatsetvolume<C>;
    floatsetvolume<C>(stage, 0, 0);
}

// ---- output converters (from the end of the block backwards, as the
// accumulator may share memory with nothing; the order does not matter here)

void int16mono(int32_t n, const void *acc, void *out) {
    const int16_t *a = static_cast<const int16_t *>(acc);
    int16_t *o = static_cast<int16_t *>(out);
    for (int32_t k = n - 1; k >= 0; --k)
        o[k] = sat16(a[2 * k] + a[2 * k + 1]);
}
void int16stereo(int32_t n, const void *acc, void *out) {
    const int16_t *a = static_cast<const int16_t *>(acc);
    int16_t *o = static_cast<int16_t *>(out);
    for (int32_t k = 2 * n - 1; k >= 0; --k)
        o[k] = sat16(2 * a[k]);
}
void int8mono(int32_t n, const void *acc, void *out) {
    const int16_t *a = static_cast<const int16_t *>(acc);
    uint8_t *o = static_cast<uint8_t *>(out);
    for (int32_t k = n - 1; k >= 0; --k)
        o[k] = uint8_t((sat16(a[2 * k] + a[2 * k + 1]) >> 8) + 128);
}
void int8stereo(int32_t n, const void *acc, void *out) {
    const int16_t *a = static_cast<const int16_t *>(acc);
    uint8_t *o = static_cast<uint8_t *>(out);
    for (int32_t k = 2 * n - 1; k >= 0; --k)
        o[k] = uint8_t((sat16(2 * a[k]) >> 8) + 128);
}

// Nearest integer, ties to even (the default rounding mode), then clipped.
int32_t clipround(float v, int32_t lo, int32_t hi) {
    if (!(v == v))
        return 0;
    float r = std::nearbyint(v);
    return r < float(lo) ? lo : r > float(hi) ? hi : int32_t(r);
}
void float16mono(int32_t n, const void *acc, void *out) {
    const float *a = static_cast<const float *>(acc);
    int16_t *o = static_cast<int16_t *>(out);
    for (int32_t k = n - 1; k >= 0; --k)
        o[k] = int16_t(clipround((a[2 * k] + a[2 * k + 1]) * 0.5f, -32768, 32767));
}
void float16stereo(int32_t n, const void *acc, void *out) {
    const float *a = static_cast<const float *>(acc);
    int16_t *o = static_cast<int16_t *>(out);
    for (int32_t k = 2 * n - 1; k >= 0; --k)
        o[k] = int16_t(clipround(a[k], -32768, 32767));
}
void float8mono(int32_t n, const void *acc, void *out) {
    const float *a = static_cast<const float *>(acc);
    uint8_t *o = static_cast<uint8_t *>(out);
    for (int32_t k = n - 1; k >= 0; --k)
        o[k] = uint8_t(clipround((a[2 * k] + a[2 * k + 1]) / 512.0f, -128, 127) + 128);
}
void float8stereo(int32_t n, const void *acc, void *out) {
    const float *a = static_cast<const float *>(acc);
    uint8_t *o = static_cast<uint8_t *>(out);
    for (int32_t k = 2 * n - 1; k >= 0; --k)
        o[k] = uint8_t((clipround(a[k], -32768, 32767) >> 8) + 128);
}

void clearunits(void *acc, int32_t units) { memset(acc, 0, size_t(units) * 4); }
void noendblock() {}

// ---- resamplers
//
// Output frame k of a block sits at position index + phase + k x step in
// the virtual source [pending][carried][fetched...], whose front frames the
// run puts just before the fetched ones (the source buffer has room). After
// the block the resampler keeps what the next block's first pair needs, so
// the output is one continuous resampling however the blocks fall.

enum StepClass : uint8_t { BELOW = 0, EXACT = 1, ABOVE = 2 };
uint8_t classof(uint32_t step) { return step < 0x10000 ? BELOW : step == 0x10000 ? EXACT : ABOVE; }

void interpsetstep(MixResampler *r, uint32_t step) {
    uint8_t c = classof(step);
    if (c != r->stepclass) {
        r->index = 0;
        r->phase = 0;
        r->hascarried = r->haspending = 0;
        r->overhang = 0;
        r->stepclass = c;
    }
    r->step = step;
}

int32_t interpcount(MixResampler *r, int32_t n) {
    if (r->stepclass == EXACT)
        return n;
    int64_t c = ((int64_t(n - 1) * r->step + r->phase) >> 16) + 1 + (r->hascarried ? 0 : 1);
    if (r->stepclass == BELOW)
        c -= r->haspending;
    else
        c += r->overhang;
    return int32_t(c);
}

// Puts the kept frames before the source and answers the virtual start.
uint8_t *putfront(MixResampler *r, void *source, int32_t *front) {
    uint8_t *src = static_cast<uint8_t *>(source);
    int32_t fb = r->framebytes;
    *front = r->haspending + r->hascarried;
    uint8_t *v = src - *front * fb;
    if (r->haspending)
        memcpy(v, r->pending, size_t(fb));
    if (r->hascarried)
        memcpy(v + r->haspending * fb, r->carried, size_t(fb));
    return v;
}

// What the next block needs, given the position after this one and the
// virtual source's length.
void interpkeep(MixResampler *r, const uint8_t *v, int64_t after, int64_t length) {
    int32_t fb = r->framebytes;
    int64_t a = after >> 16;
    r->phase = uint32_t(after & 0xFFFF);
    memcpy(r->carried, v + (length - 1) * fb, size_t(fb));
    r->hascarried = 1;
    r->haspending = 0;
    r->overhang = 0;
    r->index = 0;
    if (a <= length - 2) {   // upsampling, the last step crossed no boundary
        memcpy(r->pending, v + (length - 2) * fb, size_t(fb));
        r->haspending = 1;
    } else if (a >= length) {
        r->overhang = int8_t(a - (length - 1));
        r->index = r->overhang;
    }
}

template <typename T>
T interpint(int32_t s0, int32_t s1, uint32_t f, bool last) {
    int32_t w1 = int32_t(f), w0 = 65535 - int32_t(f);
    if constexpr (sizeof(T) == 1) {
        if (!last)
            return T(uint8_t(uint32_t((s0 * 256 * (w0 >> 1) + s1 * 256 * (w1 >> 1)) >> 23)));
        return T(uint8_t(uint32_t(((int64_t(s0 * 256) * w0 >> 16) + (int64_t(s1 * 256) * w1 >> 16)) >> 8)));
    } else {
        if (!last)
            return T(uint16_t(uint32_t((s0 * (w0 >> 1) + s1 * (w1 >> 1)) >> 15)));
        return T(uint16_t(uint32_t((int64_t(s0) * w0 >> 16) + (int64_t(s1) * w1 >> 16))));
    }
}

template <typename T, int C>
void interprun(MixResampler *r, int32_t n, void *source, void **out) {
    if (r->stepclass == EXACT) {
        *out = source;
        return;
    }
    int32_t front;
    uint8_t *v = putfront(r, source, &front);
    const T *s = reinterpret_cast<const T *>(v);
    T *o = static_cast<T *>(*out);
    int64_t pos = (int64_t(r->index) << 16) + r->phase;
    int64_t lastidx = (pos + int64_t(n - 1) * r->step) >> 16;
    for (int32_t k = 0; k < n; ++k, pos += r->step) {
        int64_t i = pos >> 16;
        uint32_t f = uint32_t(pos & 0xFFFF);
        for (int c = 0; c < C; ++c) {
            if constexpr (sizeof(T) == 4)
                o[k * C + c] = s[i * C + c] * (1.0f - float(f) * 0.000015258f) +
                               s[(i + 1) * C + c] * (float(f) * 0.000015258f);
            else
                o[k * C + c] = interpint<T>(s[i * C + c], s[(i + 1) * C + c], f, k == n - 1);
        }
    }
    interpkeep(r, v, pos, lastidx + 2);
}

template <typename T, int C>
void interpolator(MixResampler *r, MixSetStep *setstep, MixCount *count, MixRun *run) {
    *r = {};
    r->stepclass = EXACT;
    r->step = 0x10000;
    r->framebytes = uint8_t(sizeof(T) * C);
    r->setstep = setstep;
    r->count = count;
    r->run = run;
    *setstep = interpsetstep;
    *count = interpcount;
    *run = interprun<T, C>;
}

// Point resamplers (floating-point set, plain quality): each output frame
// is the source frame at the integer part of its position.
void pointsetstep(MixResampler *r, uint32_t step) {
    r->step = step;
    r->stepclass = classof(step);
}

int32_t pointcount(MixResampler *r, int32_t n) {
    if (r->stepclass == EXACT)
        return n;
    int64_t c = r->stepclass == BELOW ? ((int64_t(n - 1) * r->step + r->phase) >> 16) + 1
                                      : (int64_t(n) * r->step + r->phase) >> 16;
    return int32_t(c - r->haspending);
}

template <int C>
void pointrun(MixResampler *r, int32_t n, void *source, void **out) {
    if (r->stepclass == EXACT) {
        *out = source;
        return;
    }
    int32_t fb = r->framebytes;
    uint8_t *v = static_cast<uint8_t *>(source) - r->haspending * fb;
    if (r->haspending)
        memcpy(v, r->pending, size_t(fb));
    int64_t length = pointcount(r, n) + r->haspending;
    const float *s = reinterpret_cast<const float *>(v);
    float *o = static_cast<float *>(*out);
    int64_t pos = r->phase;
    for (int32_t k = 0; k < n; ++k, pos += r->step)
        for (int c = 0; c < C; ++c)
            o[k * C + c] = s[(pos >> 16) * C + c];
    r->phase = uint32_t(pos & 0xFFFF);
    r->haspending = 0;
    if ((pos >> 16) == length - 1) {   // the last step crossed no boundary: hold the last frame
        memcpy(r->pending, v + (length - 1) * fb, size_t(fb));
        r->haspending = 1;
    }
}

template <int C>
void pointresampler(MixResampler *r, MixSetStep *setstep, MixCount *count, MixRun *run) {
    *r = {};
    r->stepclass = EXACT;
    r->step = 0x10000;
    r->framebytes = uint8_t(4 * C);
    r->setstep = setstep;
    r->count = count;
    r->run = run;
    *setstep = pointsetstep;
    *count = pointcount;
    *run = pointrun<C>;
}

}  // namespace

void mixfillstages(MixStageTableRecord *t, bool integer) {
    if (integer) {
        *t = {{intstage<int8_t, 1>, intstage<int8_t, 2>, intstage<int16_t, 1>, intstage<int16_t, 2>},
              {interpolator<int8_t, 1>, interpolator<int8_t, 2>, interpolator<int16_t, 1>, interpolator<int16_t, 2>},
              {interpolator<int8_t, 1>, interpolator<int8_t, 2>, interpolator<int16_t, 1>, interpolator<int16_t, 2>},
              {int8mono, int8stereo, int16mono, int16stereo},
              clearunits,
              noendblock,
              0,
              1};
    } else {
        *t = {{floatstage<1>, floatstage<2>, floatstage<1>, floatstage<2>},
              {pointresampler<1>, pointresampler<2>, pointresampler<1>, pointresampler<2>},
              {interpolator<float, 1>, interpolator<float, 2>, interpolator<float, 1>, interpolator<float, 2>},
              {float8mono, float8stereo, float16mono, float16stereo},
              clearunits,
              noendblock,
              1,
              0};
    }
}
