// The style steps of the edge kernels against their stated pixel values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "filters/edge/edge_kernels.h"
#include "filters/edge/near_angle.h"
#include "filters/edge/near_log.h"
#include "tests/edge/instruction_sets.h"

namespace qf {
namespace {

// Checks stated points of three mappings. EdgeSigma is tenths of the tweaker, with 0 and 1 both
// giving 0.2. EdgeRotation adds 180 and wraps into 0..359, so 359 + 180 = 539 becomes 179.
TEST(EdgeWorkingValues, GainSigmaAndRotation) {
    const struct { int tweaker, gain; } gains[] = {{0, 0}, {10, 10}, {50, 75}, {80, 144}, {100, 200}};
    for (auto c : gains) EXPECT_EQ(EdgeGain(c.tweaker), c.gain) << c.tweaker;
    EXPECT_DOUBLE_EQ(EdgeSigma(0), 0.2);
    EXPECT_DOUBLE_EQ(EdgeSigma(1), 0.2);
    EXPECT_DOUBLE_EQ(EdgeSigma(20), 2.0);
    EXPECT_DOUBLE_EQ(EdgeSigma(5), 0.5);
    EXPECT_DOUBLE_EQ(EdgeSigma(100), 10.0);
    EXPECT_EQ(EdgeRotation(45), 225);
    EXPECT_EQ(EdgeRotation(180), 0);
    EXPECT_EQ(EdgeRotation(359), 179);
}

// The third argument scales the gradient magnitude before it is held at the maximum: 3 × 144 = 432
// clamps to 255, while 3 × 36 = 108 stays.
TEST(BlurryStep, ScaleAndClamp) {
    EXPECT_EQ(BlurryValue(3.0, 0.0, 144.0, 255), 255);       // 432 clamped
    EXPECT_EQ(BlurryValue(3.0, 0.0, 144.0 / 4, 255), 108);   // sampling factor 4
    EXPECT_EQ(BlurryValue(0.0, 0.0, 144.0, 255), 0);
    EXPECT_EQ(BlurryValue(1e300, 1e300, 200.0, 32768), 32768);  // no overflow on the way to the clamp
}

TEST(HaloStep, StatedValues) {
    // MakeHaloFactors(144, 20) gives h = 3.6f and s ≈ 23.0769. Halving the second argument to 10
    // halves s to about 11.538.
    const HaloFactors f = MakeHaloFactors(144, 20);
    EXPECT_EQ(f.h, 3.6f);
    EXPECT_NEAR(f.s, 23.0769, 1e-4);
    EXPECT_NEAR(MakeHaloFactors(144, 10).s, 11.538, 1e-3);
    EXPECT_EQ(HaloValue(0, 0, 50.0f, f, 255), 179);  // 3.5999999 x 50, not 180
    // 100 × 3.6 = 360, clamped to 255.
    EXPECT_EQ(HaloValue(0, 0, 100.0f, f, 255), 255);
    EXPECT_EQ(HaloValue(0, 0, 0.0f, f, 255), 0);
    // Gain 0 gives 0 even with a gradient of magnitude 5.
    EXPECT_EQ(HaloValue(3.0, 4.0, 0.0f, MakeHaloFactors(0, 20), 255), 0);  // tweaker 0
    // m s = L exactly gives 0, either side rises again.
    const HaloFactors unit{1.0f, 1.0f};
    // With both factors 1, the result is the distance between the magnitude of (30, 40), which is
    // 50, and the luminance: 0 at 50, and 10 at 40 or at 60.
    EXPECT_EQ(HaloValue(30.0, 40.0, 50.0f, unit, 255), 0);
    EXPECT_EQ(HaloValue(30.0, 40.0, 40.0f, unit, 255), 10);
    EXPECT_EQ(HaloValue(30.0, 40.0, 60.0f, unit, 255), 10);
    // With the flag set, HaloLuminance weighs the three channels, pure red giving 76.245. Without
    // it, the first channel passes through.
    EXPECT_EQ(HaloLuminance(255, 0, 0, true), float(76.245));
    EXPECT_EQ(HaloLuminance(77, 200, 200, false), 77.0f);
}

// A window from a 3 x 3 grid of (dx, dy) pairs, row by row.
MagnitudeWindow Window(const double dx[9], const double dy[9]) {
    double magnitude[9];
    for (int q = 0; q < 9; ++q) magnitude[q] = EntryMagnitude(dx, dy, q, 1.0);
    return GatherWindow(magnitude, dx, dy, 4, 3);
}

TEST(ThinHardStep, SuppressionAlongTheGradient) {
    // Zero gradient: case D with t = q = 0, always suppressed.
    const double zero[9] = {};
    EXPECT_EQ(TestCrest(Window(zero, zero)).which, 3);
    EXPECT_EQ(ThinHardValue(Window(zero, zero), 144, 255), 0);
    // Vertical edge (dy = 0), a ridge two pixels wide: the left pixel survives, the right one does not.
    const double ridgeLeft[9] = {0, 1, 1, 0, 1, 1, 0, 1, 1};
    const double ridgeRight[9] = {1, 1, 0, 1, 1, 0, 1, 1, 0};
    // In ridgeLeft the centre has a zero to its left and an equal 1 to its right, and it survives
    // at gain 144. In ridgeRight the zero is on the right and the centre is suppressed.
    EXPECT_EQ(ThinHardValue(Window(ridgeLeft, zero), 144, 255), 144);
    EXPECT_EQ(ThinHardValue(Window(ridgeRight, zero), 144, 255), 0);
    // Horizontal edge (dx = 0): case C, the lower of two equal rows survives.
    const double upperRow[9] = {0, 0, 0, 2, 2, 2, 2, 2, 2};
    const double lowerRow[9] = {2, 2, 2, 2, 2, 2, 0, 0, 0};
    EXPECT_EQ(TestCrest(Window(zero, upperRow)).which, 2);
    EXPECT_EQ(ThinHardValue(Window(zero, upperRow), 144, 255), 0);
    // The lower-row centre survives at 2 × 144 = 288, clamped to 255.
    EXPECT_EQ(ThinHardValue(Window(zero, lowerRow), 144, 255), 255);  // 288 clamped
    // Tweaker 0: nothing.
    EXPECT_EQ(ThinHardValue(Window(ridgeLeft, zero), 0, 255), 0);
}

// The positional order matches PatternEntries: both plane flags, then the centre, right and lower
// entries of H, then those of V. The span test below fills them the same way.
PatternEntries Entries(double H0, double Hr, double Hd, double V0, double Vr, double Vd, bool h = true, bool v = true) {
    return {h, v, H0, Hr, Hd, V0, Vr, Vd};
}

TEST(PatternStep, StatedVariantValues) {
    // Names index the seven variants in the order of expected[].
    const char* names[] = {"tangled", "splotchy", "racetrack", "zero", "antitangled", "checker", "thorny"};
    const struct {
        PatternEntries e;
        int factor;
        int expected[7];
    } cases[] = {
        {Entries(0.5, 0.3, 0.5, 0.2, 0, 0.45), 1, {218, 105, 218, 32, 186, 186, 38}},
        {Entries(0.5, 0.3, 0.5, 0.2, 0, 0.45), 2, {126, 52, 126, 22, 104, 104, 19}},
        {Entries(0, 0.1, 0, 0, 0, 0, true, false), 1, {104, 42, 104, 104, 0, 0, 0}},
        // A bowl, a = b = 0.3, c = 0, with H0 = V0 = 0.3.
        {Entries(0.3, 0.0, 0.3, 0.3, 0, 0.0), 1, {0, 255, 246, 246, 246, 0, 30}},
        {Entries(1, 1, 1, 2, 2, 2), 1, {0, 0, 0, 0, 0, 0, 0}},
    };
    // Each case runs through every variant with gain 144, k 1 and maximum 255; factor is the only
    // other argument that varies.
    for (const auto& c : cases)
        for (int variant = 0; variant < 7; ++variant)
            EXPECT_EQ(PatternValue(c.e, MakePatternFactors(variant, 144, c.factor, 1, 255)), c.expected[variant])
                << names[variant] << " factor " << c.factor << " H0 " << c.e.H0;
}

// The 16-bit entries are the 8-bit ones times 128 (0.5 becomes 64, 0.45 becomes 57.6). Each 16-bit
// result must lie in [128 v8, 128 (v8 + 1)).
TEST(PatternStep, SixteenBitIsAbout128TimesEightBit) {
    const PatternEntries e8 = Entries(0.5, 0.3, 0.5, 0.2, 0, 0.45);
    const PatternEntries e16 = Entries(64, 38.4, 64, 25.6, 0, 57.6);
    for (int variant = 0; variant < 7; ++variant) {
        const int v8 = PatternValue(e8, MakePatternFactors(variant, 144, 1, 1, 255));
        const int v16 = PatternValue(e16, MakePatternFactors(variant, 144, 1, 128, 32768));
        EXPECT_GE(v16, v8 * 128) << variant;
        EXPECT_LT(v16, (v8 + 1) * 128) << variant;
    }
}

// PatternValues over a span must give, pixel by pixel, what PatternValue gives for the same
// entries, on every instruction set.
TEST(PatternStep, SpansGiveTheValuesOfEachPixel) {
    // Planes of a 9-entry row with every kind of value: small and large, signed zeros, infinities and NaNs.
    constexpr int64_t kRow = 71;
    constexpr int32_t kCount = kRow - 2;  // not a whole number of vectors
    std::vector<double> H(3 * kRow), V(3 * kRow);
    uint32_t seed = 5;
    const double specials[] = {0.0, -0.0, 1e-300, -7e5, 3e38, std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), std::nan("")};
    for (std::vector<double>* plane : {&H, &V})
        for (double& d : *plane) {
            seed = seed * 1664525u + 1013904223u;
            // When the top four state bits are zero, the entry is drawn from the special values.
            // Otherwise it is a uniform value spread over a width of 3 or 400.
            d = (seed >> 28) == 0 ? specials[(seed >> 8) % std::size(specials)]
                                  : (double(seed >> 8) / 16777216.0 - 0.5) * ((seed & 1) ? 3.0 : 400.0);
        }
    for (int variant = 0; variant < 7; ++variant)
        for (auto [h, v] : {std::pair{true, true}, {true, false}, {false, true}, {false, false}})
            for (auto [k, maximum, factor] : {std::tuple{1, 255, 1}, {128, 32768, 3}}) {
                SCOPED_TRACE(testing::Message() << "variant " << variant << " planes " << h << v << " k " << k);
                const PatternFactors f = MakePatternFactors(variant, 144, factor, k, maximum);
                const double* hp = h ? H.data() : nullptr;
                const double* vp = v ? V.data() : nullptr;
                for (const EdgeSpanSteps* steps : InstructionSets()) {
                    int32_t values[kCount];
                    // The span starts at entry kRow + 1, the second entry of the middle row, with
                    // row stride kRow, so every pixel's right and lower neighbours exist.
                    PatternValues(*steps, f, hp, vp, kRow + 1, kRow, kCount, values);
                    for (int32_t i = 0; i < kCount; ++i) {
                        const int64_t p = kRow + 1 + i;
                        // The scalar expectation reads the same three entries per plane as the
                        // span: centre p, right p + 1 and below p + kRow. A missing plane
                        // contributes zeros with its flag cleared.
                        const PatternEntries e{h, v, h ? H[p] : 0, h ? H[p + 1] : 0, h ? H[p + kRow] : 0,
                                               v ? V[p] : 0, v ? V[p + 1] : 0, v ? V[p + kRow] : 0};
                        ASSERT_EQ(values[i], PatternValue(e, f)) << SetName(steps) << " pixel " << i;
                    }
                }
            }
}

// Each span step is checked against its scalar per-pixel function on every instruction set, for
// three plane pairings and both bit depths.
TEST(SpanSteps, EveryPixelTakesItsOneStepValueOnEachInstructionSet) {
    // Three rows of planes with every kind of value, a magnitude plane made from them, and the span on the
    // middle row from its second entry, as a tile's rows start, its length no whole number of vectors.
    constexpr int64_t kRow = 83;
    constexpr int32_t kCount = kRow - 2;
    std::vector<double> H(3 * kRow), V(3 * kRow), magnitude(3 * kRow), luminance(kCount);
    uint32_t seed = 23;
    const double specials[] = {0.0, -0.0, 1e-300, -7e5, 3e38, std::numeric_limits<double>::infinity(), std::nan("")};
    for (std::vector<double>* plane : {&H, &V})
        for (double& d : *plane) {
            seed = seed * 1664525u + 1013904223u;
            d = (seed >> 28) == 0 ? specials[(seed >> 8) % std::size(specials)]
                                  : (double(seed >> 8) / 16777216.0 - 0.5) * ((seed & 1) ? 3.0 : 400.0);
        }
    for (double& l : luminance) {
        seed = seed * 1664525u + 1013904223u;
        // Luminance comes from random 8-bit red, green and blue with the weighting flag set.
        l = double(HaloLuminance(int32_t(seed >> 24), int32_t((seed >> 16) & 255), int32_t((seed >> 8) & 255), true));
    }
    for (const EdgeSpanSteps* steps : InstructionSets())
        for (auto [h, v] : {std::pair{true, true}, {true, false}, {false, true}})
            for (auto [k, maximum] : {std::pair{1, 255}, {128, 32768}}) {
                SCOPED_TRACE(testing::Message() << SetName(steps) << " planes " << h << v << " k " << k);
                // Span pointers start at the middle row's second entry, and the step functions
                // index relative to them.
                const double* hp = h ? H.data() + kRow + 1 : nullptr;
                const double* vp = v ? V.data() + kRow + 1 : nullptr;
                for (size_t q = 0; q < magnitude.size(); ++q)
                    magnitude[q] = EntryMagnitude(h ? H.data() : nullptr, v ? V.data() : nullptr, int64_t(q), 1.0);
                const double* m = magnitude.data() + kRow + 1;
                int32_t got[kCount];
                // Each step returns how many leading pixels it computed, and only those are
                // compared.
                const int32_t blurry = steps->blurry(hp, vp, kCount, 144.0 / 3.0, maximum, got);
                for (int32_t i = 0; i < blurry; ++i)
                    ASSERT_EQ(got[i], BlurryValue(h ? hp[i] : 0.0, v ? vp[i] : 0.0, 48.0, maximum)) << "blurry " << i;
                const HaloFactors halo = MakeHaloFactors(144, 20);
                const int32_t halos = steps->halo(hp, vp, luminance.data(), kCount, halo, maximum, got);
                for (int32_t i = 0; i < halos; ++i)
                    ASSERT_EQ(got[i], HaloValue(h ? hp[i] : 0.0, v ? vp[i] : 0.0, float(luminance[i]), halo, maximum))
                        << "halo " << i;
                // thinHard takes the magnitude plane and the row stride so it can gather each
                // pixel's 3 × 3 window, matched against GatherWindow at the same offset.
                const int32_t thin = steps->thinHard(m, hp, vp, kRow, kCount, 144, maximum, got);
                for (int32_t i = 0; i < thin; ++i)
                    ASSERT_EQ(got[i], ThinHardValue(GatherWindow(m, hp, vp, i, kRow), 144, maximum))
                        << "thin/hard " << i;
                ThinSoftDots dots, expected;
                // value is compared with ==. The other fields are compared as raw 32-bit patterns,
                // so signed zeros and NaNs must match too.
                const int32_t soft = steps->thinSoftDots(m, hp, vp, kRow, kCount, 144.0, double(k), &dots);
                for (int32_t i = 0; i < soft; ++i) {
                    ThinSoftDot(m, hp, vp, i, kRow, 144.0, double(k), &expected);
                    ASSERT_EQ(dots.value[i], expected.value[i]) << "thin/soft " << i;
                    for (auto field : {&ThinSoftDots::d1, &ThinSoftDots::d2, &ThinSoftDots::gx, &ThinSoftDots::gy,
                                       &ThinSoftDots::flip})
                        ASSERT_EQ(std::bit_cast<uint32_t>((dots.*field)[i]),
                                  std::bit_cast<uint32_t>((expected.*field)[i]))
                            << "thin/soft " << i;
                }
                // Gains 100 and 0 give whole factors (shaped + 20, and 255).
                int32_t factors = 0;
                for (const int32_t gain : {144, 100, 0}) {
                    // factors keeps the count from the last gain, 0, for the total below.
                    factors = steps->scribbleFactors(hp, vp, kCount, 0.75, gain, got);
                    for (int32_t i = 0; i < factors; ++i) {
                        const double x = h ? hp[i] : 0.0, y = v ? vp[i] : 0.0;
                        ASSERT_EQ(got[i], ScribbleFactor(std::sqrt(x * x + y * y), 0.75, gain)) << "scribble " << i;
                    }
                }
                // The chrome step reads both planes, so it runs only when both are present.
                if (!h || !v) continue;
                for (const bool removeNoise : {false, true}) {
                    // Runs with and without noise removal; the index is scaled by k, as in
                    // ChromeIndex.
                    const int32_t chrome = steps->chrome(hp, vp, kRow, kCount, removeNoise, k, got);
                    for (int32_t i = 0; i < chrome; ++i)
                        ASSERT_EQ(got[i], ChromeIndex(ChromeAngle(hp, vp, i, kRow, double(k), removeNoise), k))
                            << "chrome " << removeNoise << " " << i;
                }
                // The five counted steps together must cover at least 5 × (81 − 7) = 370 pixels,
                // so a step that computes almost nothing cannot pass by leaving nothing to
                // compare.
                EXPECT_GE(blurry + halos + thin + soft + factors, 5 * (kCount - 7));
            }
}

TEST(ChromeProfile, StatedEntries) {
    uint8_t p[kChromeProfileSize];
    BuildChromeProfile(0, 0, 0, p);  // Phong, gain 0
    for (int i = 0; i < 361; ++i) ASSERT_EQ(p[i], 255);
    BuildChromeProfile(1, 0, 0, p);  // sine, gain 0
    for (int i = 0; i < 361; ++i) ASSERT_EQ(p[i], 127);
    BuildChromeProfile(5, 0, 100, p);  // raw, gain 100, rotation 0
    // Style 5 at gain 100 is a ramp from 0 at index 0 to 255 at index 360, within 1 of i / 360 ×
    // 255.
    for (int i = 0; i < 361; ++i) ASSERT_NEAR(p[i], i / 360.0 * 255, 1.0) << i;
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[360], 255);
    BuildChromeProfile(5, 0, 200, p);
    EXPECT_EQ(p[360], 254);  // v = 2 wraps
    // Rotation 180 (angle 0): the value for i = 0 lands at 180, the one for i = 181 at 0.
    uint8_t plain[kChromeProfileSize];
    BuildChromeProfile(5, 0, 100, plain);
    // Rotation shifts the profile along the index. With 180, plain[0] appears at 180 and
    // plain[181] at 0, which is (181 + 180) modulo 361.
    BuildChromeProfile(5, 180, 100, p);
    EXPECT_EQ(p[180], plain[0]);
    EXPECT_EQ(p[0], plain[181]);
    // Out-of-range style and rotation are held at the nearest valid ones.
    uint8_t held[kChromeProfileSize];
    // Style -1 and rotation -500 give the same bytes as style 0 at rotation 0.
    BuildChromeProfile(-1, -500, 100, p);
    BuildChromeProfile(0, 0, 100, held);
    EXPECT_EQ(0, std::memcmp(p, held, sizeof p));
    // Style 99 and rotation 9999 match style 5 at rotation 359, where plain[0] lands at index 359.
    BuildChromeProfile(99, 9999, 100, p);
    BuildChromeProfile(5, 359, 100, held);
    EXPECT_EQ(0, std::memcmp(p, held, sizeof p));
    EXPECT_EQ(p[359], plain[0]);
}

