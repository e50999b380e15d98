// The derivative pass on AVX2, four doubles a vector; reached only through ComputeDerivatives on a processor
// that has it. Built with -mavx2 and without -mfma, so each sum rounds as on the baseline.
#include <immintrin.h>

#include "filters/edge/gaussian.h"
#include "filters/edge/gaussian_pass.h"

namespace qf {

namespace {

struct Avx2Lanes {
    using Vector = __m256d;
    static constexpr int32_t kCount = 4;
    static Vector Load(const double* p) { return _mm256_loadu_pd(p); }
    static void Store(double* p, Vector v) { _mm256_storeu_pd(p, v); }
    static Vector Broadcast(double v) { return _mm256_set1_pd(v); }
    static Vector Add(Vector a, Vector b) { return _mm256_add_pd(a, b); }
    static Vector Sub(Vector a, Vector b) { return _mm256_sub_pd(a, b); }
    static Vector Mul(Vector a, Vector b) { return _mm256_mul_pd(a, b); }
    static Vector Div(Vector a, Vector b) { return _mm256_div_pd(a, b); }
    static Vector Sqrt(Vector a) { return _mm256_sqrt_pd(a); }
    // Four 32-bit integers as doubles, each multiplied by scale.
    static void StoreFourScaled(double* p, __m128i v, Vector scale) {
        _mm256_storeu_pd(p, _mm256_mul_pd(_mm256_cvtepi32_pd(v), scale));
    }
    static void StoreFour(double* p, __m128i v) { _mm256_storeu_pd(p, _mm256_cvtepi32_pd(v)); }
};

}  // namespace

int32_t ComputeDerivativesAvx2(uint16_t channel, const GaussianTables& tables, const DerivativePlanes& planes,
                               const ImageBuffer* tile) {
    return RunDerivativePass<Avx2Lanes>(channel, tables, planes, tile);
}

void ComputeMagnitudesAvx2(const double* dx, const double* dy, int64_t rowLength, int32_t rows, int32_t columns,
                           double divisor, double* magnitude) {
    MagnitudeRows<Avx2Lanes>(dx, dy, rowLength, rows, columns, divisor, magnitude);
}

}  // namespace qf
