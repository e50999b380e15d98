/*
 * Checks the fast and exact square-root, inverse-root, vector-normalising, integer-root and NaN
 * helpers against the standard library or against stated values. The edge cases covered are zero,
 * negative input, the zero vector and the largest int32.
 */
#include "util/fast_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qf {
namespace {

TEST(FastMath, SquareRootsAgreeWithTheLibrary) {
    EXPECT_EQ(FastSqrtF(0.0f), 0.0f);
    EXPECT_EQ(FastSqrt(0.0), 0.0);
    const double values[] = {4.0, 1e-6, 0.25, 2.0, 3.0, 1000.0, 123456.789, 1e10};
    for (double x : values) {
        double root = std::sqrt(x);
        // Dividing by the true root turns the tolerance into a relative error, so 1e-6 and 1e10
        // are held to the same bound: 1e-5 for the float forms and 1e-9 for the double forms.
        EXPECT_NEAR(FastSqrtF(float(x)) / root, 1.0, 1e-5) << x;
        EXPECT_NEAR(FastSqrt(x) / root, 1.0, 1e-9) << x;
        EXPECT_NEAR(FastInvSqrtF(float(x)) * root, 1.0, 1e-5) << x;
        EXPECT_NEAR(FastInvSqrt(x) * root, 1.0, 1e-9) << x;
        // Exact equality with 1.0 / std::sqrt is expected here, with no tolerance at all.
        EXPECT_EQ(InvSqrt(x), 1.0 / root);
        // The expected float comes from the float's own root, inverted in double and only then
        // rounded back to float.
        EXPECT_EQ(InvSqrtF(float(x)), float(1.0 / double(std::sqrt(float(x)))));
    }
    // A small negative input carries the first guess past the int32 range: it wraps (no signed overflow),
    // and no negative input yields a usable positive root.
    for (float x : {-4.0f, -0.01f, -1e-30f}) {
        float f = FastInvSqrtF(x);
        double d = FastInvSqrt(double(x));
        // Only a finite positive result fails; NaN, infinity, zero or a negative value all pass.
        EXPECT_FALSE(f > 0.0f && std::isfinite(f)) << x;
        EXPECT_FALSE(d > 0.0 && std::isfinite(d)) << x;
    }
}

TEST(FastMath, NormalizeVectors) {
    double zero[3] = {0, 0, 0};
    NormalizeVector3(zero);
    EXPECT_EQ(zero[0], 0.0);
    EXPECT_EQ(zero[1], 0.0);
    // The zero vector has no direction, so it is expected to become (0, 0, 1) rather than being
    // divided by zero.
    EXPECT_EQ(zero[2], 1.0);
    double v[3] = {3, 0, 4};
    NormalizeVector3(v);
    EXPECT_DOUBLE_EQ(v[0], 0.6);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_DOUBLE_EQ(v[2], 0.8);

    float zf[3] = {0, 0, 0};
    NormalizeVector3F(zf);
    EXPECT_EQ(zf[2], 1.0f);
    float vf[3] = {0, 3, 4};
    NormalizeVector3F(vf);
    EXPECT_FLOAT_EQ(vf[1], 0.6f);
    EXPECT_FLOAT_EQ(vf[2], 0.8f);
}

TEST(FastMath, IntSqrtIsTheTrueFloorRoot) {
    // Each row holds {input, second argument, expected floor root}. A negative input gives 0, and
    // the second argument (5 or 9) does not change these results. For 2147483647 the answer is
    // 46340, because 46340² = 2147395600 fits and 46341² = 2147488281 does not.
    const int32_t cases[][3] = {{100, 0, 10}, {-1, 5, 0}, {0, 0, 0},  {1, 0, 1},   {2, 0, 1},     {3, 9, 1},
                                {4, 0, 2},    {8, 0, 2},  {9, 0, 3},  {99, 0, 9},  {2147483647, 0, 46340}};
    for (const auto& c : cases) EXPECT_EQ(IntSqrt(c[0], c[1]), c[2]) << c[0];
    for (int32_t n = 0; n <= 70000; ++n) {
        int32_t r = IntSqrt(n, 0);
        // The products are taken in int64 so that (r + 1)² cannot overflow for any r tested.
        ASSERT_TRUE(int64_t(r) * r <= n && int64_t(r + 1) * (r + 1) > n) << n;
    }
    // k * k is formed in int64 and narrowed only after; up to 46340 it still fits int32, so each
    // perfect square and its predecessor are checked.
    for (int64_t k = 2; k <= 46340; ++k) {
        ASSERT_EQ(IntSqrt(int32_t(k * k), 0), k);
        ASSERT_EQ(IntSqrt(int32_t(k * k - 1), 0), k - 1);
    }
}

TEST(FastMath, NanTests) {
    EXPECT_TRUE(IsNanFloat(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(IsNanFloat(1.0f));
    EXPECT_TRUE(IsNanDouble(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(IsNanDouble(1e300));  // too large for a float, but not a NaN
    // -0.0 has its sign bit set but must still not count as a NaN.
    EXPECT_FALSE(IsNanDouble(-0.0));
}

}  // namespace
}  // namespace qf
