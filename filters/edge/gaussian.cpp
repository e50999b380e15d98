// Gaussian tables, plane pairs and the separable derivative pass on the baseline instruction set, with the
// choice of the wider one where the processor has it.
#include "filters/edge/gaussian.h"

#include <cmath>

#include "filters/edge/gaussian_pass.h"
#include "filters/edge/vector_lanes.h"
#include "ground/host_buffers.h"
#include "platform/processor.h"
#include "util/pi.h"

namespace qf {

namespace {

// The unnormalised Gaussian exp(-x²/(2σ²)), which is 1 at x = 0.
double Gauss(double x, double sigma) { return std::exp(-(x * x) / (sigma * 2.0 * sigma)); }

}  // namespace

int32_t BuildGaussianTables(double sigma, GaussianTables* tables) {
    // The two-dimensional normaliser 2πσ², so the product of two smoothing passes sums to about
    // one.
    const double norm = 2.0 * kPi * (sigma * sigma);
    int32_t i = 0;
    for (; i < kMaxGaussianTaps; ++i) {
        const double gi = Gauss(double(i), sigma);
        // Taps stop once the centre sample is no longer above 0.005 (a NaN stops too), but never
        // before two. For sigma 1, Gauss(3) ≈ 0.011 is kept and Gauss(4) ≈ 0.0003 ends the loop,
        // giving 4 taps.
        if (!(gi > 0.005) && i >= 2) break;
        const double before = Gauss(double(i) - 0.5, sigma);
        const double after = Gauss(double(i) + 0.5, sigma);
        // Each smoothing weight averages the curve at i - 0.5, i and i + 0.5.
        tables->G[i] = (before + gi + after) / 3 / norm;
        // The derivative weight is the difference of the half-step samples; at i = 0 they are
        // equal, so D[0] is exactly 0.
        tables->D[i] = after - before;
    }
    tables->taps = i;
    return 0;
}

ResultCode AllocBufferPair(FilterGlobals* g, uint32_t size, BufferPair* pair) {
    BufferProcs* procs = g->host->bufferProcs;
    // A pair of another size is released and rebuilt; a valid pair of this size returns untouched.
    if (pair->size != 0 && pair->size != size) {
        BufferFree(procs, pair->bufferA);
        BufferFree(procs, pair->bufferB);
        pair->size = 0;
        pair->bufferA = nullptr;
        pair->bufferB = nullptr;
        pair->valid = 0;
    } else if (pair->valid) {
        return kResultOk;
    }
    // The host's allocator takes a signed 32-bit size.
    if (size > uint32_t(INT32_MAX)) return kResultOutOfMemory;
    OSErr error = BufferAllocate(procs, int32_t(size), &pair->bufferA);
    if (error != 0) {
        pair->bufferA = nullptr;
        return error;
    }
    error = BufferAllocate(procs, int32_t(size), &pair->bufferB);
    if (error != 0) {
        // If the second buffer fails, the first is released too, so the pair is left without
        // buffers.
        BufferFree(procs, pair->bufferA);
        pair->bufferA = nullptr;
        pair->bufferB = nullptr;
        return error;
    }
    pair->size = size;
    pair->valid = 1;
    return kResultOk;
}

void FreeBufferPair(FilterGlobals* g, BufferPair* pair) {
    if (pair->valid) {
        // Without a host record there are no buffer procs to pass.
        BufferProcs* procs = g->host ? g->host->bufferProcs : nullptr;
        BufferFree(procs, pair->bufferA);
        BufferFree(procs, pair->bufferB);
    }
    pair->valid = 0;
    pair->size = 0;
    pair->bufferA = nullptr;
    pair->bufferB = nullptr;
}

int32_t ComputeDerivativesSse2(uint16_t channel, const GaussianTables& tables, const DerivativePlanes& planes,
                               const ImageBuffer* tile) {
    return RunDerivativePass<Sse2Lanes>(channel, tables, planes, tile);
}

void ComputeMagnitudesSse2(const double* dx, const double* dy, int64_t rowLength, int32_t rows, int32_t columns,
                           double divisor, double* magnitude) {
    MagnitudeRows<Sse2Lanes>(dx, dy, rowLength, rows, columns, divisor, magnitude);
}

void ComputeMagnitudes(const double* dx, const double* dy, int64_t rowLength, int32_t rows, int32_t columns,
                       double divisor, double* magnitude) {
    // The processor is checked on every call; both paths give the same bits.
    if (platform::ProcessorHasAvx2()) return ComputeMagnitudesAvx2(dx, dy, rowLength, rows, columns, divisor, magnitude);
    ComputeMagnitudesSse2(dx, dy, rowLength, rows, columns, divisor, magnitude);
}

int32_t ComputeDerivatives(uint16_t channel, const GaussianTables& tables, const DerivativePlanes& planes,
                           const ImageBuffer* tile) {
    if (platform::ProcessorHasAvx2()) return ComputeDerivativesAvx2(channel, tables, planes, tile);
    return ComputeDerivativesSse2(channel, tables, planes, tile);
}

}  // namespace qf
