// Procedural noise: tileable integer value noise, classic lattice gradient noise with its turbulence sum,
// and improved gradient noise. The caller keeps the tables (NoiseTables), one set per run, and fills them by
// the explicit initialisation calls, InitValueNoiseTable first, then InitGradients.
#pragma once

#include <cstdint>

#include "blend/noise_tables.h"

namespace qf {

// The fixed list behind the hash table: 2048 values 0..2047 with repeats.
extern const int32_t kValueNoiseList[2048];
// The improved noise's reference permutation.
extern const int32_t kImprovedNoiseReference[256];

void InitValueNoiseTable(NoiseTables* tables, int32_t seed);
// The lattice permutation and gradients from the hash table, then InitPermutation.
void InitGradients(NoiseTables* tables, int32_t rotation);
// The improved permutation, rotated: entry i is the reference's entry (rotation + i) AND 255. The plug-ins
// rotate it by a parameter word ([82], or [104] in the colour-wave plug-in).
void InitPermutation(NoiseTables* tables, int32_t rotation);

// Repeats every 4096 pixels and mirrors about 2048, so it tiles without seams; -16256..-191.
int32_t ValueNoiseTile(int32_t x, int32_t y, int32_t width, int32_t height, const NoiseTables* tables);
float LatticeValue2D(const NoiseTables* tables, float x, float y);
float ValueNoise2D(const NoiseTables* tables, float x, float y);
float SmoothValueNoise2D(const NoiseTables* tables, float x, float y);
// The one-dimensional lattice noise at 0, always 0.
float Noise1AtZero(const NoiseTables* tables);
float PerlinNoise3(const NoiseTables* tables, const float* v);
float Turbulence(const NoiseTables* tables, const float* v, float frequency);
float ImprovedGrad3(int32_t hash, float x, float y, float z);
float ImprovedGrad2(int32_t hash, float x, float y);
float ImprovedNoise3(const NoiseTables* tables, float x, float y, float z);
float ImprovedNoise2(const NoiseTables* tables, float x, float y);
float AbsF(float x);
float Sum3F(float a, float b, float c);

}  // namespace qf
