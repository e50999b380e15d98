// The pattern's vector kernels on AVX2, for the processors that have it. Built with -mavx2 and without -mfma,
// so every step rounds as on the baseline.
#include "filters/pattern/pattern_kernels.h"

#include "filters/pattern/pattern_lanes.h"

// The lanes pass their wide vectors only among inlined functions of this file.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qf {

void PatternPositionsAvx2(const PatternPlan& plan, int32_t y, int32_t x0, int32_t count, float* positions) {
    lanes::RowPositions(plan, y, x0, count, positions);
}

void SmoothingLevelsAvx2(const float* positions, const float* previous, const float* slots, int32_t count,
                         float lastLevel, float* levels) {
    lanes::SmoothingLevels(positions, previous, slots, count, lastLevel, levels);
}

void SampleStripAvx2(const PaletteStripLevels& levels, const float* u, const float* level, int32_t count,
                     uint8_t* rgb) {
    lanes::SampleStrip(levels, u, level, count, rgb);
}

}  // namespace qf
