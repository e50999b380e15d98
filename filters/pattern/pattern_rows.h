// The pattern's row kernels: every pixel's palette position from its place in the filter rectangle (zoom,
// aspect, the polar fold of its symmetry, mirror, weave, the three sine mixers and their sharpening), and
// the palette colours of a row of positions, plain or smoothed through the palette strip. A plan made once
// per render holds everything the kernels read; nothing in them can fail or calls the host.
#pragma once

#include <cstdint>

#include "filters/pattern/pattern_palette.h"
#include "ground/records.h"

namespace qf {

struct PatternMixer {
    bool active;     // its word is above 0
    float weight;    // word / 100, negated when inverted
    float exponent;  // -sharpness / 100
    float c, d;      // the amounts i1 and i2, / 10
};

struct PatternPlan {
    // Where the rendered pixels lie: full-size pixel (factor x + offsetX, factor y + offsetY) of a
    // fullWidth x fullHeight filter rectangle.
    int32_t fullWidth, fullHeight;
    int32_t factor;
    int32_t offsetX, offsetY;
    float zoom;         // PatternZoomScale of the zoom word
    bool aspect;        // v is scaled by aspectScale
    float aspectScale;  // fullHeight / fullWidth
    int32_t symmetry;   // 1 to 4: 2- to 5-fold
    bool mirror, weave, smooth;
    PatternMixer mixers[3];
    float exponent;  // of the mixed result: -sharpness / 100, at most 0.99
};

// The plan from the parameter words (each limited to its row first) and the render's geometry.
void PlanPattern(const int32_t* words, int32_t fullWidth, int32_t fullHeight, int32_t factor, int32_t offsetX,
                 int32_t offsetY, PatternPlan* plan);

// 2^(2 - zoom x 6 / 100): 4 at zoom 0, 1/16 at zoom 100.
float PatternZoomScale(int32_t zoom);
// The polar fold of a symmetry: the angle is doubled first (3- and 5-fold woven), then multiplied by the
// factor, 1.5, 2 or 2.5 for 3-, 4- and 5-fold; 2-fold and any other value do not fold.
struct PatternFold {
    bool folds, doubled;
    double factor;
};
constexpr PatternFold FoldOf(int32_t symmetry, bool weave) {
    if (symmetry < 2 || symmetry > 4) return {false, false, 1.0};
    return {true, weave && symmetry != 3, symmetry == 2 ? 1.5 : (symmetry == 3 ? 2.0 : 2.5)};
}

// The palette index of a position: the low eight bits of trunc(p x 255), so a position past 0..1 wraps; a
// position that is not finite, or too large for the conversion, gives 0.
uint8_t PaletteIndex(float position);

// The positions of columns x0 .. x0 + count - 1 of render row y, computed on vector lanes (pattern_lanes.h)
// with the processor's widest instruction set: the same bits on every processor and in both builds.
void PatternPositions(const PatternPlan& plan, int32_t y, int32_t x0, int32_t count, float* positions);

// The mark of a positionRow slot that holds no position: not a number, which no position is.
float NoPosition();
bool HoldsPosition(float slot);
// Empties slots 0 .. count - 1.
void ClearPositionRow(float* positionRow, int32_t count);

struct PaletteStripLevels;

// Red, green and blue of each position: the tables' entries at its index, or with the smooth option (and a
// strip of levels) the strip sampled at the position, from a level that grows with the largest change to
// the left neighbour or to the slot of positionRow (the position of the pixel up and to the left). The
// positionRow slots then hold these positions moved one column right. *left is the position of the pixel
// before the first (NoPosition at the start of a row) and becomes the last one, so that a row may be coloured
// in pieces.
void PatternColours(const PatternPlan& plan, const PaletteTables& palette, const PaletteStripLevels* strip,
                    const float* positions, float* positionRow, int32_t count, uint8_t* rgb, float* left);

}  // namespace qf
