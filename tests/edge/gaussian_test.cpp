// Gaussian tables and the derivative pass against their stated values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "filters/edge/edge_kernels.h"
#include "filters/edge/gaussian.h"

namespace qf {
namespace {

TEST(GaussianTables, TapCountFollowsSigma) {
    // First sigma (in tenths) at which each tap count begins.
    const int firstTenths[] = {2, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34, 37, 40, 44, 47, 50, 53, 56, 59};
    for (int n = 0; n < 19; ++n) {
        GaussianTables t;
        BuildGaussianTables(firstTenths[n] / 10.0, &t);
        EXPECT_EQ(t.taps, n + 2) << "sigma " << firstTenths[n] / 10.0;
        if (firstTenths[n] > 2) {
            BuildGaussianTables((firstTenths[n] - 1) / 10.0, &t);
            EXPECT_EQ(t.taps, n + 1) << "sigma " << (firstTenths[n] - 1) / 10.0;
        }
    }
    GaussianTables t;
    BuildGaussianTables(10.0, &t);
    EXPECT_EQ(t.taps, 20);
}

TEST(GaussianTables, WeightsOfTheSmallestSigma) {
    GaussianTables t;
    BuildGaussianTables(0.2, &t);
    ASSERT_EQ(t.taps, 2);
    const double g05 = std::exp(-3.125);
    EXPECT_DOUBLE_EQ(t.G[0], (1 + 2 * g05) / 3 / (6.283185306 * 0.04));
    EXPECT_EQ(t.D[0], 0.0);
    EXPECT_LT(t.D[1], 0.0);
    GaussianTables d;
    BuildGaussianTables(2.0, &d);
    for (int i = 1; i < d.taps; ++i) EXPECT_LT(d.D[i], 0.0);
}

// A square RGBA tile owned by the test.
struct TestTile {
    ImageBuffer image{};
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> words;
    TestTile(int side, bool sixteen) {
        image.rowLength[0] = side;
        image.levelHeight[0] = side;
        image.channels = 4;
        image.kind = sixteen ? kPixelRGBA16 : kPixelRGBA8;
        image.bytesPerPixel = sixteen ? 8 : 4;
        if (sixteen) {
            words.assign(size_t(side) * side * 4, 0);
            image.levelPixels[0] = image.pixels = words.data();
        } else {
            bytes.assign(size_t(side) * side * 4, 0);
            image.levelPixels[0] = image.pixels = bytes.data();
        }
    }
    void Set(int x, int y, int r, int g, int b) {
        const size_t i = (size_t(y) * image.rowLength[0] + x) * 4;
        if (!words.empty()) {
            words[i] = uint16_t(r), words[i + 1] = uint16_t(g), words[i + 2] = uint16_t(b);
        } else {
            bytes[i] = uint8_t(r), bytes[i + 1] = uint8_t(g), bytes[i + 2] = uint8_t(b);
        }
    }
};

struct Planes {
    std::vector<double> a, b, dx, dy;
    DerivativePlanes view;
    explicit Planes(int side) {
        const size_t n1 = size_t(side - 40) * (side - 40), n2 = size_t(side - 80) * (side - 80);
        a.assign(n1, -1), b.assign(n1, -1), dx.assign(n2, -1), dy.assign(n2, -1);
        view = {a.data(), b.data(), dx.data(), dy.data()};
    }
};

constexpr int kSide = 100;  // derivative planes of 20 x 20

TEST(ComputeDerivatives, UniformTileHasNoGradient) {
    TestTile tile(kSide, false);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) tile.Set(x, y, 90, 120, 30);
    Planes p(kSide);
    GaussianTables t;
    BuildGaussianTables(2.0, &t);
    for (uint16_t channel : {uint16_t(0), uint16_t(2), kLuminanceChannel}) {
        ComputeDerivatives(channel, t, p.view, &tile.image);
        for (size_t i = 0; i < p.dx.size(); ++i) {
            ASSERT_EQ(p.dx[i], 0.0);
            ASSERT_EQ(p.dy[i], 0.0);
        }
    }
}

TEST(ComputeDerivatives, StepFromDarkToBrightGivesTheStatedBlurryValues) {
    // Grey 0 left of column 50, `level` from there: the step lies between plane columns 9 and 10.
    for (int level : {5, 9, 10}) {
        TestTile tile(kSide, false);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const int v = x >= 50 ? level : 0;
                tile.Set(x, y, v, v, v);
            }
        Planes p(kSide);
        GaussianTables t;
        BuildGaussianTables(2.0, &t);
        ComputeDerivatives(0, t, p.view, &tile.image);
        const int row = 10 * (kSide - 80);
        for (size_t i = 0; i < p.dy.size(); ++i) ASSERT_NEAR(p.dy[i], 0.0, 1e-12);
        const double beside = p.dx[row + 9], further = p.dx[row + 8];
        EXPECT_NEAR(p.dx[row + 10], beside, 1e-12);
        if (level == 5) {
            EXPECT_NEAR(beside, 0.955, 0.0005);
            EXPECT_NEAR(further, 0.743, 0.0005);
            EXPECT_EQ(BlurryValue(beside, 0.0, 144.0, 255), 137);
            EXPECT_EQ(BlurryValue(further, 0.0, 144.0, 255), 106);
        }
        if (level == 9) {
            EXPECT_EQ(BlurryValue(beside, 0.0, 144.0, 255), 247);
        }
        if (level == 10) {
            EXPECT_EQ(BlurryValue(beside, 0.0, 144.0, 255), 255);
        }
    }
}

TEST(ComputeDerivatives, LuminanceAndSixteenBitScale) {
    // A red pixel has luminance 76.245; grey 32768 on 16 bits has 32768: a tile of each, constant, smoothed
    // with sigma 0.2 holds G[0] times that sample.
    GaussianTables t;
    BuildGaussianTables(0.2, &t);
    TestTile red(kSide, false);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) red.Set(x, y, 255, 0, 0);
    Planes p(kSide);
    ComputeDerivatives(kLuminanceChannel, t, p.view, &red.image);
    EXPECT_DOUBLE_EQ(p.a[0], t.G[0] * 76.245);
    TestTile grey(kSide, true);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) grey.Set(x, y, 32768, 32768, 32768);
    ComputeDerivatives(kLuminanceChannel, t, p.view, &grey.image);
    EXPECT_DOUBLE_EQ(p.b[0], t.G[0] * 32768.0);
}

TEST(ComputeDerivatives, DownwardGrowthIsPositiveInTheVerticalPlane) {
    TestTile tile(kSide, true);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) tile.Set(x, y, 0, y >= 50 ? 640 : 0, 0);
    Planes p(kSide);
    GaussianTables t;
    BuildGaussianTables(2.0, &t);
    ComputeDerivatives(1, t, p.view, &tile.image);
    const int n2 = kSide - 80;
    EXPECT_GT(p.dy[9 * n2 + 5], 0.0);
    EXPECT_NEAR(p.dx[9 * n2 + 5], 0.0, 1e-9);
    // 128 times the 8-bit step of 5.
    EXPECT_NEAR(p.dy[9 * n2 + 5], 0.955 * 128, 0.07);
}

}  // namespace
}  // namespace qf
