// The voice stages, resamplers and output converters of both sets. Each
// routine is chosen once per voice (or per output format), so the loops
// below test no formats.
#include <emmintrin.h>

#include <cmath>
#include <cstring>

#include "mix/mixer.h"

namespace {

int16_t sat16(int32_t v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// ---- integer voice stages: 16-bit words, high word of the product, saturating adds

// Eight frames a step in SSE2 words: the signed high-word product is the
// floor of (s x v256) >> 16 and the add saturates, as the stage is defined;
// the tail goes frame by frame the same way.
template <typename T, int C>
void intmix(MixStage *stage, int32_t frames, const void *samples, void *accumulator) {
    const T *s = static_cast<const T *>(samples);
    int16_t *a = static_cast<int16_t *>(accumulator);
    int32_t l = stage->left256, r = stage->right256;
    int32_t k = 0;
    const __m128i vol = _mm_set_epi16(int16_t(r), int16_t(l), int16_t(r), int16_t(l), int16_t(r), int16_t(l),
                                      int16_t(r), int16_t(l));
    for (; k + 8 <= frames; k += 8) {
        __m128i lo, hi;   // frames k..k+3 and k+4..k+7 as left/right word pairs
        if constexpr (sizeof(T) == 2 && C == 1) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + k));
            lo = _mm_unpacklo_epi16(v, v);
            hi = _mm_unpackhi_epi16(v, v);
        } else if constexpr (sizeof(T) == 2) {
            lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 2 * k));
            hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 2 * k + 8));
        } else if constexpr (C == 1) {
            __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s + k));
            __m128i w = _mm_unpacklo_epi8(_mm_setzero_si128(), b);   // s x 256
            lo = _mm_unpacklo_epi16(w, w);
            hi = _mm_unpackhi_epi16(w, w);
        } else {
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 2 * k));
            lo = _mm_unpacklo_epi8(_mm_setzero_si128(), b);
            hi = _mm_unpackhi_epi8(_mm_setzero_si128(), b);
        }
        __m128i *acc = reinterpret_cast<__m128i *>(a + 2 * k);
        _mm_storeu_si128(acc, _mm_adds_epi16(_mm_loadu_si128(acc), _mm_mulhi_epi16(lo, vol)));
        _mm_storeu_si128(acc + 1, _mm_adds_epi16(_mm_loadu_si128(acc + 1), _mm_mulhi_epi16(hi, vol)));
    }
    for (; k < frames; ++k) {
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
    const float *__restrict s = static_cast<const float *>(samples);
    float *__restrict a = static_cast<float *>(accumulator);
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
    int32_t k = 0;
    // Eight samples a step: NaN to 0, clipped into the word's range (a
    // rounded value of the clipped range stays in it), rounded by the
    // processor's default mode, which is to nearest, ties to even.
    const __m128 lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
    for (; k + 8 <= 2 * n; k += 8) {
        __m128 x = _mm_loadu_ps(a + k), y = _mm_loadu_ps(a + k + 4);
        x = _mm_and_ps(x, _mm_cmpord_ps(x, x));
        y = _mm_and_ps(y, _mm_cmpord_ps(y, y));
        x = _mm_max_ps(_mm_min_ps(x, hi), lo);
        y = _mm_max_ps(_mm_min_ps(y, hi), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o + k), _mm_packs_epi32(_mm_cvtps_epi32(x), _mm_cvtps_epi32(y)));
    }
    for (; k < 2 * n; ++k)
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

