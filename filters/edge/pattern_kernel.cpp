// The seven-variant kernel (tangled, splotchy, racetrack, zero, antitangled, checker, thorny): the
// eigenvalues of the local second differences, shaped under a soft ceiling and combined by variant.
#include <algorithm>
#include <cmath>
#include <limits>

#include "filters/edge/edge_kernel_frame.h"

namespace qf {

namespace {

float LimitTo(float v, float ceiling) { return v < 0.0f ? 0.0f : (v > ceiling ? ceiling : v); }
// Bends values upward: 0 stays 0, the ceiling stays the ceiling.
float Shape(float v, float ceiling) { return ceiling - (ceiling - v) * (ceiling - v) / ceiling; }

// A shaped value (0..ceiling, or a NaN the derivative planes carried in) as an integer: the truncation, and for
// a NaN the lowest integer, as the processor's truncating conversion gives it.
int32_t TruncateShaped(float v) { return v == v ? int32_t(v) : std::numeric_limits<int32_t>::min(); }

// |U - W| with the difference wrapped to 32 bits, as the processor's subtraction and negation wrap it.
int32_t WrappedDistance(int32_t U, int32_t W) {
    const uint32_t d = uint32_t(U) - uint32_t(W);
    return int32_t(int32_t(d) < 0 ? 0u - d : d);
}

// The splotchy variant's depth from the smaller eigenvalue L2.
float SplotchyDepth(float L2, const PatternFactors& f) {
    const float d = L2 >= 0.0f ? L2 : -float(double(L2) * 0.2);
    const float x = d / float(f.k) + 9.0f;
    // The single-precision logarithm, correctly rounded from double: the same in every C runtime.
    const float ln = float(std::log(double(x)));
    const float log2Ratio = float(double(ln) * 1.442695040888963 - 3.169925001442312);
    const float lifted = float(double(log2Ratio) * 23.0);
    const float deep = lifted * float(f.k);
    return float(double(deep) * f.scale);
}

// The thorny variant's gradient strength of one pixel.
int32_t ThornyStrength(double h, double v, const PatternFactors& f) {
    return TruncateToMaximum(std::sqrt(h * h + v * v) * f.scale * 0.25, f.maximum);
}

}  // namespace

int32_t PatternValue(const PatternEntries& e, const PatternFactors& f) {
    // Differences are formed in double and held as floats.
    float a = 0.0f, b = 0.0f, c = 0.0f;
    if (e.hasH && e.hasV) {
        a = float(e.H0 - e.Hr);
        b = float(e.V0 - e.Vd);
        c = float(e.H0 - e.Hd);
    } else if (e.hasH) {
        a = float(e.H0 - e.Hr);
        c = float(e.H0 - e.Hd);
    } else if (e.hasV) {
        b = float(e.V0 - e.Vd);
        c = float(e.V0 - e.Vr);
    }
    const float ab = a - b;
    const float squared = ab * ab;
    const float s = std::sqrt(float(double(squared) + double(c) * 4.0 * double(c)));
    const float L1 = (a + b) + s;
    const float L2 = (a + b) - s;

    const int32_t m = f.variant == kThorny ? ThornyStrength(e.hasH ? e.H0 : 0.0, e.hasV ? e.V0 : 0.0, f) : 0;

    const float U0 = f.variant == kSplotchy ? SplotchyDepth(L2, f) : float(double(std::max(-L2, 0.0f)) * f.scale);
    const float W0 = float(double(std::max(L1, 0.0f)) * f.scale);

    float u = LimitTo(U0, f.ceiling);
    if (f.variant != kSplotchy) u = Shape(u, f.ceiling);
    const float w = Shape(LimitTo(W0, f.ceiling), f.ceiling);
    const int32_t U = TruncateShaped(u);
    const int32_t W = TruncateShaped(w);

    int32_t v;
    switch (f.variant) {
        case kTangled: case kSplotchy: v = U; break;
        case kRacetrack: v = std::max(U, W); break;
        case kZero: v = WrappedDistance(U, W); break;
        case kAntitangled: v = W; break;
        case kChecker: v = std::min(U, W); break;
        case kThorny: v = std::min(W, m); break;
        default: v = 0; break;
    }
    return std::clamp(v, 0, f.maximum);
}

namespace {

// PatternValue of pixel p of the planes, taken alone.
int32_t PatternValueAt(const PatternFactors& f, const double* H, const double* V, int64_t p, int64_t row) {
    PatternEntries e{H != nullptr, V != nullptr, 0, 0, 0, 0, 0, 0};
    if (H) {
        e.H0 = H[p];
        e.Hr = H[p + 1];
        e.Hd = H[p + row];
    }
    if (V) {
        e.V0 = V[p];
        e.Vr = V[p + 1];
        e.Vd = V[p + row];
    }
    return PatternValue(e, f);
}

}  // namespace

void PatternValues(const EdgeSpanSteps& steps, const PatternFactors& f, const double* H, const double* V, int64_t p0,
                   int64_t row, int32_t count, int32_t* out) {
    const double* h = H ? H + p0 : nullptr;
    const double* v = V ? V + p0 : nullptr;
    for (int32_t i = steps.pattern(f, h, v, row, count, out); i < count; ++i) out[i] = PatternValueAt(f, h, v, i, row);
}

void RenderPatternEdges(const EdgeTilePlan& plan, int32_t variant) {
    const EdgeSpanSteps& steps = SpanStepsOf(plan);
    const PatternFactors factors =
        MakePatternFactors(variant, plan.gain, plan.samplingFactor, plan.depthFactor, plan.maximum);
    const double* H = plan.dx;
    const double* V = plan.dy;
    const int64_t row = plan.planeRow;
    edge_frame::RunSpanFrame(plan, [&](int32_t, int32_t, int64_t p0, const uint8_t*, int32_t, int32_t count,
                                       int32_t* v) { PatternValues(steps, factors, H, V, p0, row, count, v); });
}

}  // namespace qf
