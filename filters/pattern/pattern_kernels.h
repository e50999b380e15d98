// The pattern's vector kernels, each built for the x86-64 baseline (SSE2) and for AVX2; the callers take the
// processor's widest. Both give the same bits.
#pragma once

#include <cstdint>

#include "filters/pattern/pattern_palette.h"
#include "filters/pattern/pattern_rows.h"

namespace qf {

// The positions of columns x0 .. x0 + count - 1 of render row y.
void PatternPositionsSse2(const PatternPlan& plan, int32_t y, int32_t x0, int32_t count, float* positions);
void PatternPositionsAvx2(const PatternPlan& plan, int32_t y, int32_t x0, int32_t count, float* positions);

// The strip level of each position (see lanes::SmoothingLevels).
void SmoothingLevelsSse2(const float* positions, const float* previous, const float* slots, int32_t count,
                         float lastLevel, float* levels);
void SmoothingLevelsAvx2(const float* positions, const float* previous, const float* slots, int32_t count,
                         float lastLevel, float* levels);

// Samples of the strip's levels (see SampleStripLevels).
void SampleStripSse2(const PaletteStripLevels& levels, const float* u, const float* level, int32_t count,
                     uint8_t* rgb);
void SampleStripAvx2(const PaletteStripLevels& levels, const float* u, const float* level, int32_t count,
                     uint8_t* rgb);

}  // namespace qf
