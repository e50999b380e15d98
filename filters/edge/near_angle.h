// A quick atan2 for the angle kernels, written once over a set of vector lanes (vector_lanes.h). It lands
// within a few units in the last place of the library's atan2, far inside kNearAngleMargin; a kernel works out
// what it needs from the angle at both ends of that margin, and where the two ends agree (what it needs rises
// or falls with the angle only) the library's own angle gives the same, so the library is called only for the
// lanes where they part. Every lane takes the same operations in the same order, without fused multiply-adds, so every
// width gives the same bits. Everything here has internal linkage, so a file built for a wider instruction set
// keeps its own copy and none of its code can be reached from the baseline.
#pragma once

#include <cstdint>
#include <numbers>

#include "filters/edge/vector_lanes.h"

namespace qf {

namespace {

// Far wider than the distance between this atan2 and any library's: about 225 units in the last place at pi.
constexpr double kNearAngleMargin = 1e-13;

// Lanes this atan2 serves: x and y below 1e300 in size and one of them above 1e-290, so no zero over zero,
// infinity or NaN, and the larger size stays clear of the subnormal numbers, where its products round coarsely.
template <typename Lanes>
[[gnu::always_inline]] inline typename Lanes::Vector NearAngleLanes(typename Lanes::Vector y,
                                                                    typename Lanes::Vector x) {
    using L = Lanes;
    const auto signBit = L::Broadcast(-0.0), top = L::Broadcast(1.0e300), bottom = L::Broadcast(1.0e-290);
    const auto ax = L::AndNot(signBit, x), ay = L::AndNot(signBit, y);
    const auto finite = L::And(L::Less(ax, top), L::Less(ay, top));
    return L::And(finite, L::Or(L::Greater(ax, bottom), L::Greater(ay, bottom)));
}

// atan2(y, x) of each lane NearAngleLanes serves: atan of min / max over [0, pi/4], above 0.66 as
// atan((min - max) / (min + max)) + pi/4, by a rational function of the square; then mirrored about pi/4,
// into the left half-plane and onto the sign of y.
template <typename Lanes>
[[gnu::always_inline]] inline typename Lanes::Vector NearAtan2(typename Lanes::Vector y, typename Lanes::Vector x) {
    using L = Lanes;
    auto c = [](double v) { return L::Broadcast(v); };
    const auto signBit = c(-0.0);
    const auto ax = L::AndNot(signBit, x), ay = L::AndNot(signBit, y);
    const auto big = L::Max(ax, ay), small = L::Min(ax, ay);
    const auto reduce = L::Greater(small, L::Mul(big, c(0.66)));
    const auto numerator = L::Select(reduce, L::Sub(small, big), small);
    const auto u = L::Div(numerator, L::Select(reduce, L::Add(small, big), big));
    const auto z = L::Mul(u, u);
    auto p = c(-8.750608600031904122785e-1);
    p = L::Add(L::Mul(p, z), c(-1.615753718733365076637e1));
    p = L::Add(L::Mul(p, z), c(-7.500855792314704667340e1));
    p = L::Add(L::Mul(p, z), c(-1.228866684490136173410e2));
    p = L::Add(L::Mul(p, z), c(-6.485021904942025371773e1));
    auto q = L::Add(z, c(2.485846490142306297962e1));
    q = L::Add(L::Mul(q, z), c(1.650270098316988542046e2));
    q = L::Add(L::Mul(q, z), c(4.328810604912902668951e2));
    q = L::Add(L::Mul(q, z), c(4.853903996359136964868e2));
    q = L::Add(L::Mul(q, z), c(1.945506571482613964425e2));
    auto r = L::Add(L::Mul(u, L::Div(L::Mul(z, p), q)), u);
    r = L::Add(r, L::And(reduce, c(std::numbers::pi / 4)));
    r = L::Select(L::Greater(ay, ax), L::Sub(c(std::numbers::pi / 2), r), r);
    r = L::Select(L::Less(x, L::Zero()), L::Sub(c(std::numbers::pi), r), r);
    return L::Or(r, L::And(signBit, y));
}

}  // namespace

}  // namespace qf
