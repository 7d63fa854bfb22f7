// Small single-precision routines of the 3D layer. Angles are in turns
// (1.0 = a full circle); 4 x 4 matrices are 16 floats row by row and a point
// is a row vector, the translation being row 3.
#pragma once
#include <cstdint>

float fdiv(float a, float b);
float frecip(float a);
float fsqrt(float a);
float fsinturn(float t);
float fcosturn(float t);
void fsincosturn(const float *t, float *sine, float *cosine);
float ftanturn(float t);
float fatan2turn(float y, float x);

void matrixtranslate(const float *matrix, const float *vector, float *out);
void matrixtranspose(const float *matrix, float *out);           // out may be matrix
void matrixmultiply(const float *a, const float *b, float *out); // out may be a or b
void transformpoints(int32_t count, const float *points, const float *matrix, float *out);
void matrixscalerows(const float *matrix, const float *vector4, float *out);
