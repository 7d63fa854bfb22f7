/*
 * Does the 3D layer's scalar arithmetic, its trigonometry in turns and its matrix and point work.
 * Sines, cosines and arc tangents are scaled by double constants and rounded to float at the end.
 * The matrix and point routines are ordered so that a result may be written exactly over the
 * matrix or points it came from.
 */
#include "grodx/fmath.h"

#include <cmath>
#include <cstring>

namespace {
// Not quite 2 pi: the turn factor the layer has always used, kept so that
// angles land where the game's tables expect them.
constexpr double TURN_TO_RADIANS = 6.283184714;
// The reciprocal of TURN_TO_RADIANS, not of 2 pi, so an angle from fatan2turn goes back through
// fsinturn on the same scale.
constexpr double RADIANS_TO_TURN = 0.159154958;
}  // namespace

float fdiv(float a, float b) { return a / b; }
float frecip(float a) { return 1.0f / a; }
float fsqrt(float a) { return std::sqrt(a); }
float fsinturn(float t) { return static_cast<float>(std::sin(t * TURN_TO_RADIANS)); }
float fcosturn(float t) { return static_cast<float>(std::cos(t * TURN_TO_RADIANS)); }

void fsincosturn(const float *t, float *sine, float *cosine) {
    double r = *t * TURN_TO_RADIANS;
    *sine = static_cast<float>(std::sin(r));
    *cosine = static_cast<float>(std::cos(r));
}

float ftanturn(float t) {
    float s, c;
    fsincosturn(&t, &s, &c);
    return fdiv(s, c);
}

float fatan2turn(float y, float x) { return static_cast<float>(std::atan2(y, x) * RADIANS_TO_TURN); }

// Row 3 becomes v carried through m, so the move comes before m's own transform: v = (1, 0, 0)
// adds row 0 to row 3. It is worked out first because out may be m.
void matrixtranslate(const float *m, const float *v, float *out) {
    float row3[4];
    for (int j = 0; j < 4; ++j)
        row3[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j] + m[12 + j];
    if (out != m)
        memmove(out, m, 12 * sizeof(float));
    memcpy(out + 12, row3, sizeof row3);
}

void matrixtranspose(const float *m, float *out) {
    float t[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t[j * 4 + i] = m[i * 4 + j];
    memcpy(out, t, sizeof t);
}

void matrixmultiply(const float *a, const float *b, float *out) {
    float t[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[i * 4 + k] * b[k * 4 + j];
            t[i * 4 + j] = sum;
        }
    memcpy(out, t, sizeof t);
}

void transformpoints(int32_t count, const float *p, const float *m, float *out) {
    for (int32_t i = 0; i < count; ++i, p += 3, out += 3) {
        // Copied before writing, since out may be p. The point's fourth component counts as 1 and
        // nothing is divided by a resulting w.
        float x = p[0], y = p[1], z = p[2];
        for (int j = 0; j < 3; ++j)
            out[j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
    }
}

void matrixscalerows(const float *m, const float *v, float *out) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i * 4 + j] = m[i * 4 + j] * v[i];
}
