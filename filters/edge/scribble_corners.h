// The scribble corners of listed plane entries, written once over a set of vector lanes (near_angle.h):
// canvas_styles.cpp builds them with SSE2 and canvas_styles_avx2.cpp with AVX2. Internal linkage throughout,
// as in near_angle.h; every lane takes the operations one lane alone would, so both builds store the same.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "filters/edge/near_angle.h"
#include "util/pi.h"

namespace qf {

namespace {

// Corner angles turned by the rotation and wrapped into [-pi, pi):
//   e = c + turn, q = e / kTwoPi, n = trunc(q) for q >= 0 else trunc(q - 1), e - n kTwoPi - kPi
// The quotient lies well inside 32 bits (an angle is finite or no number, and a wrapped NaN is a NaN whatever n
// is), so converting to an integer and back truncates it. Every step rises with the angle, n in steps.
template <typename L>
[[gnu::always_inline]] inline typename L::Vector WrapTurned(typename L::Vector e, typename L::Vector n) {
    return L::Sub(L::Sub(e, L::Mul(n, L::Broadcast(kTwoPi))), L::Broadcast(kPi));
}

template <typename L>
[[gnu::always_inline]] inline typename L::Vector TurnAndWrap(typename L::Vector angles, double turn) {
    const auto e = L::Add(angles, L::Broadcast(turn));
    const auto quotient = L::Div(e, L::Broadcast(kTwoPi));
    const auto nonNegative = L::GreaterOrEqual(quotient, L::Zero());
    const auto lowered = L::Select(nonNegative, quotient, L::Sub(quotient, L::Broadcast(1.0)));
    return WrapTurned<L>(e, L::TruncateThroughInt32(lowered));
}

// One byte a lane, 1 where the lane's bit of a mask is set.
constexpr uint32_t SpreadBits(int32_t bits) {
    return uint32_t(bits & 1) | uint32_t(bits & 2) << 7 | uint32_t(bits & 4) << 14 | uint32_t(bits & 8) << 21;
}

// The corner values and sectors of wrapped angles: into the entries q[0..kCount), or where consecutive is set
// into the run of entries from q[0] on. The sector counts the bounds AngleToSector tests that the angle lies
// above, without a branch.
template <typename L>
[[gnu::always_inline]] inline void StoreCorners(typename L::Vector wrapped, const int64_t* q, bool consecutive,
                                                float* corner, int8_t* sector) {
    const uint32_t sectors = SpreadBits(L::Bits(L::Greater(wrapped, L::Broadcast(1.047187089920044)))) +
                             SpreadBits(L::Bits(L::Greater(wrapped, L::Broadcast(-1.047187089920044))));
    if (consecutive) {
        L::StoreFloats(corner + q[0], wrapped);
        std::memcpy(sector + q[0], &sectors, size_t(L::kCount));
        return;
    }
    float c[L::kCount];
    L::StoreFloats(c, wrapped);
    for (int32_t l = 0; l < L::kCount; ++l) {
        corner[q[l]] = c[l];
        sector[q[l]] = int8_t(sectors >> (8 * l) & 0xff);
    }
}

// The library's angles of the gradients of the entries q[l] whose bit of `need` is set, 0 for the others; out
// of the quick angle's loop, which rarely needs it.
template <typename L>
[[gnu::noinline]] typename L::Vector LibraryAngles(const double* H, const double* V, const int64_t* q, int32_t need) {
    double angles[L::kCount];
    for (int32_t l = 0; l < L::kCount; ++l) angles[l] = (need >> l) & 1 ? std::atan2(V[q[l]], H[q[l]]) : 0.0;
    return L::Load(angles);
}

// The gradients (y from V, x from H) of the entries q[0..kCount), loaded whole where the entries follow each other.
template <typename L>
struct GradientLanes {
    typename L::Vector y, x;
    bool consecutive;
};
template <typename L>
[[gnu::always_inline]] inline GradientLanes<L> LoadGradients(const double* H, const double* V, const int64_t* q) {
    bool consecutive = true;
    for (int32_t l = 1; l < L::kCount; ++l) consecutive = consecutive && q[l] == q[0] + l;
    return {consecutive ? L::Load(V + q[0]) : L::Gather(V, q), consecutive ? L::Load(H + q[0]) : L::Gather(H, q),
            consecutive};
}

// The corners of the entries q[0..kCount) from the quick angles of their gradients, near: the quick angle's
// margin ends turned and wrapped by the n of the quick angle's quotient, a product trusted away from whole
// numbers; where both ends give one corner value and one sector, so does the library's angle between them.
// Otherwise the library's angle.
template <typename L>
[[gnu::always_inline]] inline void TurnGradientLanes(const double* H, const double* V, double turn, const int64_t* q,
                                                     typename L::Vector near, float* corner, int8_t* sector) {
    const GradientLanes<L> g = LoadGradients<L>(H, V, q);
    const auto turned = L::Broadcast(turn), margin = L::Broadcast(kNearAngleMargin);
    const auto quotient = L::Mul(L::Add(near, turned), L::Broadcast(1.0 / kTwoPi));
    const auto truncated = L::TruncateThroughInt32(quotient);
    const auto n = L::Sub(truncated, L::And(L::Less(quotient, truncated), L::Broadcast(1.0)));
    const auto fraction = L::Sub(quotient, n);
    const auto clearOfWhole =
        L::And(L::Greater(fraction, L::Broadcast(1e-9)), L::Less(fraction, L::Broadcast(1.0 - 1e-9)));
    const auto low = WrapTurned<L>(L::Add(L::Sub(near, margin), turned), n);
    const auto high = WrapTurned<L>(L::Add(L::Add(near, margin), turned), n);
    const auto third = L::Broadcast(1.047187089920044), minusThird = L::Broadcast(-1.047187089920044);
    const auto sameSector = L::And(L::Xor(L::Greater(low, third), L::NotGreater(high, third)),
                                   L::Xor(L::Greater(low, minusThird), L::NotGreater(high, minusThird)));
    const auto agree =
        L::And(L::And(NearAngleLanes<L>(g.y, g.x), clearOfWhole), L::And(sameSector, L::SameFloat(low, high)));
    const int32_t all = (1 << L::kCount) - 1, agreeing = L::Bits(agree);
    if (agreeing == all) return StoreCorners<L>(low, q, g.consecutive, corner, sector);
    const auto library = TurnAndWrap<L>(LibraryAngles<L>(H, V, q, all & ~agreeing), turn);
    StoreCorners<L>(L::Select(agree, low, library), q, g.consecutive, corner, sector);
}

// The scribble corners of the entries q[0..count), kCount at a time, the last few padded with the last entry: in
// chunks, first every quick angle, then every turn and wrap, so the processor overlaps more entries of each.
template <typename L>
void TurnGradientCornerList(const double* H, const double* V, const int64_t* q, int32_t count, double turn,
                            float* corner, int8_t* sector) {
    constexpr int32_t kChunk = 256;
    double near[kChunk];
    int64_t rest[L::kCount];
    for (int32_t i = 0; i < count; i += kChunk) {
        const int32_t n = count - i < kChunk ? count - i : kChunk;
        const int64_t* list = q + i;
        const int32_t whole = n / L::kCount * L::kCount;
        for (int32_t l = 0; l < L::kCount; ++l) rest[l] = list[whole + l < n ? whole + l : n - 1];
        auto entries = [&](int32_t j) { return j < whole ? list + j : rest; };
        for (int32_t j = 0; j < n; j += L::kCount) {
            const GradientLanes<L> g = LoadGradients<L>(H, V, entries(j));
            L::Store(near + j, NearAtan2<L>(g.y, g.x));
        }
        for (int32_t j = 0; j < n; j += L::kCount)
            TurnGradientLanes<L>(H, V, turn, entries(j), L::Load(near + j), corner, sector);
    }
}

}  // namespace

}  // namespace qf
