// Gaussian tables and the derivative pass against their stated values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "filters/edge/edge_kernels.h"
#include "filters/edge/gaussian.h"
#include "platform/processor.h"

namespace qf {
namespace {

// Pins each tap-count boundary from both sides. At the sigma in firstTenths[n] the table has n + 2
// taps, and one tenth lower it has n + 1. For n = 1, sigma 0.7 gives 3 taps and sigma 0.6 gives 2.
TEST(GaussianTables, TapCountFollowsSigma) {
    // First sigma (in tenths) at which each tap count begins.
    const int firstTenths[] = {2, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34, 37, 40, 44, 47, 50, 53, 56, 59};
    for (int n = 0; n < 19; ++n) {
        GaussianTables t;
        BuildGaussianTables(firstTenths[n] / 10.0, &t);
        EXPECT_EQ(t.taps, n + 2) << "sigma " << firstTenths[n] / 10.0;
        // The first entry, 0.2, gets no check below it, since it is the smallest sigma the list
        // covers.
        if (firstTenths[n] > 2) {
            BuildGaussianTables((firstTenths[n] - 1) / 10.0, &t);
            EXPECT_EQ(t.taps, n + 1) << "sigma " << (firstTenths[n] - 1) / 10.0;
        }
    }
    // Sigma 10 gives the same 20 taps that the last listed sigma, 5.9, reaches.
    GaussianTables t;
    BuildGaussianTables(10.0, &t);
    EXPECT_EQ(t.taps, 20);
}

TEST(GaussianTables, WeightsOfTheSmallestSigma) {
    GaussianTables t;
    BuildGaussianTables(0.2, &t);
    ASSERT_EQ(t.taps, 2);
    // exp(-3.125) equals exp(-0.5² / (2 × 0.2²)). The expected G[0] averages 1 with two such terms
    // and then divides by 6.283185306 × 0.2². EXPECT_DOUBLE_EQ allows only a few units in the last
    // place, so the table's arithmetic must agree that closely.
    const double g05 = std::exp(-3.125);
    EXPECT_DOUBLE_EQ(t.G[0], (1 + 2 * g05) / 3 / (6.283185306 * 0.04));
    // D[0] is exactly zero and D[1] is negative. For sigma 2, every entry from D[1] to D[taps - 1]
    // is negative, which is the sign the dy tests below rely on.
    EXPECT_EQ(t.D[0], 0.0);
    EXPECT_LT(t.D[1], 0.0);
    GaussianTables d;
    BuildGaussianTables(2.0, &d);
    for (int i = 1; i < d.taps; ++i) EXPECT_LT(d.D[i], 0.0);
}

// A square RGBA tile owned by the test.
struct TestTile {
    // The buffer describes level 0 only and points into whichever vector matches the pixel kind;
    // the other vector stays empty.
    ImageBuffer image{};
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> words;
    // Rows are packed with no padding: the row length equals the side, and each pixel holds four
    // samples of 1 or 2 bytes.
    TestTile(int side, bool sixteen) {
        image.rowLength[0] = side;
        image.levelHeight[0] = side;
        image.channels = 4;
        image.kind = sixteen ? kPixelRGBA16 : kPixelRGBA8;
        image.bytesPerPixel = sixteen ? 8 : 4;
        if (sixteen) {
            words.assign(size_t(side) * side * 4, 0);
            // Both pixel pointers alias the vector's storage, so the tile must not be copied or
            // resized while the buffer is in use.
            image.levelPixels[0] = image.pixels = words.data();
        } else {
            bytes.assign(size_t(side) * side * 4, 0);
            image.levelPixels[0] = image.pixels = bytes.data();
        }
    }
    // Writes red, green and blue of one pixel and leaves alpha at its initial 0. For side 100,
    // pixel (3, 2) starts at sample (2 × 100 + 3) × 4 = 812.
    void Set(int x, int y, int r, int g, int b) {
        const size_t i = (size_t(y) * image.rowLength[0] + x) * 4;
        // The sample width follows whichever vector was filled, so a 16-bit tile takes values up
        // to 65535 here and an 8-bit one keeps only the low byte.
        if (!words.empty()) {
            words[i] = uint16_t(r), words[i + 1] = uint16_t(g), words[i + 2] = uint16_t(b);
        } else {
            bytes[i] = uint8_t(r), bytes[i + 1] = uint8_t(g), bytes[i + 2] = uint8_t(b);
        }
    }
};

// Backing storage for the pass's four planes. The smoothing planes cover the tile less 20 pixels
// on each side and the derivative planes less 40, so side 100 gives 60 × 60 and 20 × 20 entries.
// Every entry starts at -1.
struct Planes {
    std::vector<double> a, b, dx, dy;
    DerivativePlanes view;
    explicit Planes(int side) {
        const size_t n1 = size_t(side - 40) * (side - 40), n2 = size_t(side - 80) * (side - 80);
        a.assign(n1, -1), b.assign(n1, -1), dx.assign(n2, -1), dy.assign(n2, -1);
        // The view's pointers follow the member order a, b, dx, dy.
        view = {a.data(), b.data(), dx.data(), dy.data()};
    }
};

constexpr int kSide = 100;  // derivative planes of 20 x 20

// A flat tile must give exact zeros, not merely small values, on red, blue and luminance, since
// every derivative then sums differences of equal smoothed samples.
TEST(ComputeDerivatives, UniformTileHasNoGradient) {
    TestTile tile(kSide, false);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) tile.Set(x, y, 90, 120, 30);
    Planes p(kSide);
    GaussianTables t;
    BuildGaussianTables(2.0, &t);
    for (uint16_t channel : {uint16_t(0), uint16_t(2), kLuminanceChannel}) {
        ComputeDerivatives(channel, t, p.view, &tile.image);
        // ASSERT stops at the first non-zero entry, so a failing pass reports one position rather
        // than all four hundred.
        for (size_t i = 0; i < p.dx.size(); ++i) {
            ASSERT_EQ(p.dx[i], 0.0);
            ASSERT_EQ(p.dy[i], 0.0);
        }
    }
}

// Steps of 5, 9 and 10 on red check the size of the derivative near a step and how BlurryValue
// scales and clamps it.
TEST(ComputeDerivatives, StepFromDarkToBrightGivesTheStatedBlurryValues) {
    // Grey 0 left of column 50, `level` from there: the step lies between plane columns 9 and 10.
    for (int level : {5, 9, 10}) {
        TestTile tile(kSide, false);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // Derivative plane column c reads tile column c + 40 (20 for the smoothing border,
                // 20 more for the derivative one). Plane columns 9 and 10 are therefore tile
                // columns 49 and 50, on either side of the step.
                const int v = x >= 50 ? level : 0;
                tile.Set(x, y, v, v, v);
            }
        Planes p(kSide);
        GaussianTables t;
        BuildGaussianTables(2.0, &t);
        ComputeDerivatives(0, t, p.view, &tile.image);
        // Plane row 10 starts at entry 10 × 20 = 200. Any row would do, as the tile does not
        // change down a column.
        const int row = 10 * (kSide - 80);
        // Each column is constant, so the vertical derivative must vanish everywhere up to
        // rounding.
        for (size_t i = 0; i < p.dy.size(); ++i) ASSERT_NEAR(p.dy[i], 0.0, 1e-12);
        const double beside = p.dx[row + 9], further = p.dx[row + 8];
        // The step lies midway between columns 9 and 10, so their horizontal derivatives match.
        EXPECT_NEAR(p.dx[row + 10], beside, 1e-12);
        // With a step of 5, the derivative beside the step is about 0.955 and one column further
        // about 0.743. Scaled by 144, these give 137 and 106.
        if (level == 5) {
            EXPECT_NEAR(beside, 0.955, 0.0005);
            EXPECT_NEAR(further, 0.743, 0.0005);
            EXPECT_EQ(BlurryValue(beside, 0.0, 144.0, 255), 137);
            EXPECT_EQ(BlurryValue(further, 0.0, 144.0, 255), 106);
        }
        // The derivative grows in proportion to the step, so 9 gives about 0.955 × 9 / 5 ≈ 1.719.
        // Times 144 that is about 247.5, reported as 247.
        if (level == 9) {
            EXPECT_EQ(BlurryValue(beside, 0.0, 144.0, 255), 247);
        }
        // A step of 10 gives about 1.91 × 144 ≈ 275, which clamps to the maximum 255.
        if (level == 10) {
            EXPECT_EQ(BlurryValue(beside, 0.0, 144.0, 255), 255);
        }
    }
}