TEST(ChromeProfile, DirectionIndex) {
    // The index is the angle in degrees plus 180, times the scale. Angle 0 gives 180 (or 180 × 128
    // = 23040), π/4 gives 225, π gives 360 and −π gives 0.
    EXPECT_EQ(ChromeIndex(std::atan2(0.0, 1.0), 1), 180);
    EXPECT_EQ(ChromeIndex(std::atan2(0.0, 1.0), 128), 23040);
    EXPECT_EQ(ChromeIndex(std::atan(1.0), 1), 225);  // one derivative of 1: 45 degrees
    EXPECT_EQ(ChromeIndex(3.14159265358979, 1), 360);
    EXPECT_EQ(ChromeIndex(-3.14159265358979, 128), 0);
    const double dx[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1}, dy[9] = {};
    // With every dx 1 and dy 0, and noise removal on, ChromeAngle returns exactly 0.
    EXPECT_EQ(ChromeAngle(dx, dy, 4, 3, 1.0, true), 0.0);
    // With the vertical plane null and noise removal off, the angle is atan(1), that is π/4.
    EXPECT_EQ(ChromeAngle(dx, nullptr, 4, 3, 1.0, false), std::atan(1.0));
}

// NearAtan2 must stay within its margin of std::atan2 wherever NearAngleLanes serves, and the mask
// must be clear on the unserved inputs.
TEST(NearAngle, WithinItsMarginOfTheLibraryAndOnlyWhereItServes) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    // Axes, diagonals, both sides of the 0.66 reduction, every quadrant, signed zeros beside a non-zero
    // partner, the smallest and the largest sizes served.
    std::vector<std::pair<double, double>> yx = {
        {0.0, 1.0},   {-0.0, 1.0},  {0.0, -1.0},   {-0.0, -1.0}, {1.0, 0.0},     {-1.0, -0.0},   {1.0, 1.0},
        {-1.0, -1.0}, {0.66, 1.0},  {0.6600001, 1.0}, {-1.0, 0.659999}, {3.0, -4.0}, {1e-300, 1.0}, {1.0, 1e-300},
        {9e299, -9e299}, {-2e-290, 5e-324}};
    uint32_t seed = 11;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Angles across about ±3.15 radians, with radii from 2^-30 to 2^30.
        const double a = (double(seed >> 8) / 16777216.0 - 0.5) * 6.3;
        const double r = std::ldexp(1.0, int32_t(seed % 61) - 30);
        yx.push_back({r * std::sin(a), r * std::cos(a)});
    }
    for (auto [y, x] : yx) {
        alignas(16) double angle[2], served[2];
        _mm_store_pd(angle, NearAtan2<Sse2Lanes>(_mm_set1_pd(y), _mm_set1_pd(x)));
        // NearAngleLanes marks the lanes whose inputs it serves, and it must be non-zero for every
        // listed pair.
        _mm_store_pd(served, NearAngleLanes<Sse2Lanes>(_mm_set1_pd(y), _mm_set1_pd(x)));
        EXPECT_NE(served[0], 0.0) << y << " " << x;
        // The angle must be within a sixty-fourth of kNearAngleMargin of std::atan2 and carry the
        // same sign, so signed zeros and the two sides of ±π agree.
        EXPECT_LE(std::fabs(angle[0] - std::atan2(y, x)), kNearAngleMargin / 64) << y << " " << x;
        EXPECT_EQ(std::signbit(angle[0]), std::signbit(std::atan2(y, x))) << y << " " << x;
    }
    // Zeros, NaN, infinities, a y of 2e300 and pairs of tiny values must leave the lane mask at 0,
    // while (9e299, -9e299) above is served.
    const std::pair<double, double> unserved[] = {{0.0, 0.0},  {-0.0, -0.0}, {nan, 1.0},      {1.0, nan},
                                                  {inf, 1.0},  {1.0, -inf},  {2e300, 1.0},    {5e-324, -5e-324},
                                                  {1e-300, -1e-300}};
    for (auto [y, x] : unserved) {
        alignas(16) double served[2];
        _mm_store_pd(served, NearAngleLanes<Sse2Lanes>(_mm_set1_pd(y), _mm_set1_pd(x)));
        EXPECT_EQ(served[0], 0.0) << y << " " << x;
    }
}