// The block loop keeps the position in 32 bits (a block reaches at most
// 2,050 source frames); the block's last frame is weighed apart.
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
    const uint32_t step = r->step;
    uint32_t pos = (uint32_t(r->index) << 16) + r->phase;
    int32_t k = 0;
    if constexpr (sizeof(T) == 2 && C == 1) {
        // Four frames a step: each frame's pair (s0, s1) is one 32-bit load
        // and its halved weights one word pair, so one multiply-add makes
        // s0 x (w0 >> 1) + s1 x (w1 >> 1) for four frames. The sum is below
        // 32768 x 32767, so the >> 15 result always fits a word.
        const __m128i lowmask = _mm_set1_epi32(0xFFFF), top = _mm_set1_epi32(65535);
        __m128i p = _mm_setr_epi32(int32_t(pos), int32_t(pos + step), int32_t(pos + 2 * step), int32_t(pos + 3 * step));
        const __m128i step4 = _mm_set1_epi32(int32_t(4 * step));
        for (; k + 4 < n; k += 4, pos += 4 * step) {
            int32_t pairs[4];
            for (int j = 0; j < 4; ++j)
                memcpy(&pairs[j], s + ((pos + uint32_t(j) * step) >> 16), 4);
            __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pairs));
            __m128i f = _mm_and_si128(p, lowmask);
            __m128i w = _mm_or_si128(_mm_srli_epi32(_mm_sub_epi32(top, f), 1), _mm_slli_epi32(_mm_srli_epi32(f, 1), 16));
            __m128i v = _mm_srai_epi32(_mm_madd_epi16(sv, w), 15);
            v = _mm_packs_epi32(v, v);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(o + k), v);
            p = _mm_add_epi32(p, step4);
        }
    }
    if constexpr (sizeof(T) == 4 && C == 1) {
        // Four frames a step, the same operations in the same order as below.
        const __m128 scale = _mm_set1_ps(0.000015258f), one = _mm_set1_ps(1.0f);
        for (; k + 4 < n; k += 4, pos += 4 * step) {
            alignas(16) float s0[4], s1[4], fr[4];
            for (int j = 0; j < 4; ++j) {
                uint32_t q = pos + uint32_t(j) * step;
                s0[j] = s[q >> 16];
                s1[j] = s[(q >> 16) + 1];
                fr[j] = float(q & 0xFFFF);
            }
            __m128 t = _mm_mul_ps(_mm_load_ps(fr), scale);
            __m128 v = _mm_add_ps(_mm_mul_ps(_mm_load_ps(s0), _mm_sub_ps(one, t)), _mm_mul_ps(_mm_load_ps(s1), t));
            _mm_storeu_ps(reinterpret_cast<float *>(o) + k, v);
        }
    }
    for (; k < n - 1; ++k, pos += step) {
        uint32_t i = pos >> 16, f = pos & 0xFFFF;
        for (int c = 0; c < C; ++c) {
            if constexpr (sizeof(T) == 4) {
                float t = float(f) * 0.000015258f;
                o[k * C + c] = s[i * C + c] * (1.0f - t) + s[(i + 1) * C + c] * t;
            } else {
                int32_t s0 = s[i * C + c], s1 = s[(i + 1) * C + c];
                int32_t w0 = int32_t((65535 - f) >> 1), w1 = int32_t(f >> 1);
                if constexpr (sizeof(T) == 1)
                    o[k * C + c] = T(uint8_t(uint32_t((s0 * 256 * w0 + s1 * 256 * w1) >> 23)));
                else
                    o[k * C + c] = T(uint16_t(uint32_t((s0 * w0 + s1 * w1) >> 15)));
            }
        }
    }
    int64_t lastidx = pos >> 16;
    if (n > 0) {
        uint32_t i = pos >> 16, f = pos & 0xFFFF;
        for (int c = 0; c < C; ++c) {
            if constexpr (sizeof(T) == 4) {
                float t = float(f) * 0.000015258f;
                o[(n - 1) * C + c] = s[i * C + c] * (1.0f - t) + s[(i + 1) * C + c] * t;
            } else {
                o[(n - 1) * C + c] = interpint<T>(s[i * C + c], s[(i + 1) * C + c], f, true);
            }
        }
        pos += step;
    }
    interpkeep(r, v, int64_t(pos), lastidx + 2);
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
