#include "util/fast_math.h"

#include <cmath>
#include <cstring>

namespace qf {

namespace {

constexpr uint32_t kInvSqrtMagic = 0x5F375A86u;

float FirstInvSqrtGuess(float x) {
    int32_t signedBits;
    std::memcpy(&signedBits, &x, sizeof signedBits);
    // The shift is the signed one; the subtraction wraps, as a negative x may carry it past the int32 range.
    uint32_t bits = kInvSqrtMagic - uint32_t(signedBits >> 1);
    float y;
    std::memcpy(&y, &bits, sizeof y);
    return y;
}

}  // namespace

float InvSqrtF(float x) { return float(1.0 / double(std::sqrt(x))); }

double InvSqrt(double x) { return 1.0 / std::sqrt(x); }

float FastInvSqrtF(float x) {
    float y = FirstInvSqrtGuess(x);
    y = y * (1.5f - 0.5f * x * y * y);
    y = y * (1.5f - 0.5f * x * y * y);
    return y;
}

double FastInvSqrt(double x) {
    double y = FirstInvSqrtGuess(float(x));
    for (int32_t i = 0; i < 3; ++i) y = y * (1.5 - 0.5 * x * y * y);
    return y;
}

float FastSqrtF(float x) { return x == 0.0f ? 0.0f : x * FastInvSqrtF(x); }

double FastSqrt(double x) { return x == 0.0 ? 0.0 : x * FastInvSqrt(x); }

void NormalizeVector3(double* v) {
    double s = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (s == 0.0) {
        v[0] = 0.0, v[1] = 0.0, v[2] = 1.0;
        return;
    }
    double f = InvSqrt(s);
    v[0] *= f, v[1] *= f, v[2] *= f;
}

void NormalizeVector3F(float* v) {
    float s = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (s == 0.0f) {
        v[0] = 0.0f, v[1] = 0.0f, v[2] = 1.0f;
        return;
    }
    float f = InvSqrtF(s);
    v[0] *= f, v[1] *= f, v[2] *= f;
}

int32_t IntSqrt(int32_t n, int32_t) {
    if (n < 0) return 0;
    // The double root is within one of the answer for every 32-bit n; settle it with exact products.
    int64_t r = int64_t(std::sqrt(double(n)));
    while (r * r > n) --r;
    while ((r + 1) * (r + 1) <= n) ++r;
    return int32_t(r);
}

bool IsNanFloat(float x) { return std::isnan(x); }

bool IsNanDouble(double x) { return std::isnan(float(x)); }

}  // namespace qf
