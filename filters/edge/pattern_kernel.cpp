// The seven-variant kernel (tangled, splotchy, racetrack, zero, antitangled, checker, thorny): the
// eigenvalues of the local second differences, shaped under a soft ceiling and combined by variant.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "filters/edge/edge_kernel_frame.h"

namespace qf {

namespace {

enum PatternVariant : int32_t { kTangled, kSplotchy, kRacetrack, kZero, kAntitangled, kChecker, kThorny };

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

// Four pixels side by side: the same single- and double-precision steps as PatternValue, in the same order,
// four floats or two doubles a vector. A double step on four floats takes them as two pairs.
struct Doubles {
    __m128d low, high;
};
inline Doubles Widen(__m128 v) { return {_mm_cvtps_pd(v), _mm_cvtps_pd(_mm_movehl_ps(v, v))}; }
inline __m128 Narrow(Doubles d) { return _mm_movelh_ps(_mm_cvtpd_ps(d.low), _mm_cvtpd_ps(d.high)); }
// float(p[i] - q[i]) of four entries.
inline __m128 Difference4(const double* p, const double* q) {
    return Narrow({_mm_sub_pd(_mm_loadu_pd(p), _mm_loadu_pd(q)), _mm_sub_pd(_mm_loadu_pd(p + 2), _mm_loadu_pd(q + 2))});
}
// float(double(v) * scale)
inline __m128 Scaled4(__m128 v, __m128d scale) {
    const Doubles d = Widen(v);
    return Narrow({_mm_mul_pd(d.low, scale), _mm_mul_pd(d.high, scale)});
}
inline __m128 Select4(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
inline __m128i Select4(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
// LimitTo and Shape.
inline __m128 LimitTo4(__m128 v, __m128 ceiling) {
    const __m128 low = _mm_andnot_ps(_mm_cmplt_ps(v, _mm_setzero_ps()), v);
    return Select4(_mm_cmpgt_ps(v, ceiling), ceiling, low);
}
inline __m128 Shape4(__m128 v, __m128 ceiling) {
    const __m128 t = _mm_sub_ps(ceiling, v);
    return _mm_sub_ps(ceiling, _mm_div_ps(_mm_mul_ps(t, t), ceiling));
}

enum PlaneCase : int32_t { kBothPlanes, kHorizontalPlane, kVerticalPlane };

template <int32_t kVariant, int32_t kPlanes>
void PatternSpan(const PatternFactors& f, const double* H, const double* V, int64_t p0, int64_t row, int32_t count,
                 int32_t* out) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 ceiling = _mm_set1_ps(f.ceiling);
    const __m128d scale = _mm_set1_pd(f.scale);
    const __m128d four = _mm_set1_pd(4.0);
    const __m128i maximum = _mm_set1_epi32(f.maximum);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const int64_t p = p0 + i;
        __m128 a = zero, b = zero, c = zero;
        if constexpr (kPlanes != kVerticalPlane) {
            a = Difference4(H + p, H + p + 1);
            c = Difference4(H + p, H + p + row);
        }
        if constexpr (kPlanes != kHorizontalPlane) b = Difference4(V + p, V + p + row);
        if constexpr (kPlanes == kVerticalPlane) c = Difference4(V + p, V + p + 1);
        const __m128 ab = _mm_sub_ps(a, b);
        const Doubles squared = Widen(_mm_mul_ps(ab, ab));
        const Doubles cd = Widen(c);
        const __m128 root = _mm_sqrt_ps(Narrow({_mm_add_pd(squared.low, _mm_mul_pd(_mm_mul_pd(cd.low, four), cd.low)),
                                                _mm_add_pd(squared.high, _mm_mul_pd(_mm_mul_pd(cd.high, four), cd.high))}));
        const __m128 sum = _mm_add_ps(a, b);
        const __m128 L1 = _mm_add_ps(sum, root);
        const __m128 L2 = _mm_sub_ps(sum, root);
        // max(x, 0) hands back x when x is not below 0, a NaN included, as std::max(x, 0.0f) does.
        __m128 u;
        if constexpr (kVariant == kSplotchy) {
            alignas(16) float l2[4], depth[4];
            _mm_store_ps(l2, L2);
            for (int k = 0; k < 4; ++k) depth[k] = SplotchyDepth(l2[k], f);
            u = LimitTo4(_mm_load_ps(depth), ceiling);
        } else {
            const __m128 negated = _mm_xor_ps(L2, _mm_set1_ps(-0.0f));
            u = Shape4(LimitTo4(Scaled4(_mm_max_ps(zero, negated), scale), ceiling), ceiling);
        }
        const __m128 w = Shape4(LimitTo4(Scaled4(_mm_max_ps(zero, L1), scale), ceiling), ceiling);
        const __m128i U = _mm_cvttps_epi32(u);
        const __m128i W = _mm_cvttps_epi32(w);
        __m128i v;
        if constexpr (kVariant == kTangled || kVariant == kSplotchy) {
            v = U;
        } else if constexpr (kVariant == kRacetrack) {
            v = Select4(_mm_cmpgt_epi32(U, W), U, W);
        } else if constexpr (kVariant == kZero) {
            const __m128i d = _mm_sub_epi32(U, W);
            const __m128i sign = _mm_srai_epi32(d, 31);
            v = _mm_sub_epi32(_mm_xor_si128(d, sign), sign);
        } else if constexpr (kVariant == kAntitangled) {
            v = W;
        } else if constexpr (kVariant == kChecker) {
            v = Select4(_mm_cmplt_epi32(U, W), U, W);
        } else {
            alignas(16) int32_t m[4];
            for (int k = 0; k < 4; ++k)
                m[k] = ThornyStrength(kPlanes != kVerticalPlane ? H[p + k] : 0.0, kPlanes != kHorizontalPlane ? V[p + k] : 0.0,
                                      f);
            const __m128i strength = _mm_load_si128(reinterpret_cast<const __m128i*>(m));
            v = Select4(_mm_cmplt_epi32(strength, W), strength, W);
        }
        // std::clamp(v, 0, maximum)
        v = _mm_andnot_si128(_mm_cmplt_epi32(v, _mm_setzero_si128()), v);
        v = Select4(_mm_cmplt_epi32(maximum, v), maximum, v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    }
    for (; i < count; ++i) {
        const int64_t p = p0 + i;
        PatternEntries e{kPlanes != kVerticalPlane, kPlanes != kHorizontalPlane, 0, 0, 0, 0, 0, 0};
        if (e.hasH) {
            e.H0 = H[p];
            e.Hr = H[p + 1];
            e.Hd = H[p + row];
        }
        if (e.hasV) {
            e.V0 = V[p];
            e.Vr = V[p + 1];
            e.Vd = V[p + row];
        }
        out[i] = PatternValue(e, f);
    }
}

using PatternSpanFunction = void (*)(const PatternFactors&, const double*, const double*, int64_t, int64_t, int32_t,
                                     int32_t*);

template <int32_t kVariant>
PatternSpanFunction PatternSpanOfPlanes(bool hasH, bool hasV) {
    if (hasH && hasV) return PatternSpan<kVariant, kBothPlanes>;
    return hasH ? PatternSpan<kVariant, kHorizontalPlane> : PatternSpan<kVariant, kVerticalPlane>;
}

void PatternSpanWithoutPlanes(const PatternFactors& f, const double*, const double*, int64_t, int64_t, int32_t count,
                              int32_t* out) {
    const PatternEntries none{false, false, 0, 0, 0, 0, 0, 0};
    for (int32_t i = 0; i < count; ++i) out[i] = PatternValue(none, f);
}

// The span function of a variant and the planes present.
PatternSpanFunction PatternSpanFor(int32_t variant, bool hasH, bool hasV) {
    if (!hasH && !hasV) return PatternSpanWithoutPlanes;
    switch (variant) {
        case kTangled: return PatternSpanOfPlanes<kTangled>(hasH, hasV);
        case kSplotchy: return PatternSpanOfPlanes<kSplotchy>(hasH, hasV);
        case kRacetrack: return PatternSpanOfPlanes<kRacetrack>(hasH, hasV);
        case kZero: return PatternSpanOfPlanes<kZero>(hasH, hasV);
        case kAntitangled: return PatternSpanOfPlanes<kAntitangled>(hasH, hasV);
        case kChecker: return PatternSpanOfPlanes<kChecker>(hasH, hasV);
        default: return PatternSpanOfPlanes<kThorny>(hasH, hasV);
    }
}

}  // namespace

void PatternValues(const PatternFactors& f, const double* H, const double* V, int64_t p0, int64_t row, int32_t count,
                   int32_t* out) {
    PatternSpanFor(f.variant, H != nullptr, V != nullptr)(f, H, V, p0, row, count, out);
}

void RenderPatternEdges(const EdgeTilePlan& plan, int32_t variant) {
    const PatternFactors factors =
        MakePatternFactors(variant, plan.gain, plan.samplingFactor, plan.depthFactor, plan.maximum);
    const double* H = plan.dx;
    const double* V = plan.dy;
    const int64_t row = plan.planeRow;
    const PatternSpanFunction span = PatternSpanFor(variant, H != nullptr, V != nullptr);
    edge_frame::RunSpanFrame(plan, [=, &factors](int32_t, int32_t, int64_t p0, const uint8_t*, int32_t, int32_t count,
                                                 int32_t* v) { span(factors, H, V, p0, row, count, v); });
}

}  // namespace qf