TEST(NearLog, WithinItsMarginOfTheLibraryAndOnlyWhereItServes) {
    // Powers of two and their neighbours (both sides of the mantissa's square-root split), the splotchy
    // variant's range from 9 up, and the largest floats served.
    std::vector<float> xs = {1.0f,       2.0f,       9.0f,    1.4142135f,     1.4142137f,
                             2.8284271f, 2.8284273f, 1024.0f, 3.0e38f * 0.99f};
    uint32_t seed = 17;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Mantissas from 1 to 2, times powers of two from 2^0 to 2^119.
        xs.push_back(std::ldexp(1.0f + float(seed >> 9) / 8388608.0f, int32_t(seed % 120)));
    }
    for (float x : xs) {
        __m128d low, high;
        NearLog<Sse2Floats>(_mm_set1_ps(x), &low, &high);
        double near[2];
        _mm_storeu_pd(near, low);
        // NearLog's low half must lie within a sixty-fourth of kNearLogMargin of the library log.
        // NearLogLanes must mark the lane served, and FloatLog must equal the library log rounded
        // to float exactly.
        EXPECT_LE(std::fabs(near[0] - std::log(double(x))), kNearLogMargin / 64) << x;
        EXPECT_NE(_mm_movemask_ps(NearLogLanes<Sse2Floats>(_mm_set1_ps(x))), 0) << x;
        float logs[4];
        _mm_storeu_ps(logs, FloatLog<Sse2Floats>(_mm_set1_ps(x)));
        EXPECT_EQ(logs[0], float(std::log(double(x)))) << x;
    }
    const float inf = std::numeric_limits<float>::infinity();
    // 0.5, zero, negative, infinite and NaN inputs are not served. FloatLog must still match the
    // library on them, with any NaN accepted for a NaN result.
    for (float x : {0.5f, 0.0f, -9.0f, inf, -inf, std::nanf("")}) {
        EXPECT_EQ(_mm_movemask_ps(NearLogLanes<Sse2Floats>(_mm_set1_ps(x))), 0) << x;
        float logs[4];
        _mm_storeu_ps(logs, FloatLog<Sse2Floats>(_mm_set1_ps(x)));
        const float expected = float(std::log(double(x)));
        EXPECT_TRUE(logs[0] == expected || (std::isnan(logs[0]) && std::isnan(expected))) << x;
    }
}