TEST(ComputeDerivatives, LuminanceAndSixteenBitScale) {
    // A red pixel has luminance 76.245; grey 32768 on 16 bits has 32768. With sigma 0.2 each smoothed sample is
    // G[0] times the sample and each derivative D[1] times the difference of its two neighbours: a step to
    // black at plane column 10 gives D[1] G[0] L on the two columns beside it.
    GaussianTables t;
    // Sigma 0.2 yields two taps, so the smoothing uses G[0] alone and each derivative uses D[1]
    // alone.
    BuildGaussianTables(0.2, &t);
    const int n2 = kSide - 80;
    TestTile red(kSide, false);
    // Red fills tile columns 0 to 49, which ends at plane column 9; the rest stays black.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < 50; ++x) red.Set(x, y, 255, 0, 0);
    Planes p(kSide);
    ComputeDerivatives(kLuminanceChannel, t, p.view, &red.image);
    // Plane column 9 differences tile columns 48 (red) and 50 (black), and column 10 differences
    // 49 and 51, so both give the same product.
    EXPECT_DOUBLE_EQ(p.dx[5 * n2 + 9], t.D[1] * (t.G[0] * 76.245 - 0.0));
    EXPECT_DOUBLE_EQ(p.dx[5 * n2 + 10], t.D[1] * (t.G[0] * 76.245 - 0.0));
    // Column 8 sees tile columns 47 and 49, both red, so the difference is exactly zero.
    EXPECT_EQ(p.dx[5 * n2 + 8], 0.0);
    TestTile grey(kSide, true);
    for (int y = 50; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) grey.Set(x, y, 32768, 32768, 32768);
    ComputeDerivatives(kLuminanceChannel, t, p.view, &grey.image);
    // Grey fills rows 50 and below. Plane row 9 is tile row 49, with black above and grey below,
    // so dy is D[1] × (0 − G[0] × 32768). An equal grey's luminance is the grey itself, because
    // the weights 299, 587 and 114 add to 1000.
    EXPECT_DOUBLE_EQ(p.dy[9 * n2 + 3], t.D[1] * (0.0 - t.G[0] * 32768.0));
}

