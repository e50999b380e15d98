// The pattern's per-pixel arithmetic on four pixels at a time, written once over vector lanes:
// pattern_kernels.cpp builds it with SSE2, which every x86-64 processor has, and pattern_kernels_avx2.cpp with
// AVX2. Everything here has internal linkage and calls no library function, so each file keeps its own copy for
// its own instruction set and no AVX2 code can be reached from the baseline.
//
// The single-precision sine, cosine, arc tangent, power and logarithm the pattern is defined with are each the
// binary32 rounding of the double-precision function of the binary32 argument. Here the double-precision
// function is a polynomial accurate to a few units of the double's last place, so its rounding to binary32
// is the correctly rounded value except when the true value lies within those few units of a halfway point
// between two floats (about once in a hundred million calls). Every lane runs the same multiplications and
// additions in the same order, without fused multiply-adds or any C runtime routine, so both builds and both
// instruction sets give the same bits. Independent polynomials are advanced side by side, a step of each in
// turn, so that the processor overlaps their latencies.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <numbers>

#include "filters/pattern/pattern_palette.h"
#include "filters/pattern/pattern_rows.h"
#include "util/pi.h"

// The functions here pass vectors wider than the baseline's registers only among themselves, all inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qf {

namespace {

namespace lanes {

constexpr int32_t kLanes = 4;  // the lanes are written out where vectors are made of single values
typedef float F __attribute__((vector_size(4 * kLanes)));
typedef int32_t I __attribute__((vector_size(4 * kLanes)));
typedef double D __attribute__((vector_size(8 * kLanes)));
typedef int64_t L __attribute__((vector_size(8 * kLanes)));
typedef uint64_t U __attribute__((vector_size(8 * kLanes)));  // for logical shifts

#define QF_LANES_INLINE [[gnu::always_inline]] inline

QF_LANES_INLINE D Widen(F f) { return __builtin_convertvector(f, D); }
QF_LANES_INLINE F Narrow(D d) { return __builtin_convertvector(d, F); }
QF_LANES_INLINE D Splat(double v) { return D{v, v, v, v}; }
QF_LANES_INLINE F SplatF(float v) { return F{v, v, v, v}; }
QF_LANES_INLINE F SqrtF(F x) { return _mm_sqrt_ps(x); }

constexpr int64_t kSignBit = INT64_MIN;
constexpr int32_t kSignBitF = INT32_MIN;
QF_LANES_INLINE F AbsF(F x) { return (F)((I)x & ~kSignBitF); }

// Comparisons of doubles as wide as the instruction set compares them (two at a time before AVX), which the
// compiler would otherwise take apart into single ones; selections by bits.
#ifdef __AVX__
constexpr int32_t kCompareLanes = 4;
#else
constexpr int32_t kCompareLanes = 2;
#endif
typedef double CompareD __attribute__((vector_size(8 * kCompareLanes)));
typedef int64_t CompareL __attribute__((vector_size(8 * kCompareLanes)));

template <typename Compare>
QF_LANES_INLINE L CompareLanes(D a, D b, Compare compare) {
    L mask;
    for (int32_t k = 0; k < kLanes; k += kCompareLanes) {
        CompareD x, y;
        __builtin_memcpy(&x, reinterpret_cast<const double*>(&a) + k, sizeof x);
        __builtin_memcpy(&y, reinterpret_cast<const double*>(&b) + k, sizeof y);
        const CompareL m = compare(x, y);
        __builtin_memcpy(reinterpret_cast<int64_t*>(&mask) + k, &m, sizeof m);
    }
    return mask;
}
QF_LANES_INLINE L Above(D a, double b) {
    return CompareLanes(a, Splat(b), [](CompareD x, CompareD y) { return x > y; });
}
QF_LANES_INLINE L Below(D a, double b) {
    return CompareLanes(a, Splat(b), [](CompareD x, CompareD y) { return x < y; });
}
QF_LANES_INLINE D Select(L mask, D a, D b) { return (D)(((L)a & mask) | ((L)b & ~mask)); }

// p[k] = (...((c[0] z[k] + c[1]) z[k] + c[2]) ...) z[k] + c[N - 1] for K chains, a step of each in turn.
template <int K, size_t N>
QF_LANES_INLINE void Horner(const D (&z)[K], const double (&c)[N], D (&p)[K]) {
    for (int32_t k = 0; k < K; ++k) p[k] = Splat(c[0]);
#pragma GCC unroll 16
    for (size_t i = 1; i < N; ++i) {
#pragma GCC unroll 16
        for (int32_t k = 0; k < K; ++k) p[k] = p[k] * z[k] + c[i];
    }
}

// The polynomials are Taylor series economised over their interval through Chebyshev polynomials, highest
// degree first. The odd functions f(s) = s + s z Q(z), z = s^2, keep their error a fraction of the value.

// Q of sin r for |r| up to 1.5708: relative error below 5e-16.
constexpr double kSine[] = {-7.408084252102939e-13, 1.6050974424679526e-10, -2.505197298227155e-08,
                            2.755731805646527e-06,  -0.00019841269836473548, 0.008333333333325942,
                            -0.1666666666666665};
// Q of atan s for |s| up to 0.2: relative error below 5e-17.
constexpr double kAtan[] = {-0.059026100307089754, 0.07651342198903215, -0.09089806010331068, 0.11111095785483659,
                            -0.14285714184061127,  0.19999999999746784, -0.3333333333333323};
// Q of 2 atanh s (f = 2 s + s z Q) for |s| up to 0.1716: relative error below 7e-16.
constexpr double kTwiceAtanh[] = {0.16622937306988117, 0.1814011442507178,  0.22222864245647453,
                                  0.28571424118495115, 0.4000000001127637, 0.6666666666666204};
// e^r for |r| up to 0.3466: degree 10, error below 3e-16.
constexpr double kExp[] = {2.763265216957956e-07, 2.7640194893802356e-06, 2.480148544815057e-05,
                           0.00019841170236135905, 0.001388888895234707, 0.008333333385695266,
                           0.041666666666487974,  0.16666666666554325,  0.5000000000000019,
                           1.0000000000000067,    1.0};

// Adding 1.5 x 2^52 rounds a double below 2^51 in magnitude to an integer, which stands in the low bits.
constexpr double kRound = 6755399441055744.0;

// Pi in three parts: the first two of 27 bits, so that their products with any multiplier of up to 26 bits
// are exact.
constexpr double kInvPi = 0.3183098861837907;
constexpr double kPi1 = 3.141592651605606;
constexpr double kPi2 = 1.9841871479187034e-09;
constexpr double kPi3 = 1.1442377452219664e-17;

// x[k] := sin x[k], or cos x[k] for the chains marked: with x = n pi + r the sine is (-1)^n sin r, with
// x = (n + 1/2) pi + r the cosine is -(-1)^n sin r.
template <int K>
QF_LANES_INLINE void SinesAndCosines(D (&x)[K], const bool (&cosine)[K]) {
    D t[K], r[K], r2[K], p[K];
    for (int32_t k = 0; k < K; ++k) {
        t[k] = cosine[k] ? (x[k] * kInvPi - 0.5) + kRound : x[k] * kInvPi + kRound;
        const D n = cosine[k] ? (t[k] - kRound) + 0.5 : t[k] - kRound;
        r[k] = ((x[k] - n * kPi1) - n * kPi2) - n * kPi3;
        r2[k] = r[k] * r[k];
    }
    Horner(r2, kSine, p);
    for (int32_t k = 0; k < K; ++k)
        x[k] = (D)((L)(r[k] + r[k] * (r2[k] * p[k])) ^ (((L)t[k] << 63) ^ (cosine[k] ? kSignBit : 0)));
}

template <int K>
QF_LANES_INLINE void Sines(D (&x)[K]) {
    bool cosine[K] = {};
    SinesAndCosines(x, cosine);
}

constexpr double kHalfPiHi = 1.5707963267948966, kHalfPiLo = 6.123233995736766e-17;
constexpr double kQuarterPiHi = 0.7853981633974483, kQuarterPiLo = 3.061616997868383e-17;
constexpr double kTanEighthPi = 0.41421356237309503;  // and its arc tangent, to twice the double's precision
constexpr double kAtanTanEighthPiHi = 0.39269908169872414, kAtanTanEighthPiLo = 3.060132146563891e-18;
constexpr double kTanSixteenthPi = 0.198912367379658, kTanThreeSixteenthsPi = 0.6681786379192989;

// q[k] := atan q[k]: with w = |q| or, above 1, 1 / |q| (atan |q| = pi / 2 - atan w), about the nearest c of
// 0, tan(pi / 8) and 1, atan w = atan c + atan s with s = (w - c) / (1 + w c) = (1 - c |q|) / (|q| + c): one
// division either way.
template <int K>
QF_LANES_INLINE void Arctangents(D (&q)[K]) {
    L sign[K], inverted[K];
    D baseHi[K], baseLo[K], s[K], s2[K], p[K];
    for (int32_t k = 0; k < K; ++k) {
        sign[k] = (L)q[k] & kSignBit;
        // Beyond 1e300 the arc tangent rounds to pi / 2 (and infinity takes no part in the reduction).
        const D z = Select(Above((D)((L)q[k] ^ sign[k]), 1e300), Splat(1e300), (D)((L)q[k] ^ sign[k]));
        inverted[k] = Above(z, 1.0);
        const L i = inverted[k];
        const L middle = (i & Below(z, 1.0 / kTanSixteenthPi)) | (~i & Above(z, kTanSixteenthPi));
        const L upper = (i & Below(z, 1.0 / kTanThreeSixteenthsPi)) | (~i & Above(z, kTanThreeSixteenthsPi));
        const D centre = Select(upper, Splat(1.0), (D)(middle & (L)Splat(kTanEighthPi)));
        baseHi[k] = Select(upper, Splat(kQuarterPiHi), (D)(middle & (L)Splat(kAtanTanEighthPiHi)));
        baseLo[k] = Select(upper, Splat(kQuarterPiLo), (D)(middle & (L)Splat(kAtanTanEighthPiLo)));
        s[k] = Select(i, 1.0 - centre * z, z - centre) / Select(i, z + centre, z * centre + 1.0);
        s2[k] = s[k] * s[k];
    }
    Horner(s2, kAtan, p);
    for (int32_t k = 0; k < K; ++k) {
        const D a = baseHi[k] + ((s[k] + s[k] * (s2[k] * p[k])) + baseLo[k]);
        q[k] = (D)((L)Select(inverted[k], kHalfPiHi - (a - kHalfPiLo), a) ^ sign[k]);
    }
}

constexpr double kLn2Hi = 0.6931471805592082, kLn2Lo = 7.371002565167799e-13;  // the first of 40 bits
constexpr double kInvLn2 = 1.4426950408889634;
constexpr double kSqrt2 = 1.4142135623730951;

// x[k] := ln x[k] for positive normal doubles: x = 2^e m with m in [sqrt 1/2, sqrt 2), ln m = 2 atanh s,
// s = (m - 1) / (m + 1).
template <int K>
QF_LANES_INLINE void Logarithms(D (&x)[K]) {
    D e[K], s[K], s2[K], p[K];
    for (int32_t k = 0; k < K; ++k) {
        const U bits = (U)x[k];
        e[k] = (D)((bits >> 52) | 0x4330000000000000) - (4503599627370496.0 + 1023.0);
        D m = (D)((bits & 0x000FFFFFFFFFFFFF) | 0x3FF0000000000000);
        const L high = Above(m, kSqrt2);
        m = Select(high, m * 0.5, m);
        e[k] = Select(high, e[k] + 1.0, e[k]);
        s[k] = (m - 1.0) / (m + 1.0);
        s2[k] = s[k] * s[k];
    }
    Horner(s2, kTwiceAtanh, p);
    for (int32_t k = 0; k < K; ++k) {
        const D twice = s[k] + s[k];
        x[k] = e[k] * kLn2Hi + (e[k] * kLn2Lo + (twice + s[k] * (s2[k] * p[k])));
    }
}

// x[k] := e^x[k] for |x| below 700: x = n ln 2 + r.
template <int K>
QF_LANES_INLINE void Exponentials(D (&x)[K]) {
    D t[K], r[K], p[K];
    for (int32_t k = 0; k < K; ++k) {
        t[k] = x[k] * kInvLn2 + kRound;
        const D n = t[k] - kRound;
        r[k] = (x[k] - n * kLn2Hi) - n * kLn2Lo;
    }
    Horner(r, kExp, p);
    for (int32_t k = 0; k < K; ++k) x[k] = p[k] * (D)((((L)t[k] - (L)Splat(kRound)) + 1023) << 52);
}

// v[k] := v[k] |v[k]|^e[k] in single precision, v itself where it is 0.
template <int K>
QF_LANES_INLINE void Sharpen(F* const* v, const float* e) {
    D x[K];
    I zero[K];
    for (int32_t k = 0; k < K; ++k) {
        zero[k] = *v[k] == 0.0f;
        x[k] = Widen(zero[k] ? SplatF(1.0f) : AbsF(*v[k]));
    }
    Logarithms(x);
    for (int32_t k = 0; k < K; ++k) x[k] = x[k] * double(e[k]);
    Exponentials(x);
    for (int32_t k = 0; k < K; ++k) *v[k] = zero[k] ? *v[k] : *v[k] * Narrow(x[k]);
}

// Angles and phases are in units of kPi (util/pi.h); the compass angle of a direction is in the float nearest pi.
constexpr float kPiF = std::numbers::pi_v<float>, kHalfPiF = kPiF / 2;
constexpr float kThreeHalfPiF = float(3 * std::numbers::pi / 2);

// (2n + 1) / (2 size) - 1 for four pixel numbers n.
QF_LANES_INLINE F UnitCentres(I n, float twiceSize) {
    const F unit = __builtin_convertvector(n * 2 + 1, F) / twiceSize;
    return Narrow((Widen(unit) - 0.5) * 2.0);
}

// Four values from count - i of them (0 past the end).
QF_LANES_INLINE F LoadLanes(const float* values, int32_t i, int32_t count) {
    F v{};
    if (i + kLanes <= count) {
        __builtin_memcpy(&v, values + i, sizeof v);
    } else {
        for (int32_t k = 0; i + k < count; ++k) v[k] = values[i + k];
    }
    return v;
}

// A mixer from its four sines: sin(b d) sin(a c) + sin(a d) sin(b c), woven the four added, the third mixer
// woven one product and two sines.
QF_LANES_INLINE F Mixed(D sbdD, D sacD, D sadD, D sbcD, bool weave, bool third) {
    const F sbd = Narrow(sbdD), sac = Narrow(sacD), sad = Narrow(sadD), sbc = Narrow(sbcD);
    if (!weave) return Narrow(Widen(sbd * sac + sad * sbc) * 0.5);
    if (!third) return Narrow(Widen(sbd + sac + sad + sbc) * 0.25);
    return Narrow(Widen(sbd * sac + sad + sbc) * 0.25);
}

// The palette positions of G groups of four points (u, v) of the unit square's [-1, 1] coordinates after
// aspect, the groups side by side.
template <int G>
QF_LANES_INLINE void Positions(const PatternPlan& plan, F (&u)[G], F (&v)[G]) {
    for (int32_t g = 0; g < G; ++g) {
        u[g] = u[g] * plan.zoom;
        v[g] = v[g] * plan.zoom;
    }
    const PatternFold fold = FoldOf(plan.symmetry, plan.weave);
    if (fold.folds) {
        // atan2(u, v) + pi in (0, 2 pi], as the polar conversion forms it in single precision.
        D angles[G];
        for (int32_t g = 0; g < G; ++g) angles[g] = Widen(u[g] / v[g]);
        Arctangents(angles);
        D polar[2 * G];
        F radius[G];
        for (int32_t g = 0; g < G; ++g) {
            F angle = Narrow(angles[g]);
            angle = v[g] < 0.0f ? angle + (u[g] >= 0.0f ? SplatF(kPiF) : SplatF(-kPiF)) : angle;
            angle = angle + kPiF;
            angle = v[g] == 0.0f ? (u[g] > 0.0f ? SplatF(kThreeHalfPiF) : SplatF(kHalfPiF)) : angle;
            radius[g] = SqrtF(u[g] * u[g] + v[g] * v[g]);
            if (fold.doubled) angle = Narrow(Widen(angle) * 2.0);
            polar[2 * g] = polar[2 * g + 1] = Widen(Narrow(Widen(angle) * fold.factor));
        }
        bool cosine[2 * G];
        for (int32_t k = 0; k < 2 * G; ++k) cosine[k] = k % 2 == 0;
        SinesAndCosines(polar, cosine);
        for (int32_t g = 0; g < G; ++g) {
            u[g] = Narrow(polar[2 * g]) * radius[g];
            v[g] = Narrow(polar[2 * g + 1]) * radius[g];
        }
    }
    F a[G], b[G];
    for (int32_t g = 0; g < G; ++g) {
        if (plan.mirror) {
            u[g] = AbsF(u[g]);
            v[g] = AbsF(v[g]);
        }
        a[g] = plan.weave ? Narrow(Widen(u[g]) * kPi * 0.5) : Narrow(Widen(u[g]) * kPi);
        b[g] = plan.weave ? Narrow(Widen(v[g]) * kPi * 0.5) : Narrow(Widen(v[g]) * kPi);
    }
    F m[3][G] = {};
    F* sharpened[3 * G];
    float exponents[3 * G];
    int32_t sharp = 0;
    for (int32_t i = 0; i < 3; ++i) {
        const PatternMixer& mixer = plan.mixers[i];
        if (!mixer.active) continue;
        D sines[4 * G];
        for (int32_t g = 0; g < G; ++g) {
            sines[4 * g] = Widen(b[g] * mixer.d);
            sines[4 * g + 1] = Widen(a[g] * mixer.c);
            sines[4 * g + 2] = Widen(a[g] * mixer.d);
            sines[4 * g + 3] = Widen(b[g] * mixer.c);
        }
        Sines(sines);
        for (int32_t g = 0; g < G; ++g) {
            m[i][g] = Mixed(sines[4 * g], sines[4 * g + 1], sines[4 * g + 2], sines[4 * g + 3], plan.weave, i == 2);
            if (mixer.exponent != 0.0f) {
                sharpened[sharp] = &m[i][g];
                exponents[sharp++] = mixer.exponent;
            }
        }
    }
    if (sharp == G) Sharpen<G>(sharpened, exponents);
    if (sharp == 2 * G) Sharpen<2 * G>(sharpened, exponents);
    if (sharp == 3 * G) Sharpen<3 * G>(sharpened, exponents);
    F* whole[G];
    float exponent[G];
    for (int32_t g = 0; g < G; ++g) {
        u[g] = Narrow(Widen(m[1][g] * plan.mixers[1].weight + m[0][g] * plan.mixers[0].weight +
                            m[2][g] * plan.mixers[2].weight) / 3.0);
        whole[g] = &u[g];
        exponent[g] = plan.exponent;
    }
    if (plan.exponent != 0.0f) Sharpen<G>(whole, exponent);
    for (int32_t g = 0; g < G; ++g) {
        const F p = Narrow((Widen(u[g]) + 1.0) * 0.5);
        // A position that is not a number, or beyond any float, is 0.
        u[g] = AbsF(p) <= 3.4028235e38f ? p : SplatF(0.0f);
    }
}

// Groups of four pixels a row step renders side by side.
constexpr int32_t kGroups = 4;

// The positions of columns x0 .. x0 + count - 1 of render row y.
inline void RowPositions(const PatternPlan& plan, int32_t y, int32_t x0, int32_t count, float* positions) {
    const float twiceWidth = float(plan.fullWidth) + float(plan.fullWidth);
    const float twiceHeight = float(plan.fullHeight) + float(plan.fullHeight);
    const int32_t n = plan.factor * y + plan.offsetY;
    float row = UnitCentres(I{n, n, n, n}, twiceHeight)[0];
    if (plan.aspect) row = row * plan.aspectScale;
    for (int32_t i = 0; i < count; i += kGroups * kLanes) {
        F u[kGroups], v[kGroups];
        for (int32_t g = 0; g < kGroups; ++g) {
            const I columns = I{0, 1, 2, 3} + (x0 + i + g * kLanes);
            u[g] = UnitCentres(columns * plan.factor + plan.offsetX, twiceWidth);
            v[g] = SplatF(row);
        }
        Positions(plan, u, v);
        for (int32_t k = 0; k < kGroups * kLanes && i + k < count; ++k) positions[i + k] = u[k / kLanes][k % kLanes];
    }
}

constexpr double kHalfSqrt2 = 0.707106781186548;
constexpr double kLn2 = 0.693147180559945;

// The palette strip level each position is sampled from: log2 of the larger change to its left neighbour
// (previous[i], the empty mark before a row's first pixel) or to the slot of the position row, times
// sqrt 1/2, 0 below 1, at most the strip's last level.
inline void SmoothingLevels(const float* positions, const float* previous, const float* slots, int32_t count,
                            float lastLevel, float* levels) {
    for (int32_t i = 0; i < count; i += kGroups * kLanes) {
        D logarithms[kGroups];
        F steep[kGroups];
        for (int32_t g = 0; g < kGroups; ++g) {
            const int32_t at = i + g * kLanes;
            const F p = LoadLanes(positions, at, count), left = LoadLanes(previous, at, count);
            const F slot = LoadLanes(slots, at, count);
            const F dl = left == left ? AbsF(p - left) * 255.0f : SplatF(0.0f);
            const F du = slot == slot ? AbsF(p - slot) * 255.0f : SplatF(0.0f);
            const F d = dl > du ? dl : du;
            const F gain = Narrow(Widen(d) * kHalfSqrt2);
            steep[g] = (F)(gain > 1.0f);
            logarithms[g] = Widen((I)steep[g] ? gain : SplatF(2.0f));
        }
        Logarithms(logarithms);
        for (int32_t g = 0; g < kGroups; ++g) {
            F level = Narrow(Widen(Narrow(logarithms[g])) / kLn2);
            level = (I)steep[g] ? level : SplatF(0.0f);
            level = level > lastLevel ? SplatF(lastLevel) : level;
            for (int32_t k = 0; k < kLanes && i + g * kLanes + k < count; ++k) levels[i + g * kLanes + k] = level[k];
        }
    }
}

// The samples of the strip's levels, four at a time: the texels are read one by one, the arithmetic is the
// image store's bilinear sampler's (SampleMipBilinear of a level one texel high) on four lanes. Vectors are
// made of the values read, not stored lane by lane and read back whole, which the processor would stall on.
QF_LANES_INLINE void SampleLevels(const PaletteStripLevels& s, I l, F u, F (&rgb)[3]) {
    const F scale = {s.scale[l[0]], s.scale[l[1]], s.scale[l[2]], s.scale[l[3]]};
    const I first = {s.first[l[0]], s.first[l[1]], s.first[l[2]], s.first[l[3]]};
    const I last = I{s.width[l[0]], s.width[l[1]], s.width[l[2]], s.width[l[3]]} - 1;
    // The floor of the position and the fraction above it.
    const F x = scale * u - 0.5f;
    const I x0 = x >= 0.0f ? __builtin_convertvector(x, I) : __builtin_convertvector(x - 1.0f, I);
    const F fx = x - __builtin_convertvector(x0, F);
    const I left = first + (x0 < 0 ? I{} : (x0 > last ? last : x0));
    const I right = first + (x0 + 1 < 0 ? I{} : (x0 + 1 > last ? last : x0 + 1));
    const uint8_t(*t)[3] = s.texels;
    for (int32_t c = 0; c < 3; ++c) {
        const I p00 = {t[left[0]][c], t[left[1]][c], t[left[2]][c], t[left[3]][c]};
        const I p10 = {t[right[0]][c], t[right[1]][c], t[right[2]][c], t[right[3]][c]};
        rgb[c] = __builtin_convertvector(
            __builtin_convertvector(__builtin_convertvector(p10 - p00, F) * fx + __builtin_convertvector(p00, F), I), F);
    }
}

inline void SampleStrip(const PaletteStripLevels& s, const float* u, const float* levels, int32_t count,
                        uint8_t* rgb) {
    for (int32_t i = 0; i < count; i += kLanes) {
        const F position = LoadLanes(u, i, count), level = LoadLanes(levels, i, count);
        const I whole = __builtin_convertvector(level, I);
        const F t = level - __builtin_convertvector(whole, F);
        I l = whole > s.lastLevel - 1 ? I{} + (s.lastLevel - 1) : whole;
        l = l < 0 ? I{} : l;
        const I single = (t == 0.0f) | (l + 1 > s.lastLevel);
        F a[3];
        SampleLevels(s, l, position, a);
        I v[3];
        for (int32_t c = 0; c < 3; ++c) v[c] = __builtin_convertvector(a[c], I);
        // Most pixels lie where the palette changes slowly, on level 0 alone.
        if ((single[0] & single[1] & single[2] & single[3]) == 0) {
            F n[3];
            SampleLevels(s, single ? l : l + 1, position, n);
            for (int32_t c = 0; c < 3; ++c) v[c] = single ? v[c] : __builtin_convertvector((n[c] - a[c]) * t + a[c], I);
        }
        for (int32_t k = 0; k < kLanes && i + k < count; ++k)
            for (int32_t c = 0; c < 3; ++c) rgb[3 * (i + k) + c] = uint8_t(v[c][k]);
    }
}

#undef QF_LANES_INLINE

}  // namespace lanes

}  // namespace

}  // namespace qf

#pragma GCC diagnostic pop
