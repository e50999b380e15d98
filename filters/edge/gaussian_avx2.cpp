// The derivative pass on AVX2, four doubles a vector; reached only through ComputeDerivatives on a processor
// that has it. Built with -mavx2 and without -mfma, so each sum rounds as on the baseline.
#include <immintrin.h>

#include "filters/edge/gaussian.h"
#include "filters/edge/gaussian_pass.h"
#include "filters/edge/vector_lanes_avx2.h"

namespace qf {

int32_t ComputeDerivativesAvx2(uint16_t channel, const GaussianTables& tables, const DerivativePlanes& planes,
                               const ImageBuffer* tile) {
    return RunDerivativePass<Avx2Lanes>(channel, tables, planes, tile);
}

void ComputeMagnitudesAvx2(const double* dx, const double* dy, int64_t rowLength, int32_t rows, int32_t columns,
                           double divisor, double* magnitude) {
    MagnitudeRows<Avx2Lanes>(dx, dy, rowLength, rows, columns, divisor, magnitude);
}

}  // namespace qf
