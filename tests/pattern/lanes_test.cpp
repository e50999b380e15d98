// The pattern's vector arithmetic: its sine, cosine, arc tangent, logarithm and exponential against long
// double references; every position of a set of plans is the single-precision pattern with each function
// rounded from its exact value, as the independent model defines it; the SSE2 and AVX2 kernels give the same
// bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "filters/pattern/pattern_definition.h"
#include "filters/pattern/pattern_kernels.h"
#include "filters/pattern/pattern_lanes.h"
#include "filters/pattern/pattern_palette.h"
#include "ground/parameters.h"
#include "image/kernel_table.h"
#include "platform/processor.h"
#include "tests/unit/shell_test_support.h"

#pragma GCC diagnostic ignored "-Wpsabi"

namespace qf {
namespace {

using LD = long double;

// Pi in three parts, the first two of 32 bits, so that n pi is exact enough for any n the tests use; the long
// double sine of the reduced argument has no reduction of its own to spoil it.
const LD kPiParts[3] = {3.1415926534682512283325195312500000000000e+0L, 1.2154201012607931953191098273237003013492e-10L,
                        4.0445324975919014647993692401895154329524e-21L};

// Subtracts n pi one part at a time. For the |n| up to about 128 that 400 reaches, n times either
// of the first two parts fits a long double exactly, so rounding enters only through the
// subtractions and the tiny third product.
LD Reduced(LD x, LD n) { return ((x - n * kPiParts[0]) - n * kPiParts[1]) - n * kPiParts[2]; }
// Takes the nearest multiple n of pi, finds the sine of the remainder, and flips the sign for odd
// n, since sin x = (-1)^n sin(x - n pi). For example, x = 4 gives n = 1 and remainder 0.858, so
// the result is -sin(0.858) = -0.757.
LD ReferenceSin(LD x) {
    const LD n = std::nearbyint(x / kPiParts[0]);
    const LD s = std::sin(Reduced(x, n));
    return std::fmod(n, 2.0L) == 0.0L ? s : -s;
}
// Reduces about the odd multiples of half pi: x = r + (n + 1/2) pi gives cos x = -(-1)^n sin r.
// For x = 0, n rounds to zero and r = -pi/2, so -sin r = 1. A negative zero n still passes the
// even test, because fmod returns -0, which compares equal to 0.
LD ReferenceCos(LD x) {
    const LD n = std::nearbyint(x / kPiParts[0] - 0.5L);
    const LD s = std::sin(Reduced(x, n + 0.5L));
    return std::fmod(n, 2.0L) == 0.0L ? -s : s;
}

// Narrows by way of double, the same path a lane's double takes when ExpectAccurate casts it to
// float, so both sides of the comparison round alike.
float F32(LD v) { return float(double(v)); }

// Relative error of a lane's double against a reference, in units of the double's last place at 1.
double Ulps(double got, LD want) {
    // A reference below 1e-300, such as atan(0) = 0, is scaled by 1e-300 instead, so the division
    // is never by zero.
    const LD scale = std::fabs(want) < 1e-300L ? 1e-300L : std::fabs(want);
    // Dividing by the double's epsilon makes a relative error of one last place at 1 read as 1.0.
    return double(std::fabs(LD(got) - want) / scale / LD(2.220446049250313e-16));
}

// Floats of every magnitude between the bounds, of either sign when asked.
std::vector<float> SpreadValues(float lowest, float highest, bool bothSigns, int32_t count) {
    std::vector<float> v;
    // The fixed seed makes every run draw the same values.
    uint64_t state = 77;
    for (int32_t i = 0; i < count; ++i) {
        // A 64-bit linear congruential step, which wraps modulo 2^64 through unsigned arithmetic.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits over 2^53 give t in [0, 1), and every such t is exact in a double.
        const double t = double(state >> 11) / 9007199254740992.0;
        // Interpolating the logarithms spreads the values evenly over magnitudes. With t = 0.5
        // between 1e-6 and 400 the value is sqrt(4e-4) = 0.02. The lowest bound must therefore be
        // positive.
        float x = float(std::exp(std::log(double(lowest)) + t * (std::log(double(highest)) - std::log(double(lowest)))));
        if (bothSigns && (i & 1)) x = -x;
        v.push_back(x);
    }
    return v;
}

// Feeds the inputs four at a time. Any remainder after the last full group of four is never
// checked.
template <typename Kernel, typename Reference>
void ExpectAccurate(const char* name, const std::vector<float>& inputs, Kernel kernel, Reference reference,
                    double tolerance) {
    double worst = 0.0;
    int32_t misrounded = 0;
    for (size_t i = 0; i + 4 <= inputs.size(); i += 4) {
        // The kernel overwrites x in place, and lane k of x[0] is then read back as a double.
        lanes::D x[1] = {lanes::Widen(lanes::F{inputs[i], inputs[i + 1], inputs[i + 2], inputs[i + 3]})};
        kernel(x);
        for (int32_t k = 0; k < 4; ++k) {
            const LD want = reference(LD(inputs[i + size_t(k)]));
            worst = std::max(worst, Ulps(x[0][k], want));
            // Counts the lanes whose float narrowing differs from the reference's narrowing; the
            // comparison adds 0 or 1.
            misrounded += float(x[0][k]) != F32(want);
        }
    }
    EXPECT_LE(worst, tolerance) << name;
    // A float rounds differently only where the exact value lies within the error of a halfway point.
    EXPECT_LE(misrounded, 1) << name;
    // Printed even when the test passes, so the margin left under each tolerance can be seen.
    std::printf("%-12s worst %.2f units of the double's last place, %d of %zu floats rounded otherwise\n", name,
                worst, misrounded, inputs.size());
}

TEST(PatternLanes, FunctionsAgainstLongDoubleReferences) {
    const std::vector<float> angles = SpreadValues(1e-6f, 400.0f, true, 40000);
    ExpectAccurate("sine", angles, [](lanes::D (&x)[1]) { lanes::Sines(x); }, ReferenceSin, 6.0);
    ExpectAccurate("cosine", angles, [](lanes::D (&x)[1]) { lanes::SinesAndCosines(x, {true}); }, ReferenceCos, 6.0);
    // Near the multiples of pi the sine is small and all in the reduction.
    std::vector<float> nearMultiples;
    // For every n from -120 to 120, takes the float of n pi moved one step down (negative step) or
    // up (zero or positive step), then adds step times 1e-5 except at n = 0. At n = 0 this leaves
    // only the smallest subnormals of either sign. The 1687 values lose their last three to
    // ExpectAccurate's groups of four.
    for (int32_t n = -120; n <= 120; ++n)
        for (int32_t step = -3; step <= 3; ++step)
            nearMultiples.push_back(std::nextafter(float(n * 3.14159265358979), step < 0 ? -1e9f : 1e9f) +
                                    float(step) * 1e-5f * float(n != 0));
    ExpectAccurate("sine at n pi", nearMultiples, [](lanes::D (&x)[1]) { lanes::Sines(x); }, ReferenceSin, 6.0);
    std::vector<float> quotients = SpreadValues(1e-30f, 1e30f, true, 40000);
    // Adds zeros of both signs, the infinities, where atan must reach plus or minus half pi, and
    // plus or minus 1.
    quotients.insert(quotients.end(), {0.0f, -0.0f, INFINITY, -INFINITY, 1.0f, -1.0f, 0.19891237f, 0.6681786f,
                                       5.0273395f, 1.4966058f, 0.41421357f, 2.4142137f});
    // Keeps the count a multiple of four so no listed value is dropped. Here 40000 + 12 already is
    // one.
    quotients.resize(quotients.size() / 4 * 4);
    ExpectAccurate("arc tangent", quotients, [](lanes::D (&x)[1]) { lanes::Arctangents(x); },
                   [](LD q) { return std::atan(q); }, 6.0);
    // 1.5e-45 rounds to the smallest subnormal float, so the logarithm is checked from subnormals
    // up to near the float maximum.
    ExpectAccurate("logarithm", SpreadValues(1.5e-45f, 3e38f, false, 40000),
                   [](lanes::D (&x)[1]) { lanes::Logarithms(x); }, [](LD x) { return std::log(x); }, 6.0);
    // Near 100, exp reaches about 2.7e43, beyond float range; both the lane and the reference then
    // narrow to infinity and count as equal floats.
    std::vector<float> exponents = SpreadValues(1e-8f, 100.0f, true, 40000);
    ExpectAccurate("exponential", exponents, [](lanes::D (&x)[1]) { lanes::Exponentials(x); },
                   [](LD y) { return std::exp(y); }, 6.0);
}

// Starts from the filter's defaults in a fresh fixture, applies the (word, value) overrides, and
// returns a copy, so the words outlive the fixture.
std::vector<int32_t> Words(std::initializer_list<std::pair<int32_t, int32_t>> changes) {
    test::ShellFixture f;
    SetFilterDefaults(&f.globals);
    std::vector<int32_t> w(f.parameters.words, f.parameters.words + kParameterWords);
    for (auto [word, value] : changes) w[size_t(word)] = value;
    return w;
}

// The position of pixel (x, y) in single precision with every function the exact value rounded to float.
float ReferencePosition(const PatternPlan& plan, int32_t x, int32_t y) {
    // Maps index n of a row of size pixels to the centre of that pixel in [-1, 1]. For n = 0 and
    // size = 97, unit = 1/194 and the result is about -0.9897.
    auto centre = [](int64_t n, int32_t size) {
        const float unit = float(2 * n + 1) / (float(size) + float(size));
        return float((double(unit) - 0.5) * 2.0);
    };
    auto sinf = [](float v) { return F32(ReferenceSin(v)); };
    auto powf = [](float v, float e) { return F32(std::pow(LD(v), LD(e))); };
    // The pixel's index in the full image is factor times x plus the offset; the int64 product
    // cannot overflow.
    float u = centre(int64_t(plan.factor) * x + plan.offsetX, plan.fullWidth);
    float v = centre(int64_t(plan.factor) * y + plan.offsetY, plan.fullHeight);
    if (plan.aspect) v = v * plan.aspectScale;
    u = u * plan.zoom;
    v = v * plan.zoom;
    if (FoldOf(plan.symmetry, plan.weave).folds) {
        float angle;
        // A zero v takes a fixed angle instead of dividing u by zero.
        if (v == 0.0f) {
            angle = u > 0.0f ? 4.71238899f : 1.57079637f;
        } else {
            angle = F32(std::atan(LD(u / v)));
            // The quadrant corrections plus the shift by pi put the angle in about (0, 2 pi]. For
            // u = v = 1 the angle is atan 1 + pi = 3.927.
            if (v < 0.0f) angle += u >= 0.0f ? 3.14159274f : -3.14159274f;
            angle = angle + 3.14159274f;
        }
        const float radius = std::sqrt(u * u + v * v);
        const PatternFold fold = FoldOf(plan.symmetry, plan.weave);
        // Each product is rounded to float on its own, because joining the two multiplications
        // could change the last bit, and the comparison needs every bit.
        if (fold.doubled) angle = float(double(angle) * 2.0);
        angle = float(double(angle) * fold.factor);
        // Back to Cartesian coordinates at the multiplied angle, with each function rounded from
        // its reference before the multiplication.
        u = F32(ReferenceCos(angle)) * radius;
        v = sinf(angle) * radius;
    }
    // Mirroring folds every point into the quadrant of non-negative u and v.
    if (plan.mirror) {
        u = std::fabs(u);
        v = std::fabs(v);
    }
    const double pi = 3.141592653;
    // Weaving halves the frequency, using u times pi/2 instead of u times pi.
    const float a = plan.weave ? float(double(u) * pi * 0.5) : float(double(u) * pi);
    const float b = plan.weave ? float(double(v) * pi * 0.5) : float(double(v) * pi);
    float m[3] = {};
    for (int32_t i = 0; i < 3; ++i) {
        const PatternMixer& k = plan.mixers[i];
        // An inactive mixer leaves its term at 0.
        if (!k.active) continue;
        const float sbd = sinf(b * k.d), sac = sinf(a * k.c), sad = sinf(a * k.d), sbc = sinf(b * k.c);
        // Without weaving, the term is the mean of two sine products and stays in [-1, 1]. With
        // weaving, the first two mixers average four sines and the third combines a product with
        // two sines over 4.
        if (!plan.weave) m[i] = float(double(sbd * sac + sad * sbc) * 0.5);
        else if (i < 2) m[i] = float(double(sbd + sac + sad + sbc) * 0.25);
        else m[i] = float(double(sbd * sac + sad + sbc) * 0.25);
        // m |m|^e shapes the magnitude and keeps the sign; for m = -0.5 and e = 1 it gives -0.25.
        // Skipping zero means pow is never asked for 0 raised to a negative exponent.
        if (k.exponent != 0.0f && m[i] != 0.0f) m[i] = m[i] * powf(std::fabs(m[i]), k.exponent);
    }
    // The float sum runs in the order 1, 0, 2, because float addition is not associative and the
    // comparison is bit for bit.
    float t = float(double(m[1] * plan.mixers[1].weight + m[0] * plan.mixers[0].weight + m[2] * plan.mixers[2].weight) /
                    3.0);
    if (plan.exponent != 0.0f && t != 0.0f) t = t * powf(std::fabs(t), plan.exponent);
    // Maps [-1, 1] onto [0, 1]; t = 0 gives 0.5.
    return float((double(t) + 1.0) * 0.5);
}

// Each plan is a list of changes over the defaults, and the empty first entry is the defaults
// alone. Word 132 is the symmetry word, as the other tests index it.
const std::initializer_list<std::pair<int32_t, int32_t>> kPlans[] = {
    {},
    {{132, 1}},
    {{132, 3}, {112, 1}},
    {{132, 4}, {114, 1}},
    {{132, 2}, {114, 1}, {112, 1}, {131, 0}},
    {{132, 3}, {114, 1}, {113, 60}, {130, 90}},
    {{132, 1}, {114, 1}, {100, 0}, {101, 100}, {102, 0}, {130, 0}},
    {{132, 4}, {97, 0}, {110, 1}, {113, 100}},
};

TEST(PatternLanes, PositionsAreThePatternWithCorrectlyRoundedFunctions) {
    int32_t compared = 0, differing = 0;
    for (const auto& changes : kPlans) {
        PatternPlan plan;
        PlanPattern(Words(changes).data(), 97, 61, 1, 0, 0, &plan);
        std::vector<float> row(97);
        // Every third row, each checked at all 97 positions.
        for (int32_t y = 0; y < 61; y += 3) {
            PatternPositions(plan, y, 0, 97, row.data());
            for (int32_t x = 0; x < 97; ++x) {
                ++compared;
                // Exact float equality, with no tolerance.
                differing += row[size_t(x)] != ReferencePosition(plan, x, y);
            }
        }
    }
    EXPECT_EQ(differing, 0) << "of " << compared;
}

TEST(PatternLanes, BothInstructionSetsGiveTheSameBits) {
    // Without AVX2 there is nothing to compare, so the test is skipped instead of failing.
    if (!platform::ProcessorHasAvx2()) GTEST_SKIP() << "the processor has no AVX2";
    test::ShellFixture f;
    // MakeStripLevels reads this kernel table below, so it is built first.
    BuildSincKernel(&ImagesOf(f.work.get())->kernelTable);
    for (const auto& changes : kPlans) {
        const std::vector<int32_t> w = Words(changes);
        PatternPlan plan;
        PlanPattern(w.data(), 300, 200, 2, 7, 5, &plan);
        std::vector<float> a(150), b(150);
        for (int32_t y = 0; y < 100; y += 9) {
            PatternPositionsSse2(plan, y, 3, 147, a.data());
            PatternPositionsAvx2(plan, y, 3, 147, b.data());
            // memcmp compares the bytes, so signed zeros and NaN payloads must match as well.
            ASSERT_EQ(std::memcmp(a.data(), b.data(), 147 * sizeof(float)), 0) << y;
        }
        // The smoothing's levels and samples of the strip, from this row's positions and the one above.
        std::vector<float> previous(150), slots(150), levelsA(150), levelsB(150);
        previous[0] = NoPosition();
        // The row above is this row shifted one step right, with no position at its start;
        // slots[5] below adds a missing position inside the strip.
        for (int32_t x = 1; x < 147; ++x) previous[size_t(x)] = a[size_t(x - 1)];
        PatternPositionsSse2(plan, 40, 3, 147, slots.data());
        slots[5] = NoPosition();
        SmoothingLevelsSse2(a.data(), previous.data(), slots.data(), 147, 8.0f, levelsA.data());
        SmoothingLevelsAvx2(a.data(), previous.data(), slots.data(), 147, 8.0f, levelsB.data());
        ASSERT_EQ(std::memcmp(levelsA.data(), levelsB.data(), 147 * sizeof(float)), 0);
        PaletteTables palette{};
        BuildPatternPalette(w.data(), &palette);
        PaletteStripLevels levels;
        MakeStripLevels(palette, f.host.bufferProcs, &ImagesOf(f.work.get())->kernelTable, &levels);
        ASSERT_EQ(levels.lastLevel, kPaletteStripLastLevel);
        std::vector<uint8_t> rgbA(3 * 147), rgbB(3 * 147);
        SampleStripSse2(levels, a.data(), levelsA.data(), 147, rgbA.data());
        SampleStripAvx2(levels, a.data(), levelsA.data(), 147, rgbB.data());
        // All 147 RGB triples must match.
        ASSERT_EQ(rgbA, rgbB);
    }
}

}  // namespace
}  // namespace qf