TEST(ChromeProfile, IndicesOfSpansAreTheLibraryAnglesIndices) {
    // Gradients at and beside the angles where the index steps, every kind of special value, and plain ones.
    constexpr double kPi = 3.141592653;
    const double inf = std::numeric_limits<double>::infinity();
    const double specials[] = {0.0, -0.0, 1e-300, -7e5, 3e38, 1e300, inf, -inf, std::nan("")};
    for (const int32_t s : {1, 128}) {
        std::vector<double> X, Y;
        uint32_t seed = 3;
        // With s 1 the loop walks every index from 0 to 360; with s 128 it takes every 37th of 0
        // to 46080.
        for (int32_t step = 0; step <= 360 * s; step += s == 1 ? 1 : 37) {
            // a is the angle whose index is exactly step: (step − 180 s) / (180 s) × π. Step 0
            // gives −π and step 180 s gives 0.
            const double a = (double(step) - double(s) * 180.0) / (180.0 * double(s)) * kPi;
            // Nudges of ±2e-16 put gradients just either side of each index boundary, where
            // rounding decides the step.
            for (const double nudge : {-2e-16, 0.0, 2e-16}) {
                X.push_back(std::cos(a + nudge) * 5.0);
                Y.push_back(std::sin(a + nudge) * 5.0);
            }
            seed = seed * 1664525u + 1013904223u;
            // A random x, sometimes a special one, is paired with a special y, so infinities, NaN
            // and zeros meet ordinary partners.
            X.push_back((seed >> 26) == 0 ? specials[(seed >> 8) % std::size(specials)] : double(seed >> 8) - 8e6);
            Y.push_back(specials[(seed >> 12) % std::size(specials)]);
        }
        X.push_back(1.0);  // an odd count
        Y.push_back(-1.0);
        for (const EdgeSpanSteps* steps : InstructionSets()) {
            std::vector<int32_t> index(X.size());
            // ChromeIndices must equal ChromeIndex of the library atan2 exactly at every entry,
            // for every instruction set.
            ChromeIndices(*steps, X.data(), Y.data(), int32_t(X.size()), s, index.data());
            for (size_t i = 0; i < X.size(); ++i)
                ASSERT_EQ(index[i], ChromeIndex(std::atan2(Y[i], X[i]), s))
                    << SetName(steps) << " s " << s << " y " << Y[i] << " x " << X[i];
        }
    }
}

