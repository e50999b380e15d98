#include "filters/pattern/pattern_rows.h"

#include <cmath>
#include <limits>

#include "blend/geometry.h"
#include "filters/pattern/pattern_palette.h"
#include "filters/pattern/pattern_parameters.h"
#include "image/sampling.h"

namespace qf {

namespace {

// Angles and phases are in units of this value of pi, not of the double nearest to pi.
constexpr double kPatternPi = 3.141592653;
constexpr float kNoPosition = std::numeric_limits<float>::quiet_NaN();
constexpr double kHalfSqrt2 = 0.707106781186548;
constexpr double kLn2 = 0.693147180559945;

int32_t Limited(const int32_t* w, int16_t word) { return LimitedToRow(*FindRow(kPatternParameters, word), w[word]); }

// (2n + 1) / (2 size) - 1: the centre of pixel n of a row of size pixels on the [-1, 1] scale.
float UnitCentre(int64_t n, int32_t size) {
    const float unit = float(2 * n + 1) / (float(size) + float(size));
    return float((double(unit) - 0.5) * 2.0);
}

float Mixer(const PatternMixer& m, bool weave, bool third, float a, float b) {
    if (!m.active) return 0.0f;
    const float sbd = std::sin(b * m.d), sac = std::sin(a * m.c), sad = std::sin(a * m.d), sbc = std::sin(b * m.c);
    float v;
    if (!weave) v = float(double(sbd * sac + sad * sbc) * 0.5);
    else if (!third) v = float(double(sbd + sac + sad + sbc) * 0.25);
    else v = float(double(sbd * sac + sad + sbc) * 0.25);  // one product and two sines in the third mixer
    if (m.exponent != 0.0f && v != 0.0f) v = v * std::pow(std::fabs(v), m.exponent);
    return v;
}

}  // namespace

float PatternZoomScale(int32_t zoom) {
    const float q = float(double(zoom * 6) * 0.01);
    return float(std::pow(2.0, 2.0 - double(q)));
}

float PatternFoldAngle(int32_t symmetry, bool weave, float angle) {
    switch (symmetry) {
        case 2: return float(double(weave ? float(double(angle) * 2.0) : angle) * 1.5);
        case 3: return float(double(angle) * 2.0);
        case 4: return float(double(weave ? float(double(angle) * 2.0) : angle) * 2.5);
        default: return angle;
    }
}

uint8_t PaletteIndex(float position) {
    const float scaled = position * 255.0f;
    if (!(std::fabs(scaled) < 9.0e18f)) return 0;
    return uint8_t(int64_t(scaled) & 0xFF);
}

void PlanPattern(const int32_t* w, int32_t fullWidth, int32_t fullHeight, int32_t factor, int32_t offsetX,
                 int32_t offsetY, PatternPlan* plan) {
    plan->fullWidth = fullWidth > 0 ? fullWidth : 1;
    plan->fullHeight = fullHeight > 0 ? fullHeight : 1;
    plan->factor = factor;
    plan->offsetX = offsetX;
    plan->offsetY = offsetY;
    plan->zoom = PatternZoomScale(Limited(w, kWordPatternZoom));
    plan->aspect = Limited(w, kWordPatternAspect) != 0;
    plan->aspectScale = float(plan->fullHeight) / float(plan->fullWidth);
    plan->symmetry = Limited(w, kWordPatternSymmetry);
    plan->mirror = (Limited(w, kWordPatternMirror) & 0xFF) != 0;
    plan->weave = (Limited(w, kWordPatternWeave) & 0xFF) != 0;
    plan->smooth = Limited(w, kWordPatternSmooth) != 0;
    for (int32_t i = 0; i < kPatternMixers; ++i) {
        PatternMixer& m = plan->mixers[i];
        const int32_t mixer = Limited(w, int16_t(kWordPatternFirstMixer + i));
        m.active = mixer > 0;
        m.weight = float(double(mixer) * 0.01);
        if (Limited(w, int16_t(kWordPatternFirstInvert + i)) != 0) m.weight = -m.weight;
        m.exponent = float(double(-Limited(w, int16_t(kWordPatternFirstSharpness + i))) * 0.01);
        m.c = float(double(Limited(w, int16_t(kWordPatternFirstAmountC + i))) * 0.1);
        m.d = float(double(Limited(w, int16_t(kWordPatternFirstAmountD + i))) * 0.1);
    }
    plan->exponent = float(double(-Limited(w, kWordPatternSharpness)) * 0.01);
    if (plan->exponent > 0.99f) plan->exponent = 0.99f;
}

float PatternPositionAt(const PatternPlan& plan, float u, float v) {
    u = u * plan.zoom;
    v = v * plan.zoom;
    if (plan.symmetry >= 2 && plan.symmetry <= 4) {
        float angle, radius;
        CartesianToPolar(u, v, &angle, &radius);
        PolarToCartesian(&u, &v, PatternFoldAngle(plan.symmetry, plan.weave, angle), radius);
    }
    if (plan.mirror) {
        u = std::fabs(u);
        v = std::fabs(v);
    }
    const float a = plan.weave ? float(double(u) * kPatternPi * 0.5) : float(double(u) * kPatternPi);
    const float b = plan.weave ? float(double(v) * kPatternPi * 0.5) : float(double(v) * kPatternPi);
    const float m1 = Mixer(plan.mixers[0], plan.weave, false, a, b);
    const float m2 = Mixer(plan.mixers[1], plan.weave, false, a, b);
    const float m3 = Mixer(plan.mixers[2], plan.weave, true, a, b);
    float t = float(double(m2 * plan.mixers[1].weight + m1 * plan.mixers[0].weight + m3 * plan.mixers[2].weight) / 3.0);
    if (plan.exponent != 0.0f && t != 0.0f) t = t * std::pow(std::fabs(t), plan.exponent);
    const float p = float((double(t) + 1.0) * 0.5);
    return std::isfinite(p) ? p : 0.0f;
}

void PatternPositions(const PatternPlan& plan, int32_t y, int32_t x0, int32_t count, float* positions) {
    float v = UnitCentre(int64_t(plan.factor) * y + plan.offsetY, plan.fullHeight);
    if (plan.aspect) v = v * plan.aspectScale;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t x = int64_t(x0) + i;
        positions[i] = PatternPositionAt(plan, UnitCentre(int64_t(plan.factor) * x + plan.offsetX, plan.fullWidth), v);
    }
}

