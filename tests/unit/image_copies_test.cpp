// Copies, exchange and resampling between buffers; logarithms and level selection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ground/rects.h"
#include "image/accessors.h"
#include "image/copies.h"
#include "image/filtered_sampling.h"
#include "image/pyramid.h"
#include "image_test_support.h"

namespace qf {
namespace {

using test::OwnedImage;
using test::SincTable;
using test::Store;

// Writes only level 0; callers rebuild the pyramid before sampling coarser levels. Values stay
// within a byte for sizes up to 128.
void Gradient(ImageBuffer* b) {
    for (int32_t y = 0; y < b->levelHeight[0]; ++y)
        for (int32_t x = 0; x < b->rowLength[0]; ++x) SetPixelRGBA8(x, y, b, 0, x * 2, y * 2, (x + y) & 255, 200);
}

TEST(ImageLogs, FastAndExact) {
    // Exact at powers of two, 0 for inputs of 1 or less, and within 0.02 of log2 across 1.5..4000.
    // FloorLog2(0.3) is -2 because 0.25 <= 0.3 < 0.5.
    EXPECT_FLOAT_EQ(FastLog2(2.0f), 1.0f);
    EXPECT_FLOAT_EQ(FastLog2(8.0f), 3.0f);
    EXPECT_NEAR(FastLog2(3.0f), 1.6f, 1e-6f);
    EXPECT_EQ(FastLog2(0.5f), 0.0f);
    EXPECT_EQ(FastLog2(1.0f), 0.0f);
    EXPECT_EQ(FloorLog2(5.0f), 2);
    EXPECT_EQ(FloorLog2(0.3f), -2);
    EXPECT_EQ(Log2OfInt(1), 0.0f);
    EXPECT_EQ(Log2OfInt(8), 3.0f);
    EXPECT_FLOAT_EQ(Log2OfInt(20), std::log2(20.0f));
    EXPECT_FLOAT_EQ(Log2OfInt(1000), std::log2(1000.0f));
    for (float x = 1.5f; x < 4000.0f; x *= 1.37f) EXPECT_NEAR(FastLog2(x), std::log2(x), 0.02f) << x;
}

TEST(ImageCopies, SameSizeCopiesLevelZeroAndRebuilds) {
    OwnedImage source(128, 128, kPixelRGBA8, SincTable());
    OwnedImage target(128, 128, kPixelRGBA8, SincTable());
    Gradient(source.get());
    // Equal sizes copy level 0 byte for byte and rebuild the target's pyramid, so once the source
    // is rebuilt the two whole blocks match.
    CopyImageBuffer(source.get(), target.get());
    EXPECT_EQ(std::memcmp(source->levelPixels[0], target->levelPixels[0], 128 * 128 * 4), 0);
    EXPECT_EQ(target->pyramidState, kPyramidRebuilt);
    RebuildPyramid(source.get());
    EXPECT_EQ(std::memcmp(source->pixels, target->pixels, size_t(source->totalBytes)), 0);
}

TEST(ImageCopies, DifferentSizesResampleHalfwayBetweenLevels) {
    OwnedImage source(128, 128, kPixelRGBA8, SincTable());
    OwnedImage target(64, 64, kPixelRGBA8, SincTable());
    Gradient(source.get());
    RebuildPyramid(source.get());
    CopyImageBuffer(source.get(), target.get());
    // log2(128 / 64) - 0.5: levels 0 and 1 blended halfway, alpha full.
    for (int32_t y : {0, 17, 63}) {
        for (int32_t x : {0, 31, 63}) {
            float c[4];
            // (2x + 1) / 128 is the centre of target pixel x in unit coordinates; the target
            // forces alpha to 255 though the gradient's alpha is 200.
            SampleNormalised(source.get(), 0, 0.5f, (2 * x + 1) / 128.0f, (2 * y + 1) / 128.0f, c);
            int32_t p[4];
            GetPixelRGBA8(x, y, target.get(), 0, &p[0], &p[1], &p[2], &p[3]);
            EXPECT_EQ(p[0], FloatToByte(c[0]));
            EXPECT_EQ(p[2], FloatToByte(c[2]));
            EXPECT_EQ(p[3], 255);
        }
    }
    EXPECT_EQ(target->pyramidState, kPyramidRebuilt);
}

void Noise(ImageBuffer* b, uint32_t seed) {
    for (int32_t y = 0; y < b->levelHeight[0]; ++y)
        for (int32_t x = 0; x < b->rowLength[0]; ++x) {
            // A linear congruential step with an xor-shift gives reproducible pixel words per
            // seed.
            seed = seed * 1664525u + 1013904223u;
            SetPixelWord(x, y, b, 0, seed ^ (seed >> 13));
        }
}

// Compares level 0 only, and takes its size from a, so b must be at least as large.
bool SameLevel0Words(const ImageBuffer* a, const ImageBuffer* b) {
    for (int32_t y = 0; y < a->levelHeight[0]; ++y)
        for (int32_t x = 0; x < a->rowLength[0]; ++x)
            if (ReadPixelWord(x, y, a, 0) != ReadPixelWord(x, y, b, 0)) return false;
    return true;
}

TEST(ImageCopies, ResamplingGivesTheWordsOfSamplingEachPoint) {
    struct Case {
        int32_t sourceWidth, sourceHeight, periodic, kernel;
        int32_t targetWidth, targetHeight;
        Rect16 rect;  // inside the target; empty: the whole target
        float bias;
    };
    // Down and up, both kernels, every periodic mode, a rectangle inside the target, a ratio that lands on
    // the last level exactly, and sources and targets across the tiles' edges.
    const Case cases[] = {
        {300, 200, 0, 0, 97, 61, {}, 0.5f},      {300, 200, 1, 0, 160, 150, {}, 0.5f},
        {131, 77, 2, 1, 300, 170, {}, 0.5f},     {200, 133, 0, 1, 50, 40, {}, 0.0f},
        {256, 256, 1, 0, 90, 90, {5, 7, 60, 80}, 0.5f}, {64, 64, 0, 0, 1, 1, {}, 0.0f},
        {64, 48, 2, 0, 3, 2, {}, -0.25f},        {1100, 600, 1, 0, 700, 530, {}, 0.5f},
        {1500, 90, 0, 1, 600, 40, {3, 500, 37, 590}, 0.0f},
    };
    FilterKernelTable gauss;
    BuildGaussKernel(&gauss);
    uint32_t seed = 3;
    for (const Case& c : cases) {
        for (Store store : {Store::Flat, Store::Tiled}) {
            FilterKernelTable* kernels = c.kernel == 0 ? SincTable() : &gauss;
            OwnedImage source(kernels, store), target(c.targetWidth, c.targetHeight, kPixelRGBA8, kernels, store),
                expected(c.targetWidth, c.targetHeight, kPixelRGBA8, kernels, store);
            ASSERT_TRUE(source.Create(c.sourceWidth, c.sourceHeight, kPixelRGBA8, c.periodic));
            Noise(source.get(), seed++);
            RebuildPyramid(source.get());
            Rect16 from, to = c.rect;
            LevelRect(source.get(), 0, &from);
            if (RectWidth(to) <= 0) LevelRect(target.get(), 0, &to);
            ResampleImageBuffer(source.get(), target.get(), &from, &to, c.bias);

            // Point by point, as the samplers are called one sample at a time.
            float level =
                float(std::log(double(RectWidth(from)) / double(RectWidth(to))) * 1.442695040888963) - c.bias;
            if (!(level > 0.0f)) level = 0.0f;
            if (level > float(source->lastLevel)) level = float(source->lastLevel);
            const int32_t l = int32_t(level);
            const int32_t w = RectWidth(to), h = RectHeight(to);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    float s[4];
                    // Sample points are target pixel centres over the target rect, in unit
                    // coordinates of the whole source.
                    SampleNormalised(source.get(), l, level - float(l), float(2 * x + 1) / float(2 * w),
                                     float(2 * y + 1) / float(2 * h), s);
                    SetPixelRGBA8(to.left + x, to.top + y, expected.get(), 0, FloatToByte(s[0]), FloatToByte(s[1]),
                                  FloatToByte(s[2]), 255);
                }
            EXPECT_TRUE(SameLevel0Words(target.get(), expected.get()))
                << c.sourceWidth << " x " << c.sourceHeight << " to " << c.targetWidth << " x " << c.targetHeight
                << (store == Store::Tiled ? ", tiled" : ", flat");
        }
    }
}

TEST(ImageCopies, KindsThatDoNotMatchCopyNothing) {
    OwnedImage source(16, 16, kPixelRGBA8, SincTable());
    OwnedImage target(16, 16, kPixelRGBA16, SincTable());
    Gradient(source.get());
    // RGBA8 into RGBA16 of the same size copies nothing, so the target stays zero but is still
    // marked rebuilt.
    CopyImageBuffer(source.get(), target.get());
    int32_t c[4];
    GetPixelRGBA16(5, 5, target.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(target->pyramidState, kPyramidRebuilt);
    // Four-byte pixels of another kind are not a block copy either: packed bytes are no floats.
    OwnedImage floats(16, 16, kPixelGreyFloat, SincTable());
    CopyImageBuffer(source.get(), floats.get());
    EXPECT_EQ(GetPixelGreyFloat(5, 5, floats.get(), 0), 0.0f);
}

TEST(ImageCopies, ResamplingConvertsIntoTheTargetsKind) {
    // A copy into a target of another size and kind converts each sample into the target's own pixels
    // (grey from 77 r + 150 g + 28 b) instead of writing packed 4-byte words into smaller ones.
    OwnedImage source(16, 16, kPixelRGBA8, SincTable());
    Gradient(source.get());
    RebuildPyramid(source.get());
    OwnedImage grey(8, 8, kPixelGrey8, SincTable());
    OwnedImage wide(8, 8, kPixelRGBA16, SincTable());
    CopyImageBuffer(source.get(), grey.get());
    CopyImageBuffer(source.get(), wide.get());
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            float c[4];
            SampleNormalised(source.get(), 0, 0.5f, (2 * x + 1) / 16.0f, (2 * y + 1) / 16.0f, c);
            const int32_t r = FloatToByte(c[0]), g = FloatToByte(c[1]), b = FloatToByte(c[2]);
            // Grey is the weighted sum shifted down 8 bits: r = g = b = 100 gives 255 x 100 =
            // 25500, then 99.
            ASSERT_EQ(GetPixelGrey8(x, y, grey.get(), 0), (77 * r + 150 * g + 28 * b) >> 8) << x << "," << y;
            int32_t w[4];
            GetPixelRGBA16(x, y, wide.get(), 0, &w[0], &w[1], &w[2], &w[3]);
            // 16-bit channels are the float times 32768, truncated, with alpha full at 32768.
            ASSERT_EQ(w[0], int32_t(c[0] * 32768.0f));
            ASSERT_EQ(w[3], 32768);
        }
    }
}

