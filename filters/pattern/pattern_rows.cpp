/*
 * Builds a PatternPlan from the parameter words once per render, then turns pixel places into
 * palette positions and positions into colours. PatternPositions runs a vector kernel chosen once
 * by processor. PatternColours either looks each position up in the palette tables, or, when
 * smoothing is on and a strip exists, samples the strip at a level from neighbour differences. The
 * smoothing path carries state between calls in positionRow and *left, so a row's pieces must be
 * coloured left to right.
 */
#include "filters/pattern/pattern_rows.h"

#include <cmath>
#include <limits>

#include "filters/pattern/pattern_kernels.h"
#include "filters/pattern/pattern_palette.h"
#include "filters/pattern/pattern_parameters.h"
#include "platform/processor.h"

namespace qf {

namespace {

// NaN marks an empty slot: HoldsPosition tests slot == slot, which only NaN fails.
constexpr float kNoPosition = std::numeric_limits<float>::quiet_NaN();

}  // namespace

// zoom × 6 is computed in int32 before scaling; zoom 50 gives q = 3 and a scale of 2^(2 − 3) =
// 0.5.
float PatternZoomScale(int32_t zoom) {
    const float q = float(double(zoom * 6) * 0.01);
    return float(std::pow(2.0, 2.0 - double(q)));
}

uint8_t PaletteIndex(float position) {
    const float scaled = position * 255.0f;
    // The negated test also catches NaN and infinity. 9e18 stays below the int64 limit, so the
    // cast is defined.
    if (!(std::fabs(scaled) < 9.0e18f)) return 0;
    // A position of 1.5 scales to 382.5, truncates to 382 and masks to 126. A position of −0.1
    // gives −25, which masks to 231.
    return uint8_t(int64_t(scaled) & 0xFF);
}

void PlanPattern(const int32_t* w, int32_t fullWidth, int32_t fullHeight, int32_t factor, int32_t offsetX,
                 int32_t offsetY, PatternPlan* plan) {
    // Non-positive sizes become 1, so aspectScale never divides by zero.
    plan->fullWidth = fullWidth > 0 ? fullWidth : 1;
    plan->fullHeight = fullHeight > 0 ? fullHeight : 1;
    plan->factor = factor;
    plan->offsetX = offsetX;
    plan->offsetY = offsetY;
    plan->zoom = PatternZoomScale(LimitedPatternWord(w, kWordPatternZoom));
    plan->aspect = LimitedPatternWord(w, kWordPatternAspect) != 0;
    plan->aspectScale = float(plan->fullHeight) / float(plan->fullWidth);
    plan->symmetry = LimitedPatternWord(w, kWordPatternSymmetry);
    // Only the low byte of these words counts; a word of 256 reads as off.
    plan->mirror = (LimitedPatternWord(w, kWordPatternMirror) & 0xFF) != 0;
    plan->weave = (LimitedPatternWord(w, kWordPatternWeave) & 0xFF) != 0;
    plan->smooth = LimitedPatternWord(w, kWordPatternSmooth) != 0;
    for (int32_t i = 0; i < kPatternMixers; ++i) {
        PatternMixer& m = plan->mixers[i];
        const int32_t mixer = LimitedPatternWord(w, int16_t(kWordPatternFirstMixer + i));
        m.active = mixer > 0;
        m.weight = float(double(mixer) * 0.01);
        if (LimitedPatternWord(w, int16_t(kWordPatternFirstInvert + i)) != 0) m.weight = -m.weight;
        // A sharpness of 50 gives an exponent of −0.5.
        m.exponent = float(double(-LimitedPatternWord(w, int16_t(kWordPatternFirstSharpness + i))) * 0.01);
        m.c = float(double(LimitedPatternWord(w, int16_t(kWordPatternFirstAmountC + i))) * 0.1);
        m.d = float(double(LimitedPatternWord(w, int16_t(kWordPatternFirstAmountD + i))) * 0.1);
    }
    plan->exponent = float(double(-LimitedPatternWord(w, kWordPatternSharpness)) * 0.01);
    if (plan->exponent > 0.99f) plan->exponent = 0.99f;
}

void PatternPositions(const PatternPlan& plan, int32_t y, int32_t x0, int32_t count, float* positions) {
    // The static local makes the processor test happen once, on the first call.
    static const auto kernel = platform::ProcessorHasAvx2() ? PatternPositionsAvx2 : PatternPositionsSse2;
    kernel(plan, y, x0, count, positions);
}

float NoPosition() { return kNoPosition; }

bool HoldsPosition(float slot) { return slot == slot; }

void ClearPositionRow(float* positionRow, int32_t count) {
    for (int32_t x = 0; x < count; ++x) positionRow[x] = kNoPosition;
}

void PatternColours(const PatternPlan& plan, const PaletteTables& palette, const PaletteStripLevels* strip,
                    const float* positions, float* positionRow, int32_t count, uint8_t* rgb, float* left) {
    // Falls back to plain table lookup when smoothing is off or the strip has no levels.
    if (!plan.smooth || strip == nullptr || strip->lastLevel < 0) {
        for (int32_t x = 0; x < count; ++x) {
            const uint8_t n = PaletteIndex(positions[x]);
            for (int32_t c = 0; c < 3; ++c) rgb[3 * x + c] = palette.tables[c][n];
        }
        return;
    }
    static const auto levelsOf = platform::ProcessorHasAvx2() ? SmoothingLevelsAvx2 : SmoothingLevelsSse2;
    constexpr int32_t kPiece = 256;
    float previous[kPiece], levels[kPiece];
    for (int32_t first = 0; first < count; first += kPiece) {
        const int32_t n = count - first < kPiece ? count - first : kPiece;
        // previous[i] is each pixel's left neighbour. Slot 0 comes from *left, which carries the
        // last position across pieces.
        previous[0] = *left;
        for (int32_t i = 1; i < n; ++i) previous[i] = positions[first + i - 1];
        levelsOf(positions + first, previous, positionRow + first, n, float(strip->lastLevel), levels);
        SampleStripLevels(*strip, positions + first, levels, n, rgb + 3 * first);
        // Slot first + i now holds the position of column first + i − 1, which the next row reads
        // as its up-left neighbour.
        for (int32_t i = 0; i < n; ++i) positionRow[first + i] = previous[i];
        *left = positions[first + n - 1];
    }
}

}  // namespace qf
