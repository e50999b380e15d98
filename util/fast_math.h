// Reciprocal and fast square roots, vector normalising, the integer square root and NaN tests.
#pragma once

#include <cstdint>

namespace qf {

float InvSqrtF(float x);  // the division in double, narrowed to float
double InvSqrt(double x);
// Bit-trick first guess refined by Newton steps: two in float, three in double.
float FastInvSqrtF(float x);
double FastInvSqrt(double x);
float FastSqrtF(float x);  // 0 for 0
double FastSqrt(double x);

// In place; the zero vector becomes (0, 0, 1).
void NormalizeVector3(double* v);
void NormalizeVector3F(float* v);

// floor(sqrt(n)) for every n >= 0; 0 for negative n. The guess is accepted for callers that pass one.
int32_t IntSqrt(int32_t n, int32_t guess);

bool IsNanFloat(float x);
bool IsNanDouble(double x);  // narrowed to float first, which keeps every NaN a NaN

}  // namespace qf
