// The style steps over spans of neighbouring pixels, written once over a set of vector lanes (vector_lanes.h):
// edge_spans.cpp builds them with SSE2 and edge_spans_avx2.cpp with AVX2. Every lane takes the operations the
// one-pixel step of edge_kernels.h takes, in the same order and without fused multiply-adds, so both builds
// give the step's own values. Each takes the whole vectors of a span and returns how many pixels that is; the
// caller, on the baseline, takes the rest with the one-pixel step, so nothing here calls an inline function of
// another file (whose one copy the linker might take from the wider build). Internal linkage throughout, so
// each file keeps its own copy and no wider code can be reached from the baseline.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "filters/edge/edge_kernels.h"
#include "filters/edge/near_angle.h"
#include "filters/edge/near_log.h"
#include "util/pi.h"

namespace qf {

namespace {

// TruncateToMaximum of every lane, ready for the truncating store: 0 where the value is not above 0 (a NaN
// included), the maximum where it reaches it.
template <typename L>
[[gnu::always_inline]] inline typename L::Vector LimitToMaximum(typename L::Vector value, typename L::Vector top) {
    return L::And(L::Greater(value, L::Zero()), L::Min(value, top));
}

template <typename L>
[[gnu::always_inline]] inline typename L::Vector Absolute(typename L::Vector v) {
    return L::AndNot(L::Broadcast(-0.0), v);
}

template <typename L>
[[gnu::always_inline]] inline typename L::Vector LoadOrZero(const double* plane, int32_t i) {
    return plane ? L::Load(plane + i) : L::Zero();
}

template <typename L>
int32_t BlurrySpan(const double* dx, const double* dy, int32_t count, double scale, int32_t maximum, int32_t* v) {
    using V = typename L::Vector;
    const V s = L::Broadcast(scale), top = L::Broadcast(double(maximum));
    int32_t i = 0;
    for (; i + L::kCount <= count; i += L::kCount) {
        const V h = LoadOrZero<L>(dx, i), w = LoadOrZero<L>(dy, i);
        const V value = L::Mul(L::Sqrt(L::Add(L::Mul(h, h), L::Mul(w, w))), s);
        L::StoreTruncated(v + i, LimitToMaximum<L>(value, top));
    }
    return i;
}

template <typename L>
int32_t HaloSpan(const double* dx, const double* dy, const double* luminance, int32_t count, HaloFactors f,
              int32_t maximum, int32_t* v) {
    using V = typename L::Vector;
    const V s = L::Broadcast(double(f.s)), h = L::Broadcast(double(f.h)), top = L::Broadcast(double(maximum));
    int32_t i = 0;
    for (; i + L::kCount <= count; i += L::kCount) {
        const V x = LoadOrZero<L>(dx, i), y = LoadOrZero<L>(dy, i);
        const V m = L::Sqrt(L::Add(L::Mul(x, x), L::Mul(y, y)));
        // The distance's sign only differs from the step's for -0 and NaNs, which both end as 0.
        const V u = Absolute<L>(L::Sub(L::Mul(m, s), L::Load(luminance + i)));
        L::StoreTruncated(v + i, LimitToMaximum<L>(L::Mul(h, u), top));
    }
    return i;
}

// TestCrest of the lanes: m are their magnitudes, magnitude points at their own entries of the magnitude
// plane (rows of row entries), gx and gy their gradients.
template <typename L>
struct CrestLanes {
    typename L::Vector t, p, q;
    typename L::Vector steep;  // |gy| > |gx|: case A or C
    typename L::Vector same;   // gx gy > 0: case A or B
};

template <typename L>
[[gnu::always_inline]] inline CrestLanes<L> TestCrestLanes(const double* magnitude, int64_t row,
                                                           typename L::Vector gx, typename L::Vector gy,
                                                           typename L::Vector m) {
    using V = typename L::Vector;
    auto M = [magnitude, row](int i, int j) { return L::Load(magnitude + j * row + i); };
    const V same = L::Greater(L::Mul(gx, gy), L::Zero());
    const V steep = L::Greater(Absolute<L>(gy), Absolute<L>(gx));
    // The larger and smaller component by case, and the coefficient of the second neighbour: gy - gx, gx - gy
    // or -(gy + gx); x - y c is x + (-y) c, bit for bit.
    const V big = L::Select(steep, gy, gx), small = L::Select(steep, gx, gy);
    const V coefficient = L::Select(same, L::Sub(big, small), L::Xor(L::Add(gy, gx), L::Broadcast(-0.0)));
    const V pA = L::Select(same, M(1, 1), M(1, -1));
    const V qA = L::Select(same, M(-1, -1), M(-1, 1));
    const V pB = L::Select(steep, L::Select(same, M(0, 1), M(0, -1)), M(1, 0));
    const V qB = L::Select(steep, L::Select(same, M(0, -1), M(0, 1)), M(-1, 0));
    return {Absolute<L>(L::Mul(big, m)), Absolute<L>(L::Add(L::Mul(small, pA), L::Mul(coefficient, pB))),
            Absolute<L>(L::Add(L::Mul(small, qA), L::Mul(coefficient, qB))), steep, same};
}

template <typename L>
int32_t ThinHardSpan(const double* magnitude, const double* dx, const double* dy, int64_t row, int32_t count,
                  int32_t gain, int32_t maximum, int32_t* v) {
    using V = typename L::Vector;
    const V g = L::Broadcast(double(gain)), top = L::Broadcast(double(maximum));
    int32_t i = 0;
    for (; i + L::kCount <= count; i += L::kCount) {
        const V m = L::Load(magnitude + i);
        const CrestLanes<L> c = TestCrestLanes<L>(magnitude + i, row, LoadOrZero<L>(dx, i), LoadOrZero<L>(dy, i), m);
        const V kept = L::AndNot(L::Greater(c.p, c.t), L::Less(c.q, c.t));
        L::StoreTruncated(v + i, L::And(kept, LimitToMaximum<L>(L::Mul(m, g), top)));
    }
    return i;
}

template <typename L>
int32_t ThinSoftDotSpan(const double* magnitude, const double* dx, const double* dy, int64_t row, int32_t count,
                     double gain, double k, ThinSoftDots* out) {
    using V = typename L::Vector;
    const V g = L::Broadcast(gain), reciprocal = L::Broadcast(1.0 / k);  // k is 1 or 128: exact
    const V limit = L::Broadcast(256.0), full = L::Broadcast(255.0);
    int32_t i = 0;
    for (; i + L::kCount <= count; i += L::kCount) {
        const V m = L::Load(magnitude + i);
        const V gx = LoadOrZero<L>(dx, i), gy = LoadOrZero<L>(dy, i);
        // value = dot < 256 ? trunc(dot) : 255; a dot of no number is not below 256.
        const V dot = L::Mul(L::Mul(m, g), reciprocal);
        L::StoreTruncated(out->value + i, L::Select(L::Less(dot, limit), dot, full));
        const CrestLanes<L> c = TestCrestLanes<L>(magnitude + i, row, gx, gy, m);
        L::StoreFloats(out->d1 + i, L::Sub(c.t, L::RoundToFloat(c.p)));
        L::StoreFloats(out->d2 + i, L::Sub(c.t, L::RoundToFloat(c.q)));
        L::StoreFloats(out->gx + i, gx);
        L::StoreFloats(out->gy + i, gy);
        // The splat's flip takes gy in case A, gx in cases B and D, -gy in case C.
        L::StoreFloats(out->flip + i, L::Select(c.steep, L::Select(c.same, gy, L::Xor(gy, L::Broadcast(-0.0))), gx));
    }
    return i;
}

// The dots' splats, F::kCount at a time in float lanes.
template <typename F>
void PlaceDots(const ThinSoftDots& dots, int32_t count, int32_t x0, int32_t y, DotSplats* out) {
    using V = typename F::Vector;
    const V zero = F::Zero(), near = F::Broadcast(-0.001f), signBit = F::Broadcast(-0.0f), far = F::Broadcast(1.0e9f);
    const V one = F::Broadcast(1.0f), half = F::Broadcast(0.5f), row = F::Broadcast(float(y));
    // Truncation, one lower for negative values, as the splats take their pixel.
    auto splatFloor = [&](V v) { return F::Truncate(F::Select(F::GreaterOrEqual(v, zero), v, F::Sub(v, one))); };
    for (int32_t i = 0; i < count; i += F::kCount) {
        const V a = F::Load(dots.d1 + i), b = F::Load(dots.d2 + i);
        const auto value = F::LoadIntegers(dots.value + i);
        // A pixel that ties with a neighbour within 0.001 is still a crest.
        const V crest = F::Or(F::And(F::GreaterOrEqual(a, zero), F::Greater(b, near)),
                              F::And(F::Greater(a, near), F::GreaterOrEqual(b, zero)));
        // The dot moves along the gradient by a / (a + b), one half when a + b is not positive, or by one less
        // that where the flip argument is positive.
        const V sum = F::Add(a, b);
        V f = F::Select(F::NotGreater(sum, zero), half, F::Div(a, sum));
        f = F::Select(F::Greater(F::Load(dots.flip + i), zero), F::OneLessInDouble(f), f);
        const V gx = F::Load(dots.gx + i), gy = F::Load(dots.gy + i);
        const V length = F::Sqrt(F::Add(F::Mul(gx, gx), F::Mul(gy, gy)));
        const V px = F::Add(F::Ramp(x0 + i), F::Mul(F::Div(gx, length), f));
        const V py = F::Add(row, F::Mul(F::Div(gy, length), f));
        // A point far outside every level, or no number, touches no pixel.
        const V usable = F::And(F::Less(F::AndNot(signBit, px), far), F::Less(F::AndNot(signBit, py), far));
        const V draws = F::And(F::And(crest, F::Positive(value)), F::And(F::Greater(length, zero), usable));
        const auto ix = splatFloor(F::And(usable, px));
        const auto iy = splatFloor(F::And(usable, py));
        const V fx = F::Sub(px, F::FromIntegers(ix)), fy = F::Sub(py, F::FromIntegers(iy));
        const V v = F::FromIntegers(value);
        const V top = F::Add(v, F::Mul(F::Sub(zero, v), fy));  // v (1 - fy)
        const V bottom = F::Sub(v, top);                       // v fy
        const V s00 = F::Add(top, F::Mul(F::Sub(zero, top), fx));
        const V s01 = F::Add(bottom, F::Mul(F::Sub(zero, bottom), fx));
        F::StoreIntegers(out->draws + i, F::Truncate(F::And(draws, one)));
        F::Store(out->x + i, px);
        F::Store(out->y + i, py);
        F::StoreIntegers(out->ix + i, ix);
        F::StoreIntegers(out->iy + i, iy);
        F::StoreIntegers(out->share[0] + i, F::Truncate(s00));
        F::StoreIntegers(out->share[1] + i, F::Truncate(F::Sub(top, s00)));
        F::StoreIntegers(out->share[2] + i, F::Truncate(s01));
        F::StoreIntegers(out->share[3] + i, F::Truncate(F::Sub(bottom, s01)));
    }
}

// The profile position k of ChromeIndex before its limits and truncation, in the same operations.
template <typename L>
[[gnu::always_inline]] inline typename L::Vector ChromePosition(typename L::Vector angle, double s) {
    return L::Add(L::Mul(L::Mul(L::Div(angle, L::Broadcast(kPi)), L::Broadcast(180.0)), L::Broadcast(s)),
                  L::Broadcast(s * 180.0));
}
template <typename L>
[[gnu::always_inline]] inline typename L::Vector ChromeIndexOfPosition(typename L::Vector k, double s) {
    return L::TruncateThroughInt32(LimitToMaximum<L>(k, L::Broadcast(360.0 * s)));
}

// The library's atan2 of the lanes whose bit of `need` is set, 0 for the others; out of the quick angle's loop,
// which rarely needs it.
template <typename L>
[[gnu::noinline]] typename L::Vector LibraryAtan2(typename L::Vector y, typename L::Vector x, int32_t need) {
    double ys[L::kCount], xs[L::kCount], angles[L::kCount];
    L::Store(ys, y);
    L::Store(xs, x);
    for (int32_t l = 0; l < L::kCount; ++l) angles[l] = (need >> l) & 1 ? std::atan2(ys[l], xs[l]) : 0.0;
    return L::Load(angles);
}

// Chrome's profile positions of the pixels from the span's entries (both planes present): each the position of
// the angle of its gradient, or with removeNoise of the mean of its 3 x 3 gradients as ChromeAngle sums them,
// from 0 a row at a time. The quick angle stands for the library's where the position it gives lies clear of
// every whole number; otherwise the library's angle.
template <typename L>
int32_t ChromeSpan(const double* dx, const double* dy, int64_t row, int32_t count, bool removeNoise,
                   int32_t depthFactor, int32_t* index) {
    using V = typename L::Vector;
    const double s = double(depthFactor);
    // The margin moves the position by at most 180 s / pi times it, under 1e-9 for s = 128.
    const V clear = L::Broadcast(1e-6), one = L::Broadcast(1.0), eighth = L::Broadcast(0.125);
    const V inversePi = L::Broadcast(1.0 / kPi);
    constexpr int32_t all = (1 << L::kCount) - 1;
    // The gradients and their quick angles first, then the positions, a span at a time, so the processor
    // overlaps more pixels of each step.
    const int32_t whole = count / L::kCount * L::kCount;
    double X[kEdgeSpanPixels], Y[kEdgeSpanPixels], near[kEdgeSpanPixels];
    for (int32_t first = 0; first < whole; first += kEdgeSpanPixels) {
        const int32_t end = whole - first < kEdgeSpanPixels ? whole : first + kEdgeSpanPixels;
        for (int32_t i = first; i < end; i += L::kCount) {
            V x = L::Load(dx + i), y = L::Load(dy + i);
            if (removeNoise) {
                x = y = L::Zero();
                for (int64_t j = -1; j <= 1; ++j)
                    for (int64_t k = -1; k <= 1; ++k) {
                        x = L::Add(x, L::Load(dx + i + j * row + k));
                        y = L::Add(y, L::Load(dy + i + j * row + k));
                    }
                x = L::Mul(x, eighth);
                y = L::Mul(y, eighth);
            }
            L::Store(X + i - first, x);
            L::Store(Y + i - first, y);
            L::Store(near + i - first, NearAtan2<L>(y, x));
        }
        for (int32_t i = first; i < end; i += L::kCount) {
            const V x = L::Load(X + i - first), y = L::Load(Y + i - first);
            // Every step of the position rises with the angle, and the quick angle's margin, with the division by
            // pi taken as a multiplication by its reciprocal, moves it by far less than `clear`: a position that
            // far from a whole number (above 0) truncates as the library angle's does, and meets the same limits.
            const V position = L::Add(L::Mul(L::Mul(L::Mul(L::Load(near + i - first), inversePi), L::Broadcast(180.0)),
                                             L::Broadcast(s)),
                                      L::Broadcast(s * 180.0));
            const V below = L::Sub(position, L::TruncateThroughInt32(position));
            const V clearOfWhole = L::And(L::Greater(below, clear), L::Less(below, L::Sub(one, clear)));
            const V agree = L::And(NearAngleLanes<L>(y, x), clearOfWhole);
            V found = ChromeIndexOfPosition<L>(position, s);
            const int32_t agreeing = L::Bits(agree);
            if (agreeing != all) {
                const V library = ChromePosition<L>(LibraryAtan2<L>(y, x, all & ~agreeing), s);
                found = L::Select(agree, found, ChromeIndexOfPosition<L>(library, s));
            }
            L::StoreTruncated(index + i, found);
        }
    }
    return whole;
}

// --- The seven-variant kernel, F::kCount pixels at a time: its single-precision steps in float lanes, its
// double steps on the two halves of them. ---

enum PatternPlanes : int32_t { kBothPlanes, kHorizontalPlane, kVerticalPlane };

// float(p[i] - q[i]) of the lanes.
template <typename F>
[[gnu::always_inline]] inline typename F::Vector PlaneDifference(const double* p, const double* q) {
    using D = typename F::Doubles;
    return F::FromHalves(D::Sub(D::Load(p), D::Load(q)), D::Sub(D::Load(p + D::kCount), D::Load(q + D::kCount)));
}
// float(double(v) * scale) of the lanes.
template <typename F>
[[gnu::always_inline]] inline typename F::Vector ScaledInDouble(typename F::Vector v,
                                                                typename F::Doubles::Vector scale) {
    using D = typename F::Doubles;
    return F::FromHalves(D::Mul(F::Low(v), scale), D::Mul(F::High(v), scale));
}
// LimitTo: below 0 gives 0, above the ceiling the ceiling, a NaN stays.
template <typename F>
[[gnu::always_inline]] inline typename F::Vector LimitToCeiling(typename F::Vector v, typename F::Vector ceiling) {
    return F::Select(F::Greater(v, ceiling), ceiling, F::AndNot(F::Less(v, F::Zero()), v));
}
// Shape: ceiling - (ceiling - v)^2 / ceiling.
template <typename F>
[[gnu::always_inline]] inline typename F::Vector ShapeUnder(typename F::Vector v, typename F::Vector ceiling) {
    const auto t = F::Sub(ceiling, v);
    return F::Sub(ceiling, F::Div(F::Mul(t, t), ceiling));
}

// SplotchyDepth of the lanes of L2, in two steps: the logarithm's argument and the logarithm, then the depth
// from the logarithm.
template <typename F>
[[gnu::always_inline]] inline typename F::Vector SplotchyLogarithm(typename F::Vector L2, const PatternFactors& f) {
    using D = typename F::Doubles;
    const auto negated = F::Xor(ScaledInDouble<F>(L2, D::Broadcast(0.2)), F::Broadcast(-0.0f));
    const auto d = F::Select(F::GreaterOrEqual(L2, F::Zero()), L2, negated);
    // k is 1 or 128, whose reciprocal multiplies exactly as k divides.
    return FloatLog<F>(F::Add(F::Mul(d, F::Broadcast(1.0f / float(f.k))), F::Broadcast(9.0f)));
}
template <typename F>
[[gnu::always_inline]] inline typename F::Vector SplotchyDepthOfLogarithm(typename F::Vector ln,
                                                                          const PatternFactors& f) {
    using D = typename F::Doubles;
    auto log2Ratio = [](typename D::Vector half) {
        return D::Sub(D::Mul(half, D::Broadcast(1.442695040888963)), D::Broadcast(3.169925001442312));
    };
    const auto ratio = F::FromHalves(log2Ratio(F::Low(ln)), log2Ratio(F::High(ln)));
    const auto lifted = ScaledInDouble<F>(ratio, D::Broadcast(23.0));
    const auto deep = F::Mul(lifted, F::Broadcast(float(f.k)));
    return ScaledInDouble<F>(deep, D::Broadcast(f.scale));
}

// ThornyStrength of the lanes' own entries.
template <typename F, int32_t kPlanes>
[[gnu::always_inline]] inline typename F::Integers ThornyStrengthLanes(const double* H, const double* V,
                                                                       const PatternFactors& f) {
    using D = typename F::Doubles;
    auto half = [&](int32_t at) {
        const auto h = kPlanes != kVerticalPlane ? D::Load(H + at) : D::Zero();
        const auto v = kPlanes != kHorizontalPlane ? D::Load(V + at) : D::Zero();
        const auto value = D::Mul(D::Mul(D::Sqrt(D::Add(D::Mul(h, h), D::Mul(v, v))), D::Broadcast(f.scale)),
                                  D::Broadcast(0.25));
        return LimitToMaximum<D>(value, D::Broadcast(double(f.maximum)));
    };
    return F::TruncateHalves(half(0), half(D::kCount));
}

template <int32_t kVariant, int32_t kPlanes, typename F>
int32_t PatternSpan(const PatternFactors& f, const double* H, const double* V, int64_t row, int32_t count,
                    int32_t* out) {
    using D = typename F::Doubles;
    using FV = typename F::Vector;
    const FV zero = F::Zero(), ceiling = F::Broadcast(f.ceiling);
    const auto scale = D::Broadcast(f.scale), four = D::Broadcast(4.0);
    const auto maximum = F::BroadcastInteger(f.maximum), none = F::BroadcastInteger(0);
    // Splotchy's depth, a long chain of steps, follows in passes of its own over the smaller eigenvalues, so the
    // processor overlaps more pixels of each step. At most a span's pixels (PatternSpanOf cuts longer runs).
    float smaller[kEdgeSpanPixels];
    int32_t i = 0;
    for (; i + F::kCount <= count; i += F::kCount) {
        // Differences are formed in double and held as floats.
        FV a = zero, b = zero, c = zero;
        if constexpr (kPlanes != kVerticalPlane) {
            a = PlaneDifference<F>(H + i, H + i + 1);
            c = PlaneDifference<F>(H + i, H + i + row);
        }
        if constexpr (kPlanes != kHorizontalPlane) b = PlaneDifference<F>(V + i, V + i + row);
        if constexpr (kPlanes == kVerticalPlane) c = PlaneDifference<F>(V + i, V + i + 1);
        const FV ab = F::Sub(a, b);
        const FV squared = F::Mul(ab, ab);
        auto radicand = [&](typename D::Vector sq, typename D::Vector cd) {
            return D::Add(sq, D::Mul(D::Mul(cd, four), cd));
        };
        const FV root =
            F::Sqrt(F::FromHalves(radicand(F::Low(squared), F::Low(c)), radicand(F::High(squared), F::High(c))));
        const FV sum = F::Add(a, b);
        const FV L1 = F::Add(sum, root);
        const FV L2 = F::Sub(sum, root);
        if constexpr (kVariant == kSplotchy) {
            F::Store(smaller + i, L2);
            continue;
        }
        // max(x, 0) hands back x when x is not below 0, a NaN included, as std::max(x, 0.0f) does.
        const FV negated = F::Xor(L2, F::Broadcast(-0.0f));
        const FV u =
            ShapeUnder<F>(LimitToCeiling<F>(ScaledInDouble<F>(F::Max(zero, negated), scale), ceiling), ceiling);
        const FV w = ShapeUnder<F>(LimitToCeiling<F>(ScaledInDouble<F>(F::Max(zero, L1), scale), ceiling), ceiling);
        const auto U = F::Truncate(u);
        const auto W = F::Truncate(w);
        typename F::Integers v;
        if constexpr (kVariant == kTangled) {
            v = U;
        } else if constexpr (kVariant == kRacetrack) {
            v = F::IntegerSelect(F::IntegerGreater(U, W), U, W);
        } else if constexpr (kVariant == kZero) {
            v = F::IntegerAbsolute(F::IntegerSub(U, W));
        } else if constexpr (kVariant == kAntitangled) {
            v = W;
        } else if constexpr (kVariant == kChecker) {
            v = F::IntegerSelect(F::IntegerGreater(W, U), U, W);
        } else {
            const auto strength = ThornyStrengthLanes<F, kPlanes>(H + i, V + i, f);
            v = F::IntegerSelect(F::IntegerGreater(W, strength), strength, W);
        }
        // std::clamp(v, 0, maximum)
        v = F::IntegerSelect(F::IntegerGreater(none, v), none, v);
        v = F::IntegerSelect(F::IntegerGreater(v, maximum), maximum, v);
        F::StoreIntegers(out + i, v);
    }
    if constexpr (kVariant == kSplotchy) {
        for (int32_t j = 0; j < i; j += F::kCount) F::Store(smaller + j, SplotchyLogarithm<F>(F::Load(smaller + j), f));
        for (int32_t j = 0; j < i; j += F::kCount) {
            auto v = F::Truncate(LimitToCeiling<F>(SplotchyDepthOfLogarithm<F>(F::Load(smaller + j), f), ceiling));
            v = F::IntegerSelect(F::IntegerGreater(none, v), none, v);
            v = F::IntegerSelect(F::IntegerGreater(v, maximum), maximum, v);
            F::StoreIntegers(out + j, v);
        }
    }
    return i;
}

template <int32_t kVariant, typename F>
int32_t PatternSpanOfPlanes(const PatternFactors& f, const double* H, const double* V, int64_t row, int32_t count,
                            int32_t* out) {
    if (H && V) return PatternSpan<kVariant, kBothPlanes, F>(f, H, V, row, count, out);
    if (H) return PatternSpan<kVariant, kHorizontalPlane, F>(f, H, V, row, count, out);
    return PatternSpan<kVariant, kVerticalPlane, F>(f, H, V, row, count, out);
}

template <typename F>
int32_t PatternSpanOfVariant(const PatternFactors& f, const double* H, const double* V, int64_t row, int32_t count,
                             int32_t* out) {
    switch (f.variant) {
        case kTangled: return PatternSpanOfPlanes<kTangled, F>(f, H, V, row, count, out);
        case kSplotchy: return PatternSpanOfPlanes<kSplotchy, F>(f, H, V, row, count, out);
        case kRacetrack: return PatternSpanOfPlanes<kRacetrack, F>(f, H, V, row, count, out);
        case kZero: return PatternSpanOfPlanes<kZero, F>(f, H, V, row, count, out);
        case kAntitangled: return PatternSpanOfPlanes<kAntitangled, F>(f, H, V, row, count, out);
        case kChecker: return PatternSpanOfPlanes<kChecker, F>(f, H, V, row, count, out);
        case kThorny: return PatternSpanOfPlanes<kThorny, F>(f, H, V, row, count, out);
        default: return 0;
    }
}

// The pattern values of a run of pixels by its variant and the planes present, a span at a time; none without a
// plane.
template <typename F>
int32_t PatternSpanOf(const PatternFactors& f, const double* H, const double* V, int64_t row, int32_t count,
                      int32_t* out) {
    if (!H && !V) return 0;
    int32_t done = 0;
    while (done < count) {
        const int32_t n = count - done < kEdgeSpanPixels ? count - done : kEdgeSpanPixels;
        const int32_t taken =
            PatternSpanOfVariant<F>(f, H ? H + done : nullptr, V ? V + done : nullptr, row, n, out + done);
        done += taken;
        if (taken < n) break;
    }
    return done;
}

// --- Scribble. ---

// ScribbleFactor of each pixel's own magnitude; a factor of no number converts as the processor converts it.
// Both divisions are first taken as multiplications by the reciprocal, which moves the quotient by far less than
// `clear`; a quotient that far from a whole number truncates as the divided one does. Otherwise the vector
// divides.
template <typename L>
int32_t ScribbleFactorSpan(const double* H, const double* V, int32_t count, double f, int32_t gain, int32_t* out) {
    using Vec = typename L::Vector;
    const Vec top = L::Broadcast(300.0), factor = L::Broadcast(f), g = L::Broadcast(double(gain));
    const Vec lift = L::Broadcast(20.0), base = L::Broadcast(double((100 - gain) * 255)), hundred = L::Broadcast(100.0);
    const Vec clear = L::Broadcast(1e-7), one = L::Broadcast(1.0);
    const Vec third = L::Broadcast(1.0 / 300.0), hundredth = L::Broadcast(1.0 / 100.0);
    int32_t i = 0;
    for (; i + L::kCount <= count; i += L::kCount) {
        const Vec h = LoadOrZero<L>(H, i), v = LoadOrZero<L>(V, i);
        Vec u = L::Mul(L::Sqrt(L::Add(L::Mul(h, h), L::Mul(v, v))), factor);
        // u < 0 ? 0 : (u > 300 ? 300 : u), a NaN kept
        u = L::AndNot(L::Less(u, L::Zero()), u);
        u = L::Select(L::Greater(u, top), top, u);
        const Vec square = L::Mul(L::Sub(top, u), L::Sub(top, u));
        const Vec quick = L::Mul(L::Add(L::Mul(L::Add(L::Sub(top, L::Mul(square, third)), lift), g), base), hundredth);
        const Vec fraction = Absolute<L>(L::Sub(quick, L::TruncateThroughInt32(quick)));
        const Vec clearOfWhole = L::And(L::Greater(fraction, clear), L::Less(fraction, L::Sub(one, clear)));
        if (L::Bits(clearOfWhole) == (1 << L::kCount) - 1) {
            L::StoreTruncated(out + i, quick);
            continue;
        }
        const Vec shaped = L::Sub(top, L::Div(square, top));
        L::StoreTruncated(out + i, L::Div(L::Add(L::Mul(L::Add(shaped, lift), g), base), hundred));
    }
    return i;
}

// The cells of a row that draw: from the first cell's corner entries on (corner i of a cell at entries offset[i]
// from its own), those of a factor above 0 across which the contour at their level runs, that is whose corners
// do not all lie above it nor all not above it. Each cell's level, the start of the sector above its lowest
// corner's, goes to level; the cells that draw are listed in order in drawing, their count in *listed.
// The lanes set in an 8-bit mask, in order, and how many there are: a mask's lanes listed with a few moves.
struct LaneList {
    uint8_t lanes[8];
    uint8_t count;
};
constexpr std::array<LaneList, 256> MakeLaneLists() {
    std::array<LaneList, 256> lists{};
    for (int32_t mask = 0; mask < 256; ++mask)
        for (int32_t l = 0; l < 8; ++l)
            if ((mask >> l) & 1) lists[size_t(mask)].lanes[lists[size_t(mask)].count++] = uint8_t(l);
    return lists;
}
constexpr std::array<LaneList, 256> kLaneLists = MakeLaneLists();

template <typename F>
int32_t ScribbleCellSpan(const float* corner, const int8_t* sector, const int64_t offset[4], const int32_t* factor,
                         int32_t count, const float thresholds[3], float* level, int32_t* drawing, int32_t* listed) {
    using V = typename F::Vector;
    const auto two = F::BroadcastInteger(2), one = F::BroadcastInteger(1), none = F::BroadcastInteger(0);
    const V t0 = F::Broadcast(thresholds[0]), t1 = F::Broadcast(thresholds[1]), t2 = F::Broadcast(thresholds[2]);
    const int64_t o0 = offset[0], o1 = offset[1], o2 = offset[2], o3 = offset[3];
    auto lower = [](auto a, auto b) { return F::IntegerSelect(F::IntegerGreater(a, b), b, a); };
    int32_t n = *listed;
    int32_t i = 0;
    for (; i + F::kCount <= count; i += F::kCount) {
        const auto lowest = lower(lower(lower(lower(two, F::LoadBytes(sector + i + o0)), F::LoadBytes(sector + i + o1)),
                                        F::LoadBytes(sector + i + o2)),
                                  F::LoadBytes(sector + i + o3));
        const V t = F::Select(F::FromBits(F::IntegerEqual(lowest, none)), t0,
                              F::Select(F::FromBits(F::IntegerEqual(lowest, one)), t1, t2));
        const V over0 = F::Greater(F::Load(corner + i + o0), t), over1 = F::Greater(F::Load(corner + i + o1), t);
        const V over2 = F::Greater(F::Load(corner + i + o2), t), over3 = F::Greater(F::Load(corner + i + o3), t);
        const V any = F::Or(F::Or(over0, over1), F::Or(over2, over3));
        const V all = F::And(F::And(over0, over1), F::And(over2, over3));
        F::Store(level + i, t);
        const int32_t draws = F::Bits(F::And(F::AndNot(all, any), F::Positive(F::LoadIntegers(factor + i))));
        // Every lane's slot is written; only the first `count` of the list are kept.
        const LaneList& list = kLaneLists[size_t(draws)];
        for (int32_t l = 0; l < F::kCount; ++l) drawing[n + l] = i + list.lanes[l];
        n += list.count;
    }
    *listed = n;
    return i;
}

// Scribble's splats, F::kCount listed cells at a time, as TraceContourCell splats them: cell drawing[d] of the
// span has its corners at corner + drawing[d] + offset[i], its level and factor at drawing[d]. A cell whose
// contour crosses two edges splats its segment's midpoint, from canvas point (x0 + drawing[d], y), worth the
// segment's length times its factor (draws 1); a saddle, whose contour crosses all four, is left to the cell
// tracer (draws 2); a point of no number, or far outside, draws nothing (draws 0). Each share is clamped into
// the canvas byte's range, so the deposit keeps the larger of it and the byte as the splat does. count, the
// cells listed, is padded to whole vectors of cells that draw nothing.
template <typename F>
void PlaceScribbleSplats(const float* corner, const int64_t offset[4], const float* level, const int32_t* factor,
                         const int32_t* drawing, int32_t count, int32_t x0, int32_t y, DotSplats* out, float* value) {
    using V = typename F::Vector;
    using D = typename F::Doubles;
    const V zero = F::Zero(), one = F::Broadcast(1.0f), signBit = F::Broadcast(-0.0f), far = F::Broadcast(1.0e9f);
    const V full = F::Broadcast(255.0f);
    const auto two = F::BroadcastInteger(2);
    const typename D::Vector half = D::Broadcast(0.5), row = D::Broadcast(double(y));
    auto splatFloor = [&](V v) { return F::Truncate(F::Select(F::GreaterOrEqual(v, zero), v, F::Sub(v, one))); };
    // Where the contour crosses the edge from corner a to corner b, measured from a (Crossing).
    auto crossing = [&](V ca, V cb, V da, V db) {
        const V down = F::Greater(ca, cb);
        const V q = F::Div(F::Select(down, F::Xor(da, signBit), F::Xor(db, signBit)),
                           F::Select(down, F::Sub(db, da), F::Sub(da, db)));
        return F::Select(down, q, F::Sub(one, q));
    };
    for (int32_t d = 0; d < count; d += F::kCount) {
        alignas(32) float c[4][F::kCount];
        alignas(32) float t[F::kCount];
        alignas(32) int32_t cell[F::kCount], f[F::kCount];
        for (int32_t l = 0; l < F::kCount; ++l) {
            const int32_t i = drawing[d + l];
            for (int32_t k = 0; k < 4; ++k) c[k][l] = corner[i + offset[k]];
            t[l] = level[i];
            f[l] = factor[i];
            cell[l] = x0 + i;
        }
        const V level0 = F::Load(t);
        const V c0 = F::Load(c[0]), c1 = F::Load(c[1]), c2 = F::Load(c[2]), c3 = F::Load(c[3]);
        const V d0 = F::Sub(c0, level0), d1 = F::Sub(c1, level0), d2 = F::Sub(c2, level0), d3 = F::Sub(c3, level0);
        const V o0 = F::Greater(c0, level0), o1 = F::Greater(c1, level0);
        const V o2 = F::Greater(c2, level0), o3 = F::Greater(c3, level0);
        // The edges: top (0 to 1), left (0 to 2), right (1 to 3), bottom (2 to 3); a point at t along an edge
        // as TraceContourCell places it.
        const V top = F::Xor(o0, o1), left = F::Xor(o0, o2), right = F::Xor(o1, o3), bottom = F::Xor(o2, o3);
        const V tTop = crossing(c0, c1, d0, d1), tLeft = crossing(c0, c2, d0, d2);
        const V tRight = crossing(c1, c3, d1, d3), tBottom = crossing(c2, c3, d2, d3);
        const V topX = F::Add(F::Mul(one, tTop), zero), topY = F::Add(F::Mul(zero, tTop), zero);
        const V leftX = F::Add(F::Mul(zero, tLeft), zero), leftY = F::Add(F::Mul(one, tLeft), zero);
        const V rightX = F::Add(F::Mul(zero, tRight), one), rightY = F::Add(F::Mul(one, tRight), zero);
        const V bottomX = F::Add(F::Mul(one, tBottom), zero), bottomY = F::Add(F::Mul(zero, tBottom), one);
        // Two edges crossed: the segment runs from the first to the second.
        const V ax = F::Select(top, topX, F::Select(left, leftX, rightX));
        const V ay = F::Select(top, topY, F::Select(left, leftY, rightY));
        const V bx = F::Select(bottom, bottomX, F::Select(right, rightX, leftX));
        const V by = F::Select(bottom, bottomY, F::Select(right, rightY, leftY));
        const V saddle = F::And(F::And(top, bottom), F::And(left, right));
        const auto origin = F::LoadIntegers(cell);
        const V px = F::FromHalves(D::Add(D::Mul(D::Add(F::Low(ax), F::Low(bx)), half), F::LowIntegers(origin)),
                                   D::Add(D::Mul(D::Add(F::High(ax), F::High(bx)), half), F::HighIntegers(origin)));
        const V py = F::FromHalves(D::Add(D::Mul(D::Add(F::Low(ay), F::Low(by)), half), row),
                                   D::Add(D::Mul(D::Add(F::High(ay), F::High(by)), half), row));
        const V dx = F::Sub(ax, bx), dy = F::Sub(ay, by);
        const V length = F::Sqrt(F::Add(F::Mul(dy, dy), F::Mul(dx, dx)));
        const V v = F::Mul(length, F::FromIntegers(F::LoadIntegers(f)));
        const V usable = F::And(F::Less(F::AndNot(signBit, px), far), F::Less(F::AndNot(signBit, py), far));
        const V listed = F::Less(F::Ramp(d), F::Broadcast(float(count)));
        const auto ix = splatFloor(F::And(usable, px));
        const auto iy = splatFloor(F::And(usable, py));
        const V fx = F::Sub(px, F::FromIntegers(ix)), fy = F::Sub(py, F::FromIntegers(iy));
        const V upper = F::Add(v, F::Mul(F::Sub(zero, v), fy));  // v (1 - fy)
        const V lower = F::Sub(v, upper);                         // v fy
        const V s00 = F::Add(upper, F::Mul(F::Sub(zero, upper), fx));
        const V s01 = F::Add(lower, F::Mul(F::Sub(zero, lower), fx));
        // A share of no number or below 0 leaves the byte; one above 255 fills it.
        auto share = [&](V s) {
            return F::Truncate(F::Select(F::Greater(s, full), full, F::And(F::Greater(s, zero), s)));
        };
        const auto single = F::Truncate(F::And(F::AndNot(saddle, usable), one));
        const auto draws = F::IntegerSelect(F::BitsOf(saddle), two, single);
        F::StoreIntegers(out->draws + d, F::IntegerAnd(F::BitsOf(listed), draws));
        F::Store(out->x + d, px);
        F::Store(out->y + d, py);
        F::Store(value + d, v);
        F::StoreIntegers(out->ix + d, ix);
        F::StoreIntegers(out->iy + d, iy);
        F::StoreIntegers(out->share[0] + d, share(s00));
        F::StoreIntegers(out->share[1] + d, share(F::Sub(upper, s00)));
        F::StoreIntegers(out->share[2] + d, share(s01));
        F::StoreIntegers(out->share[3] + d, share(F::Sub(lower, s01)));
    }
}

}  // namespace

}  // namespace qf