TEST(ImageCopies, SwapAndLayoutCopy) {
    OwnedImage a(20, 10, kPixelRGBA8), b(20, 10, kPixelRGBA8), c(20, 11, kPixelRGBA8);
    SetPixelRGBA8(1, 1, a.get(), 0, 1, 2, 3, 4);
    void* blockA = a->pixels;
    // Matching layouts exchange blocks: b now owns a's block and a reads the zeroed one.
    SwapImageBuffers(a.get(), b.get());
    EXPECT_EQ(b->pixels, blockA);
    EXPECT_EQ(ReadPixelWord(1, 1, b.get(), 0), 0x01020304u);
    EXPECT_EQ(ReadPixelWord(1, 1, a.get(), 0), 0u);
    ASSERT_NE(c->lastLevel, a->lastLevel + 10);
    void* blockC = c->pixels;
    // c is 11 high against 10, so the layouts differ and nothing moves.
    SwapImageBuffers(a.get(), c.get());  // different layouts: nothing
    EXPECT_EQ(c->pixels, blockC);
    b->pyramidState = kPyramidRectRebuilt;
    // CopySameLayout copies the pixels and also the pyramid state.
    CopySameLayout(b.get(), a.get());
    EXPECT_EQ(ReadPixelWord(1, 1, a.get(), 0), 0x01020304u);
    EXPECT_EQ(a->pyramidState, kPyramidRectRebuilt);
    EXPECT_TRUE(SameSize(a.get(), b.get()));
    EXPECT_FALSE(SameSize(a.get(), c.get()));
}

