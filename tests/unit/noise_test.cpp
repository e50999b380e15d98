// Noise functions on a run's tables.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "blend/noise.h"

namespace qf {
namespace {

// Owns one NoiseTables, seeding the value-noise part with seed and the gradients with 0; g,
// declared after tables so it is set from an already made pointer, views the same object, so edits
// through t() reach every call given g.
struct NoiseRun {
    std::unique_ptr<NoiseTables> tables = std::make_unique<NoiseTables>();
    const NoiseTables* g = tables.get();
    explicit NoiseRun(int32_t seed = 7) {
        InitValueNoiseTable(tables.get(), seed);
        InitGradients(tables.get(), 0);
    }
    NoiseTables& t() { return *tables; }
};

// Pins the list's first ten and last five entries (2043 to 2047), keeps every value in [0, 2048),
// and counts 1345 distinct values, so values repeat.
TEST(Noise, ValueList) {
    const int32_t head[] = {1317, 807, 1939, 1586, 314, 127, 1935, 1264, 1847, 969};
    const int32_t tail[] = {1845, 955, 26, 391, 1023};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(kValueNoiseList[i], head[i]);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(kValueNoiseList[2043 + i], tail[i]);
    bool seen[2048] = {};
    int distinct = 0;
    for (int32_t v : kValueNoiseList) {
        ASSERT_TRUE(v >= 0 && v < 2048);
        if (!seen[v]) ++distinct;
        seen[v] = true;
    }
    EXPECT_EQ(distinct, 1345);
    EXPECT_EQ(kImprovedNoiseReference[0], 151);
    EXPECT_EQ(kImprovedNoiseReference[255], 180);
}

// Each hash entry is below 256, the first 256 lattice entries are a permutation, and g2 and g3 are
// unit vectors within 1e-6.
TEST(Noise, TablesAfterInitialisation) {
    NoiseRun run;
    for (int i = 0; i < 2048; ++i) {
        ASSERT_TRUE(run.t().hashTable[i] >= 0 && run.t().hashTable[i] < 256);
        ASSERT_EQ(run.t().companionTable[i], kValueNoiseList[i]);
    }
    bool seen[256] = {};
    for (int i = 0; i < 256; ++i) {
        int32_t p = run.t().latticePermutation[i];
        ASSERT_TRUE(p >= 0 && p < 256 && !seen[p]);
        seen[p] = true;
        EXPECT_NE(run.t().g1[i], 0.0f);
        EXPECT_NEAR(std::hypot(run.t().g2[i][0], run.t().g2[i][1]), 1.0, 1e-6);
        float* g3 = run.t().g3[i];
        EXPECT_NEAR(std::sqrt(g3[0] * g3[0] + g3[1] * g3[1] + g3[2] * g3[2]), 1.0, 1e-6);
    }
    // Entries 256 to 513 copy entries 0 to 257; for g3 only the z component is compared.
    for (int k = 0; k < 258; ++k) {
        EXPECT_EQ(run.t().latticePermutation[256 + k], run.t().latticePermutation[k]);
        EXPECT_EQ(run.t().g3[256 + k][2], run.t().g3[k][2]);
    }
}

// InitPermutation with 1 rotates left by one: entry 0 holds reference[1], entry 255 wraps to
// reference[0], and entry 256 repeats entry 0.
TEST(Noise, PermutationFollowsItsRotation) {
    NoiseRun run;
    for (int i = 0; i < 256; ++i) ASSERT_EQ(run.t().improvedPermutation[i], kImprovedNoiseReference[i]);
    InitPermutation(run.tables.get(), 1);
    EXPECT_EQ(run.t().improvedPermutation[0], kImprovedNoiseReference[1]);
    EXPECT_EQ(run.t().improvedPermutation[255], kImprovedNoiseReference[0]);
    EXPECT_EQ(run.t().improvedPermutation[256], kImprovedNoiseReference[1]);
}

// The tile value repeats every 4096 in x and mirrors about 2048: x 300 matches 4396 and 3796.
TEST(Noise, ValueNoiseTileRepeatsAndMirrors) {
    NoiseRun run;
    for (int32_t x : {0, 5, 300, 1000, 2047, 2100, 4000})
        for (int32_t y : {0, 77, 1500, 2048}) {
            int32_t v = ValueNoiseTile(x, y, 512, 512, run.g);
            EXPECT_EQ(v, ValueNoiseTile(x + 4096, y, 512, 512, run.g));
            EXPECT_EQ(v, ValueNoiseTile(4096 - x, y, 512, 512, run.g));
            EXPECT_GE(v, -16256);
            EXPECT_LE(v, -191);
        }
    // With every hash zeroed through t(), the value is the range's lower end.
    for (int32_t& h : run.t().hashTable) h = 0;
    EXPECT_EQ(ValueNoiseTile(123, 456, 256, 256, run.g), -16256);
}

// Exactly zero on integer lattice points, not merely near it.
TEST(Noise, GradientNoisesVanishOnTheLattice) {
    NoiseRun run;
    EXPECT_EQ(Noise1AtZero(run.g), 0.0f);
    for (float x : {0.0f, 1.0f, -3.0f, 17.0f})
        for (float y : {0.0f, 2.0f, -5.0f}) {
            const float p[3] = {x, y, 4.0f};
            EXPECT_EQ(PerlinNoise3(run.g, p), 0.0f);
            EXPECT_EQ(ImprovedNoise3(run.g, x, y, -2.0f), 0.0f);
            EXPECT_EQ(ImprovedNoise2(run.g, x, y), 0.0f);
        }
    const float p[3] = {0.3f, 1.7f, 2.2f};
    EXPECT_NE(PerlinNoise3(run.g, p), 0.0f);
    EXPECT_LE(std::fabs(ImprovedNoise3(run.g, 0.3f, 1.7f, 2.2f)), 1.5f);
}

TEST(Noise, TurbulenceOctaves) {
    NoiseRun run;
    const float p[3] = {0.31f, 0.77f, 0.12f};
    EXPECT_EQ(Turbulence(run.g, p, 0.5f), 0.0f);
    float expected = 0.0f;
    // Turbulence is compared exactly, so the expected sum of |noise(p·f)| / f is added in the same
    // order, 4, 2, 1.
    for (float f : {4.0f, 2.0f, 1.0f}) {
        const float q[3] = {p[0] * f, p[1] * f, p[2] * f};
        expected += AbsF(PerlinNoise3(run.g, q)) / f;
    }
    EXPECT_EQ(Turbulence(run.g, p, 4.0f), expected);
}

TEST(Noise, ImprovedGradients) {
    // For x 1, y 2, z 4: hashes 0 and 12 give x + y = 3, hash 3 gives -x - y = -3.
    EXPECT_EQ(ImprovedGrad3(12, 1.0f, 2.0f, 4.0f), 3.0f);
    EXPECT_EQ(ImprovedGrad3(14, 1.0f, 2.0f, 4.0f), -2.0f);
    EXPECT_EQ(ImprovedGrad3(0, 1.0f, 2.0f, 4.0f), 3.0f);
    EXPECT_EQ(ImprovedGrad3(3, 1.0f, 2.0f, 4.0f), -3.0f);
    EXPECT_EQ(ImprovedGrad2(16 + 5, 1.0f, 2.0f), -1.0f);  // h = 5: -x + z, z = 0
}

TEST(Noise, HashTableDependsOnTheSeed) {
    // Each exchange carries the old entry to position j; entries already restored keep what lands on them.
    NoiseRun a(0), b(999);
    int differing = 0;
    for (int i = 0; i < 2048; ++i) differing += a.t().hashTable[i] != b.t().hashTable[i];
    EXPECT_GT(differing, 0);
    // A second run with seed 0 reproduces the table entry for entry.
    NoiseRun c(0);
    for (int i = 0; i < 2048; ++i) ASSERT_EQ(a.t().hashTable[i], c.t().hashTable[i]);
}

}  // namespace
}  // namespace qf
