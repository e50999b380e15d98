// A quick natural logarithm for the pattern kernel's single-precision logarithm, written once over a set of
// float lanes (vector_lanes.h) and their double lanes. It lands within a unit or two in the last place of the
// library's log, far inside kNearLogMargin; where both ends of that margin round to one float, the library's
// logarithm rounds to it too, so the library is called only for the lanes where they part. Internal linkage,
// as near_angle.h.
#pragma once

#include <cmath>
#include <cstdint>

namespace qf {

namespace {

// Far wider than the distance between this logarithm and any library's, whose values here are at most 89.
constexpr double kNearLogMargin = 1e-12;

// Lanes this logarithm serves: finite values of at least 1 (the float's exponent and mantissa are then its own).
template <typename F>
[[gnu::always_inline]] inline typename F::Vector NearLogLanes(typename F::Vector x) {
    return F::And(F::GreaterOrEqual(x, F::Broadcast(1.0f)), F::Less(x, F::Broadcast(3.0e38f)));
}

// log(m 2^e) = e log 2 + log m, with m taken into [sqrt(1/2), sqrt(2)) and log m = log((1 + s) / (1 - s)) for
// s = f / (2 + f), f = m - 1, by a polynomial of s^2; for the lanes NearLogLanes serves. low takes the first
// half of the lanes, high the second.
template <typename F>
[[gnu::always_inline]] inline void NearLog(typename F::Vector x, typename F::Doubles::Vector* low,
                                           typename F::Doubles::Vector* high) {
    using D = typename F::Doubles;
    const auto bits = F::BitsOf(x);
    const auto exponent = F::IntegerSub(F::ShiftRight(bits, 23), F::BroadcastInteger(127));
    const auto mantissa = F::FromBits(F::IntegerOr(F::IntegerAnd(bits, F::BroadcastInteger(0x007FFFFF)),
                                                   F::BroadcastInteger(0x3F800000)));
    auto half = [](typename D::Vector m, typename D::Vector e) {
        auto c = [](double v) { return D::Broadcast(v); };
        const auto big = D::Greater(m, c(1.4142135623730951));
        m = D::Select(big, D::Mul(m, c(0.5)), m);
        e = D::Add(e, D::And(big, c(1.0)));
        const auto f = D::Sub(m, c(1.0));
        const auto s = D::Div(f, D::Add(c(2.0), f));
        const auto z = D::Mul(s, s);
        const auto w = D::Mul(z, z);
        // t1 = w (Lg2 + w (Lg4 + w Lg6)), t2 = z (Lg1 + w (Lg3 + w (Lg5 + w Lg7))).
        auto t = D::Mul(w, c(1.531383769920937332e-01));
        t = D::Mul(w, D::Add(c(2.222219843214978396e-01), t));
        const auto t1 = D::Mul(w, D::Add(c(3.999999999940941908e-01), t));
        auto u = D::Mul(w, c(1.479819860511658591e-01));
        u = D::Mul(w, D::Add(c(1.818357216161805012e-01), u));
        u = D::Mul(w, D::Add(c(2.857142874366239149e-01), u));
        const auto t2 = D::Mul(z, D::Add(c(6.666666666666735130e-01), u));
        const auto r = D::Add(t2, t1);
        const auto hfsq = D::Mul(D::Mul(c(0.5), f), f);
        const auto tail = D::Add(D::Mul(s, D::Add(hfsq, r)), D::Mul(e, c(1.90821492927058770002e-10)));
        return D::Sub(D::Mul(e, c(6.93147180369123816490e-01)), D::Sub(D::Sub(hfsq, tail), f));
    };
    *low = half(F::Low(mantissa), F::LowIntegers(exponent));
    *high = half(F::High(mantissa), F::HighIntegers(exponent));
}

// float(std::log(double(x))) of each lane.
template <typename F>
[[gnu::always_inline]] inline typename F::Vector FloatLog(typename F::Vector x) {
    using D = typename F::Doubles;
    typename D::Vector low, high;
    NearLog<F>(x, &low, &high);
    const auto margin = D::Broadcast(kNearLogMargin);
    const int32_t agree =
        (D::Bits(D::SameFloat(D::Sub(low, margin), D::Add(low, margin))) |
         D::Bits(D::SameFloat(D::Sub(high, margin), D::Add(high, margin))) << D::kCount) &
        F::Bits(NearLogLanes<F>(x));
    const typename F::Vector near = F::FromHalves(low, high);
    if (agree == (1 << F::kCount) - 1) return near;
    float values[F::kCount], xs[F::kCount];
    F::Store(values, near);
    F::Store(xs, x);
    for (int32_t l = 0; l < F::kCount; ++l)
        if (!((agree >> l) & 1)) values[l] = float(std::log(double(xs[l])));
    return F::Load(values);
}

}  // namespace

}  // namespace qf