float NoPosition() { return kNoPosition; }

bool HoldsPosition(float slot) { return slot == slot; }

void ClearPositionRow(float* positionRow, int32_t count) {
    for (int32_t x = 0; x < count; ++x) positionRow[x] = kNoPosition;
}

void PatternColours(const PatternPlan& plan, const PaletteTables& palette, const ImageBuffer* strip,
                    const float* positions, float* positionRow, int32_t count, uint8_t* rgb, float* pieceLeft) {
    if (!plan.smooth || !HasPixels(strip)) {
        for (int32_t x = 0; x < count; ++x) {
            const uint8_t n = PaletteIndex(positions[x]);
            for (int32_t c = 0; c < 3; ++c) rgb[3 * x + c] = palette.tables[c][n];
        }
        return;
    }
    float left = *pieceLeft;
    for (int32_t x = 0; x < count; ++x) {
        const float p = positions[x];
        const float dl = HoldsPosition(left) ? std::fabs(p - left) * 255.0f : 0.0f;
        const float du = HoldsPosition(positionRow[x]) ? std::fabs(p - positionRow[x]) * 255.0f : 0.0f;
        const float d = dl > du ? dl : du;
        const float g = float(double(d) * kHalfSqrt2);
        float level = g > 1.0f ? float(double(std::log(g)) / kLn2) : 0.0f;
        if (level > float(kPaletteStripLastLevel)) level = float(kPaletteStripLastLevel);
        const int32_t whole = int32_t(level);
        int32_t r, gr, b, a;
        SampleMipBilinear(strip, whole, level - float(whole), p, 0.0f, &r, &gr, &b, &a);
        rgb[3 * x] = uint8_t(r);
        rgb[3 * x + 1] = uint8_t(gr);
        rgb[3 * x + 2] = uint8_t(b);
        positionRow[x] = left;
        left = p;
    }
    *pieceLeft = left;
}

}  // namespace qf