// A 16-bit step in the green channel checks both the sign convention of dy and the 16-bit scale.
TEST(ComputeDerivatives, DownwardGrowthIsPositiveInTheVerticalPlane) {
    TestTile tile(kSide, true);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) tile.Set(x, y, 0, y >= 50 ? 640 : 0, 0);
    Planes p(kSide);
    GaussianTables t;
    BuildGaussianTables(2.0, &t);
    ComputeDerivatives(1, t, p.view, &tile.image);
    const int n2 = kSide - 80;
    // D[1] is negative and the brighter side lies below, so both the difference (above minus
    // below) and D[k] are negative, and dy comes out positive.
    EXPECT_GT(p.dy[9 * n2 + 5], 0.0);
    EXPECT_NEAR(p.dx[9 * n2 + 5], 0.0, 1e-9);
    // 128 times the 8-bit step of 5.
    EXPECT_NEAR(p.dy[9 * n2 + 5], 0.955 * 128, 0.07);
}

// Any square tile of pixel kind 0, 3, 4 or 9, filled with noise that holds flat stretches.
struct NoiseTile {
    ImageBuffer image{};
    std::vector<uint8_t> bytes;

    NoiseTile(int side, int32_t kind, uint32_t seed) {
        // Grey8 is read as one channel; every other kind carries four.
        const int channels = kind == kPixelGrey8 ? 1 : 4;
        // Bytes per sample: 2 for RGBA16, 4 for float, and 1 otherwise.
        const int unit = kind == kPixelRGBA16 ? 2 : kind == kPixelRGBAFloat ? 4 : 1;
        image.rowLength[0] = side;
        image.levelHeight[0] = side;
        image.channels = channels;
        image.kind = kind;
        image.bytesPerPixel = channels * unit;
        bytes.assign(size_t(side) * side * channels * unit, 0);
        // As in TestTile, both pointers alias the byte vector.
        image.levelPixels[0] = image.pixels = bytes.data();
        uint32_t state = seed;
        // One generator step per sample; i counts samples, not bytes.
        for (size_t i = 0; i < size_t(side) * side * channels; ++i) {
            // Rows 30 to 49 repeat one value, so the derivatives there are sums of zeros.
            const size_t row = i / (size_t(side) * channels);
            // Rows 30 to 49 do not advance the state, so each of their samples repeats the value
            // left at the end of row 29.
            if (row < 30 || row >= 50) state = state * 1664525u + 1013904223u;
            // Drops the low 8 bits, whose periods are short in a power-of-two linear congruential
            // generator; 8-bit samples keep the next 8 bits.
            const uint32_t r = state >> 8;
            if (unit == 1) bytes[i] = uint8_t(r);
            if (unit == 2) {
                const uint16_t v = uint16_t(r);  // the whole 16-bit range, beyond the hosts' 32768
                std::memcpy(&bytes[i * 2], &v, 2);
            }
            if (unit == 4) {
                // r % 10000 lies in 0..9999, giving floats from -0.1 to about 1.15, so samples
                // fall on both sides of the 0 to 1 range.
                const float v = float(r % 10000) / 8000.0f - 0.1f;
                std::memcpy(&bytes[i * 4], &v, 4);
            }
        }
    }