TEST(FootprintLevels, DistancesWrapAndCache) {
    OwnedImage img(100, 100, kPixelRGBA8);
    // The shorter way round: 0.95 to 0.05 is 10 pixels, level log2(10).
    EXPECT_NEAR(FootprintLevelOfPoints(0.95f, 0.5f, 0.95f, 0.5f, 0.05f, 0.5f, img.get()), FastLog2(10.0f), 1e-6f);
    EXPECT_EQ(FootprintLevelOfPoints(-1.0f, 0.5f, 0.2f, 0.5f, 0.05f, 0.5f, img.get()), 0.0f);
    FootprintLevelCache cache{3.7f, 1};
    // While hold is set, the cached 3.7 is used and truncated to 3, whatever the points.
    EXPECT_EQ(FootprintLevelCached(0.0f, 0.0f, 0.9f, 0.9f, 0.5f, 0.5f, img.get(), 0.0f, &cache), 3);
    cache.hold = 0;
    // 0.5 to 0.59 spans 9 pixels, log2 9 = 3.17, so level 3, stored as 3.0; 0.4 of a pixel then
    // gives 0.
    EXPECT_EQ(FootprintLevelCached(0.5f, 0.5f, 0.5f, 0.5f, 0.59f, 0.5f, img.get(), 0.0f, &cache), 3);
    EXPECT_EQ(cache.level, 3.0f);
    EXPECT_EQ(FootprintLevelCached(0.5f, 0.5f, 0.5f, 0.5f, 0.504f, 0.5f, img.get(), 0.0f, &cache), 0);

    FootprintRecord f{1.0f, 100.0f, 50.0f, kWrapPeriodic, 0.8f, 0.1f, -0.7f, 0.0f, 0};
    // Periodic wrapping takes the shorter way round: 0.8 becomes -0.2 and -0.7 becomes 0.3, scaled
    // by 100 to -20 and 30, while 0.1 x 50 = 5. Clamped, 0.8 stays 80, which sets tooLarge.
    ScaleFootprint(&f);
    EXPECT_NEAR(f.d0, -20.0f, 1e-4f);
    EXPECT_NEAR(f.d2, 30.0f, 1e-4f);
    EXPECT_NEAR(f.d1, 5.0f, 1e-5f);
    EXPECT_EQ(f.tooLarge, 0);
    FootprintRecord g{1.0f, 100.0f, 50.0f, kWrapClamp, 0.8f, 0.1f, 0.0f, 0.0f, 0};
    ScaleFootprint(&g);
    EXPECT_NEAR(g.d0, 80.0f, 1e-4f);
    EXPECT_EQ(g.tooLarge, 1);
}

}  // namespace
}  // namespace qf
