// The derivative-of-Gaussian pass of the edge filter: the sampled Gaussian and derivative tables, the
// host-memory plane pairs that survive from tile to tile, and the separable derivative pass over one tile.
#pragma once

#include <cstdint>

#include "ground/records.h"
#include "image/image_buffer.h"

namespace qf {

constexpr int32_t kMaxGaussianTaps = 20;
constexpr uint16_t kLuminanceChannel = 65535;

// The tile's input sits inside an apron of this many pixels on every side: the output pixel (x, y) of a tile
// is its tile pixel (x + kEdgeApron, y + kEdgeApron).
constexpr int32_t kEdgeApron = 41;
// The derivative planes start one pixel inside the apron, so that every output pixel has its 3 x 3 entries.
constexpr int32_t kPlaneInset = kEdgeApron - 1;

struct GaussianTables {
    int32_t taps;                    // 2..20
    double G[kMaxGaussianTaps];      // smoothing weights; the smoothing reads 0..taps-2
    double D[kMaxGaussianTaps];      // derivative weights; D[0] = 0 and is never read
};

// Two equally sized host buffers that hold the double-precision planes across the tiles of a render.
struct BufferPair {
    uint8_t valid;
    uint32_t size;
    BufferID bufferA;
    BufferID bufferB;
};

// Tables for sigma (at least 0.2). Always 0.
int32_t BuildGaussianTables(double sigma, GaussianTables* tables);

// Both buffers of the pair exist with size bytes each; 0 or the host's allocation error. Buffers of an
// unchanged size are kept as they are, contents included.
ResultCode AllocBufferPair(FilterGlobals* g, uint32_t size, BufferPair* pair);
// Releases both buffers of a valid pair and zeroes the record.
void FreeBufferPair(FilterGlobals* g, BufferPair* pair);

// The planes of one square tile of side S: smoothing planes of (S - kPlaneInset)^2 and derivative planes of
// (S - 2 kPlaneInset)^2 doubles. Entry (r, c) of a derivative plane stands for tile pixel (kPlaneInset + c,
// kPlaneInset + r).
struct DerivativePlanes {
    double* verticalSmoothing;    // smoothing pair, buffer A
    double* horizontalSmoothing;  // smoothing pair, buffer B
    double* dx;                   // derivative pair, buffer A
    double* dy;                   // derivative pair, buffer B
};

// Fills all four planes from one channel (0..2) of the tile or, for kLuminanceChannel, its luminance.
// The tile is square, of pixel kind 0, 3 (bytes) or 4 (16-bit), side above 2 kPlaneInset. Always 0.
int32_t ComputeDerivatives(uint16_t channel, const GaussianTables& tables, const DerivativePlanes& planes,
                           const ImageBuffer* tile);
// The same pass on one instruction set, with the same results: SSE2 runs on every x86-64 processor, AVX2
// only where platform::ProcessorHasAvx2(). ComputeDerivatives picks the wider.
int32_t ComputeDerivativesSse2(uint16_t channel, const GaussianTables& tables, const DerivativePlanes& planes,
                               const ImageBuffer* tile);
int32_t ComputeDerivativesAvx2(uint16_t channel, const GaussianTables& tables, const DerivativePlanes& planes,
                               const ImageBuffer* tile);

// The gradient magnitude sqrt(dx dx + dy dy) / divisor of every entry in the first `rows` rows and `columns`
// columns of the derivative planes (rows of rowLength entries; an absent plane counts as 0), each into the
// same place of `magnitude`. The same bits on either instruction set; ComputeMagnitudes picks the wider.
void ComputeMagnitudes(const double* dx, const double* dy, int64_t rowLength, int32_t rows, int32_t columns,
                       double divisor, double* magnitude);
void ComputeMagnitudesSse2(const double* dx, const double* dy, int64_t rowLength, int32_t rows, int32_t columns,
                           double divisor, double* magnitude);
void ComputeMagnitudesAvx2(const double* dx, const double* dy, int64_t rowLength, int32_t rows, int32_t columns,
                           double divisor, double* magnitude);

}  // namespace qf