    // The sample the pass reads at tile pixel (x, y).
    double Sample(int x, int y, int32_t channel) const {
        const int channels = image.channels;
        // Index of the pixel's first sample; the lambda multiplies it by the sample width in
        // bytes.
        const size_t at = (size_t(y) * image.rowLength[0] + x) * channels;
        auto value = [&](int c) -> double {
            if (image.kind == kPixelRGBA16) {
                uint16_t v;
                std::memcpy(&v, &bytes[(at + c) * 2], 2);
                return v;
            }
            if (image.kind == kPixelRGBAFloat) {
                float v;
                std::memcpy(&v, &bytes[(at + c) * 4], 4);
                return v;
            }
            return bytes[at + c];
        };
        // A one-channel tile returns its single sample, whatever channel is asked for.
        if (channels == 1) return value(0);
        if (image.kind == kPixelRGBAFloat) {
            // Float samples are scaled by 32768 to the 16-bit range. For luminance, the weights
            // 299, 587 and 114 times 32.768 give the weighted mean times 32768.
            if (channel >= 0) return value(channel) * 32768.0;
            return (299.0 * value(0) + 587.0 * value(1) + 114.0 * value(2)) * 32.768;
        }
        if (channel >= 0) return value(channel);
        // For integer kinds, the weighted sum is truncated to int32 before the 0.001 scale. Pure
        // red 255 gives 76245, then 76.245.
        return double(int32_t(299 * value(0) + 587 * value(1) + 114 * value(2))) * 0.001;
    }
};