TEST(CanvasStyles, SectorsFactorsAndToneCurve) {
    // ±1.0472 radians fall in sectors 2 and 0, and zero in sector 1.
    EXPECT_EQ(AngleToSector(1.0472), 2);
    EXPECT_EQ(AngleToSector(0.0), 1);
    EXPECT_EQ(AngleToSector(-1.0472), 0);
    // SectorStartAngle(0) is exactly −3.141592653.
    EXPECT_DOUBLE_EQ(SectorStartAngle(0), -3.141592653);
    EXPECT_NEAR(SectorStartAngle(1), -1.0472185, 1e-6);
    EXPECT_NEAR(SectorStartAngle(3), 3.1415298, 1e-6);
    const struct { double g; int gain; int f; } factors[] = {
        {0, 144, -83}, {0.5, 144, 48}, {1, 144, 156}, {3, 144, 348}, {5, 144, 348},
        {0, 50, 137},  {0.5, 50, 183}, {1, 50, 220},  {3, 50, 287},
    };
    // At gain 144, gradients 3 and 5 both give 348, so the factor stops rising there. Gain 50
    // spans a narrower range, from 137 to 287.
    for (auto c : factors) EXPECT_EQ(ScribbleFactor(c.g, 100.0, c.gain), c.f) << c.g << " " << c.gain;
    // A scale of 25 instead of 100 turns the factor for gradient 1 from 156 into -14.
    EXPECT_EQ(ScribbleFactor(1.0, double(100 / 2) / 2.0, 144), -14);  // sampling factor 2
    EXPECT_EQ(kCanvasToneCurve[0], 0);
    EXPECT_EQ(kCanvasToneCurve[64], 108);
    EXPECT_EQ(kCanvasToneCurve[128], 190);
    EXPECT_EQ(kCanvasToneCurve[192], 233);
    EXPECT_EQ(kCanvasToneCurve[255], 255);
    // The tone curve runs from 0 to 255 and never falls between neighbouring entries.
    for (int i = 1; i < 256; ++i) EXPECT_GE(kCanvasToneCurve[i], kCanvasToneCurve[i - 1]);
}

}  // namespace
}  // namespace qf
