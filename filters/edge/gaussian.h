// The derivative-of-Gaussian pass of the edge filter: the sampled Gaussian and derivative tables, the
// host-memory plane pairs that survive from tile to tile, and the separable derivative pass over one tile.
#pragma once

#include <cstdint>

#include "shell/records.h"

namespace qf {

constexpr int32_t kMaxGaussianTaps = 20;
constexpr uint16_t kLuminanceChannel = 65535;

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

// The planes of one square tile of side S: smoothing planes of (S-40)^2 and derivative planes of (S-80)^2
// doubles. Entry (r, c) of a derivative plane stands for tile pixel (40 + c, 40 + r).
struct DerivativePlanes {
    double* verticalSmoothing;    // smoothing pair, buffer A
    double* horizontalSmoothing;  // smoothing pair, buffer B
    double* dx;                   // derivative pair, buffer A
    double* dy;                   // derivative pair, buffer B
};

// Fills all four planes from one channel (0..2) of the tile or, for kLuminanceChannel, its luminance.
// The tile is square, of pixel kind 0, 3 (bytes) or 4 (16-bit), side at least 81. Always 0.
int32_t ComputeDerivatives(uint16_t channel, const GaussianTables& tables, const DerivativePlanes& planes,
                           const ImageBuffer* tile);

}  // namespace qf