// The pass written out term by term over whole smoothing planes: every sum starts from its first term (0 for
// the derivatives) and adds the later ones in increasing k. The pass itself keeps only the smoothed entries the
// derivatives read, in the smoothing planes as working memory, so only the derivative planes are compared.
void ReferencePass(const NoiseTile& tile, int32_t channel, const GaussianTables& t, Planes* p) {
    // Smoothing entry (r, c) sits at tile pixel (20 + c, 20 + r), and derivative entry (r, c) at
    // smoothing entry (20 + r, 20 + c). Side 100 gives planes of 60 and 20.
    const int side = tile.image.rowLength[0], n1 = side - 40, n2 = side - 80;
    for (int r = 0; r < n1; ++r)
        for (int c = 0; c < n1; ++c) {
            const int x = 20 + c, y = 20 + r;
            // a sums down the column (vertical smoothing) and b along the row. Both start from
            // G[0] times the centre sample, and the later terms are added in increasing k.
            double v = t.G[0] * tile.Sample(x, y, channel), h = v;
            // Smoothing uses G[0] to G[taps - 2], while the derivatives below use D[1] to D[taps -
            // 1].
            for (int k = 1; k <= t.taps - 2; ++k) {
                v += t.G[k] * (tile.Sample(x, y - k, channel) + tile.Sample(x, y + k, channel));
                h += t.G[k] * (tile.Sample(x - k, y, channel) + tile.Sample(x + k, y, channel));
            }
            p->a[size_t(r) * n1 + c] = v;
            p->b[size_t(r) * n1 + c] = h;
        }
    for (int r = 0; r < n2; ++r)
        for (int c = 0; c < n2; ++c) {
            // The smoothing entry lying under derivative entry (r, c).
            const size_t at = size_t(r + 20) * n1 + c + 20;
            double dx = 0.0, dy = 0.0;
            for (int k = 1; k <= t.taps - 1; ++k) {
                // dx differences plane a across the row and dy differences plane b down the
                // column, each as left or upper minus right or lower. With negative D[k], this
                // gives dy its positive sign for downward growth.
                dx += t.D[k] * (p->a[at - k] - p->a[at + k]);
                dy += t.D[k] * (p->b[at - size_t(k) * n1] - p->b[at + size_t(k) * n1]);
            }
            p->dx[size_t(r) * n2 + c] = dx;
            p->dy[size_t(r) * n2 + c] = dy;
        }
}

// Compares bytes, so -0.0 against 0.0, or NaNs with different payloads, count as different. Sizes
// are checked first, so memcmp never reads past the shorter plane.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Every instruction set must reproduce the reference bits exactly, so each must add its terms in
// the order ReferencePass does.
TEST(ComputeDerivatives, EveryInstructionSetGivesTheReferenceBits) {
    struct Case {
        int32_t kind;
        int side;
        double sigma;
        uint16_t channel;
    };
    // Sides that leave every remainder of the vector loops; sigmas from the fewest taps to the most.
    const Case cases[] = {
        {kPixelRGBA8, 81, 0.2, kLuminanceChannel},  {kPixelRGBA8, 123, 2.0, kLuminanceChannel},
        {kPixelRGBA8, 338, 2.0, kLuminanceChannel}, {kPixelRGBA8, 127, 10.0, kLuminanceChannel},
        {kPixelRGBA8, 126, 2.0, 1},                 {kPixelRGBA8, 125, 3.3, 2},
        {kPixelGrey8, 122, 2.0, kLuminanceChannel}, {kPixelRGBA16, 121, 2.0, kLuminanceChannel},
        {kPixelRGBA16, 124, 0.7, 0},                {kPixelRGBA16, 118, 2.0, 2},
        {kPixelRGBAFloat, 120, 2.0, kLuminanceChannel},
        {kPixelRGBAFloat, 119, 5.9, 2},
    };
    using Pass = int32_t (*)(uint16_t, const GaussianTables&, const DerivativePlanes&, const ImageBuffer*);
    // SSE2 is tested on every machine, AVX2 only where the processor has it, and the dispatched
    // pass last.
    std::vector<std::pair<const char*, Pass>> passes = {{"SSE2", ComputeDerivativesSse2}};
    if (platform::ProcessorHasAvx2()) passes.push_back({"AVX2", ComputeDerivativesAvx2});
    passes.push_back({"chosen", ComputeDerivatives});
    // The seed rises with each case, so no two tiles hold the same noise.
    uint32_t seed = 7;
    for (const Case& c : cases) {
        NoiseTile tile(c.side, c.kind, seed++);
        GaussianTables t;
        BuildGaussianTables(c.sigma, &t);
        // Maps the case to the channel that Sample takes: 0 for grey tiles, -1 for luminance, and
        // the channel number otherwise. The pass itself receives c.channel unchanged.
        const int32_t channel = c.kind == kPixelGrey8 ? 0 : c.channel == kLuminanceChannel ? -1 : c.channel;
        Planes reference(c.side);
        ReferencePass(tile, channel, t, &reference);
        for (const auto& [name, pass] : passes) {
            // Fresh planes for each pass, so nothing left by an earlier pass can make the bits
            // match.
            Planes p(c.side);
            pass(c.channel, t, p.view, &tile.image);
            const bool same = SameBits(p.dx, reference.dx) && SameBits(p.dy, reference.dy);
            EXPECT_TRUE(same) << name << ": kind " << c.kind << ", side " << c.side << ", sigma " << c.sigma
                              << ", channel " << c.channel;
        }
    }
}

