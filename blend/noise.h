// Procedural noise: tileable integer value noise, classic lattice gradient noise with its turbulence sum,
// and improved gradient noise. The tables live in the run's WorkRecord (NoiseTables) and are filled by the
// explicit initialisation calls, InitValueNoiseTable first, then InitGradients.
#pragma once

#include <cstdint>

#include "blend/noise_tables.h"
#include "ground/records.h"

namespace qf {

// The fixed list behind the hash table: 2048 values 0..2047 with repeats.
extern const int32_t kValueNoiseList[2048];
// The improved noise's reference permutation.
extern const int32_t kImprovedNoiseReference[256];

void InitValueNoiseTable(FilterGlobals* globals, int32_t seed);
void InitGradients(FilterGlobals* globals);
// Improved permutation rotated by the plug-in's noise word of FilterParameters.
void InitPermutation(FilterGlobals* globals);

// Repeats every 4096 pixels and mirrors about 2048, so it tiles without seams; -16256..-191.
int32_t ValueNoiseTile(int32_t x, int32_t y, int32_t width, int32_t height, FilterGlobals* globals);
float LatticeValue2D(FilterGlobals* globals, float x, float y);
float ValueNoise2D(FilterGlobals* globals, float x, float y);
float SmoothValueNoise2D(FilterGlobals* globals, float x, float y);
// The one-dimensional lattice noise at 0, always 0.
float Noise1AtZero(FilterGlobals* globals);
float PerlinNoise3(FilterGlobals* globals, const float* v);
float Turbulence(FilterGlobals* globals, const float* v, float frequency);
float ImprovedGrad3(int32_t hash, float x, float y, float z);
float ImprovedGrad2(int32_t hash, float x, float y);
float ImprovedNoise3(FilterGlobals* globals, float x, float y, float z);
float ImprovedNoise2(FilterGlobals* globals, float x, float y);
float AbsF(float x);
float Sum3F(float a, float b, float c);

}  // namespace qf