// ComputeMagnitudes on every set must match EntryMagnitude bit for bit and leave the padding of
// each row untouched.
TEST(ComputeMagnitudes, EveryInstructionSetGivesTheBitsOfEachEntry) {
    // Rows of an odd length, planes with signed zeros and a NaN, divisors that are and are not powers of two.
    constexpr int64_t kRow = 23;
    constexpr int32_t kRows = 5, kColumns = 19;
    std::vector<double> dx(kRow * kRows), dy(kRow * kRows);
    uint32_t seed = 11;
    for (size_t i = 0; i < dx.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        dx[i] = (double(seed >> 8) / 16777216.0 - 0.5) * 50.0;
        // Every seventh dy entry is negative zero; the others are non-negative.
        dy[i] = i % 7 == 0 ? -0.0 : double(seed & 0xFFFF) / 3000.0;
    }
    // A NaN at row 1, column 7 (30 = 23 + 7), so its propagation is compared bit for bit too.
    dx[30] = std::nan("");
    using Magnitudes = void (*)(const double*, const double*, int64_t, int32_t, int32_t, double, double*);
    std::vector<std::pair<const char*, Magnitudes>> sets = {{"SSE2", ComputeMagnitudesSse2}};
    if (platform::ProcessorHasAvx2()) sets.push_back({"AVX2", ComputeMagnitudesAvx2});
    sets.push_back({"chosen", ComputeMagnitudes});
    // Each set runs with divisors 1, 2 and 3, and with three plane pairings: both, dx alone and dy
    // alone, the other being null.
    for (const auto& [name, magnitudes] : sets)
        for (double divisor : {1.0, 2.0, 3.0})
            for (auto [h, v] : {std::pair{dx.data(), dy.data()}, {dx.data(), nullptr}, {nullptr, dy.data()}}) {
                std::vector<double> out(dx.size(), 7.0);
                magnitudes(h, v, kRow, kRows, kColumns, divisor, out.data());
                for (int32_t r = 0; r < kRows; ++r)
                    for (int64_t c = 0; c < kRow; ++c) {
                        const int64_t q = r * kRow + c;
                        // memcmp compares bits, so signed zeros and NaNs must match exactly.
                        // Entries from kColumns on must still hold 7.0.
                        const double expected = c < kColumns ? EntryMagnitude(h, v, q, divisor) : 7.0;
                        ASSERT_EQ(std::memcmp(&out[q], &expected, sizeof expected), 0)
                            << name << ", divisor " << divisor << ", entry " << q;
                    }
            }
}

}  // namespace
}  // namespace qf
