// The filter-kernel table, the 5 x 5 filtered samplers, trilinear and wrapped sampling, and the point and
// bilinear samplers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "image/accessors.h"
#include "image/filtered_sampling.h"
#include "image/kernel_table.h"
#include "image/pyramid.h"
#include "image/sampling.h"
#include "image_test_support.h"

namespace qf {
namespace {

using test::OwnedImage;
using test::SincTable;

void Fill(ImageBuffer* b, int32_t level, int32_t c0, int32_t c1, int32_t c2, int32_t c3) {
    for (int32_t y = 0; y < b->levelHeight[level]; ++y)
        for (int32_t x = 0; x < b->rowLength[level]; ++x) SetPixel(x, y, b, level, c0, c1, c2, c3);
}

// Copies a float's bits into an int32 so float colours can pass through the integer channel
// arguments of SetPixel.
int32_t Bits(float f) {
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}

// The two-lobe Lanczos kernel averaged over twenty sub-positions, in double throughout.
double ReferenceSincWeight(int32_t phase, int32_t tap) {
    // The Lanczos window of two lobes: sin(pi t)/(pi t) times sin(pi t/2)/(pi t/2). It is 1 at t =
    // 0 and 0 outside (-2, 2).
    auto w = [](double t) {
        if (t == 0.0) return 1.0;
        if (t <= -2.0 || t >= 2.0) return 0.0;
        const double pi = 3.141592653;
        return std::sin(pi * t) / (pi * t) * std::sin(pi * t / 2) / (pi * t / 2);
    };
    double sums[5] = {};
    for (int s = 0; s < 20; ++s)
        for (int k = 0; k < 5; ++k) sums[k] += w(phase / 128.0 - 2.0 - s / 21.0 + k);
    // Dividing by the five-tap total makes each phase's weights sum to 1.
    return sums[tap] / (sums[0] + sums[1] + sums[2] + sums[3] + sums[4]);
}

TEST(FilterKernelTable, EveryPhaseSumsExactlyAndMatchesItsKernel) {
    for (int which = 0; which < 2; ++which) {
        FilterKernelTable table;
        SelectFilterKernel(&table, which);
        for (int32_t p = 0; p < kKernelPhases; ++p) {
            int32_t sum1 = 0, sum2 = 0;
            float sum0 = 0.0f;
            for (int32_t k = 0; k < kKernelTaps; ++k) {
                // Sets 1 and 2 are integer forms that must sum to exactly 2048 and 32768. Set 0 is
                // the float form, and set 3 must equal set 0 entry for entry.
                sum1 += KernelWeightInt(&table, 1, k, p);
                sum2 += KernelWeightInt(&table, 2, k, p);
                sum0 += KernelWeightFloat(&table, 0, k, p);
                EXPECT_EQ(table.entries[KernelEntryIndex(0, k, p)], table.entries[KernelEntryIndex(3, k, p)]);
                // Taps 0..3 are the float weight times 2048, truncated. Tap 4 is not held to this,
                // which leaves room for the exact 2048 total.
                if (k < 4) EXPECT_EQ(KernelWeightInt(&table, 1, k, p), int32_t(KernelWeightFloat(&table, 0, k, p) * 2048.0f));
                if (which == 0) EXPECT_NEAR(KernelWeightFloat(&table, 0, k, p), ReferenceSincWeight(p, k), 2e-6) << p << " " << k;
            }
            ASSERT_EQ(sum1, 2048) << "kernel " << which << " phase " << p;
            ASSERT_EQ(sum2, 32768) << "kernel " << which << " phase " << p;
            EXPECT_NEAR(sum0, 1.0f, 1e-6f);
        }
        if (which == 1) {
            // The Gaussian is symmetric about the sampled position: on a pixel centre taps 1 and 3 agree.
            EXPECT_EQ(KernelWeightInt(&table, 1, 1, 64), KernelWeightInt(&table, 1, 3, 64));
            EXPECT_EQ(KernelWeightInt(&table, 1, 0, 64), 0);
        }
    }
    FilterKernelTable table;
    // InitFilterKernelTable must produce the same bytes as the shared sinc table.
    InitFilterKernelTable(&table);
    EXPECT_EQ(std::memcmp(&table, SincTable(), sizeof table), 0);
    SelectFilterKernel(&table, 7);  // any other choice leaves the table as it is
    EXPECT_EQ(std::memcmp(&table, SincTable(), sizeof table), 0);
}

TEST(FilteredSampling, AConstantLevelSamplesToItselfEverywhere) {
    for (int32_t periodic : {0, 1, 2}) {
        SCOPED_TRACE(periodic);
        OwnedImage rgba8(20, 16, kPixelRGBA8, SincTable());
        OwnedImage rgba16(20, 16, kPixelRGBA16, SincTable());
        OwnedImage rgbaf(20, 16, kPixelRGBAFloat, SincTable());
        OwnedImage grey(20, 16, kPixelGrey8, SincTable());
        for (ImageBuffer* b : {rgba8.get(), rgba16.get(), rgbaf.get(), grey.get()}) b->periodicMode = periodic;
        Fill(rgba8.get(), 0, 200, 17, 0, 255);
        Fill(rgba16.get(), 0, 32768, 1234, 0, 32768);
        Fill(rgbaf.get(), 0, Bits(0.75f), Bits(0.0f), Bits(1.0f), Bits(1.0f));
        Fill(grey.get(), 0, 99, 0, 0, 0);
        // The positions include -0.4 and 19.0, at or past the edges. Clamped or wrapped taps still
        // read the constant, so integer kinds return it exactly, on the 0..255 or 16-bit scale
        // rather than normalised.
        for (float x : {-0.4f, 0.0f, 0.5f, 1.3f, 9.7f, 18.9f, 19.0f}) {
            for (float y : {0.0f, 7.25f, 15.0f}) {
                float c[4];
                SampleFilteredRGBA8(rgba8.get(), 0, x, y, &c[0], &c[1], &c[2], &c[3]);
                EXPECT_EQ(c[0], 200.0f);
                EXPECT_EQ(c[1], 17.0f);
                EXPECT_EQ(c[3], 255.0f);
                SampleFiltered16(rgba16.get(), 0, x, y, &c[0], &c[1], &c[2], &c[3]);
                EXPECT_EQ(c[0], 32768.0f);
                EXPECT_EQ(c[1], 1234.0f);
                SampleFilteredFloat(rgbaf.get(), 0, x, y, &c[0], &c[1], &c[2], &c[3]);
                EXPECT_NEAR(c[0], 0.75f, 1e-6f);
                EXPECT_NEAR(c[2], 1.0f, 1e-6f);
                EXPECT_EQ(SampleFilteredGrey8(grey.get(), 0, x, y), 99.0f);
            }
        }
    }
}

TEST(FilteredSampling, TapsSitAroundTheCentrePixel) {
    const FilterKernelTable* t = SincTable();
    OwnedImage img(30, 30, kPixelGrey8, SincTable());
    // On a pixel centre (x = 10.0, phase 64) the taps read columns 8..12: column 12 is tap 0.
    SetPixelGrey8(12, 10, img.get(), 0, 200);
    // 2.3841858e-7 is 2^-22, which undoes the two integer weights scaled by 2048. The taps run
    // right to left, so column 12 is horizontal tap 0, while row 10 is vertical tap 2.
    const float expected = float(200 * KernelWeightInt(t, 1, 0, 64) * KernelWeightInt(t, 1, 2, 64)) * 2.3841858e-7f;
    EXPECT_EQ(SampleFilteredGrey8(img.get(), 0, 10.0f, 10.0f), expected);
    SetPixelGrey8(12, 10, img.get(), 0, 0);
    SetPixelGrey8(13, 10, img.get(), 0, 200);
    SetPixelGrey8(10, 13, img.get(), 0, 200);
    // Column 13 and row 13 lie outside the 5 x 5 window (8..12), so they add nothing.
    EXPECT_EQ(SampleFilteredGrey8(img.get(), 0, 10.0f, 10.0f), 0.0f);
    // Row 8 is weighted by vertical tap 4.
    SetPixelGrey8(10, 8, img.get(), 0, 100);
    const float above = float(100 * KernelWeightInt(t, 1, 2, 64) * KernelWeightInt(t, 1, 4, 64)) * 2.3841858e-7f;
    EXPECT_EQ(SampleFilteredGrey8(img.get(), 0, 10.0f, 10.0f), above);
}

TEST(FilteredSampling, PeriodicModesDecideWhereBorderTapsComeFrom) {
    struct Case {
        int32_t periodic;
        bool columnWraps, rowWraps;
    };
    // Mode 0 wraps nothing, mode 1 wraps both axes, and mode 2 wraps only columns. The bright
    // pixels on the far edges show up only through a wrapped tap.
    for (const Case& c : {Case{0, false, false}, Case{1, true, true}, Case{2, true, false}}) {
        SCOPED_TRACE(c.periodic);
        OwnedImage img(100, 100, kPixelRGBA8, SincTable());
        img->periodicMode = c.periodic;
        SetPixelRGBA8(99, 50, img.get(), 0, 255, 255, 255, 255);
        SetPixelRGBA8(50, 99, img.get(), 0, 255, 255, 255, 255);
        float h[4], v[4];
        SampleFilteredRGBA8(img.get(), 0, 0.5f, 50.0f, &h[0], &h[1], &h[2], &h[3]);
        SampleFilteredRGBA8(img.get(), 0, 50.0f, 0.5f, &v[0], &v[1], &v[2], &v[3]);
        EXPECT_EQ(h[0] != 0.0f, c.columnWraps);
        EXPECT_EQ(v[0] != 0.0f, c.rowWraps);
    }
}

TEST(FilteredSampling, TrilinearBlendsTwoLevels) {
    OwnedImage img(16, 16, kPixelRGBA8, SincTable());
    Fill(img.get(), 0, 10, 10, 10, 10);
    Fill(img.get(), 1, 90, 90, 90, 90);
    float c[4];
    // The third argument blends level toward level + 1: 0 gives level 0 (10) and 1 gives level 1
    // (90).
    SampleTrilinearRGBA8(img.get(), 0, 0.0f, 0.3f, 0.6f, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 10.0f);
    SampleTrilinearRGBA8(img.get(), 0, 1.0f, 0.3f, 0.6f, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 90.0f);
    // A level of -3 gives 50, the midpoint of levels 0 and 1, so the entry treats it as level 0.
    SampleTrilinearRGBA8Entry(img.get(), -3, 0.5f, 0.3f, 0.6f, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 50.0f);
    // A level beyond the last but one uses the last two.
    Fill(img.get(), img->lastLevel - 1, 40, 40, 40, 40);
    Fill(img.get(), img->lastLevel, 60, 60, 60, 60);
    // Level 99 is limited to the last pair, so a blend of 0 returns lastLevel - 1 (40).
    SampleTrilinearRGBA8(img.get(), 99, 0.0f, 0.5f, 0.5f, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 40.0f);
}

TEST(FilteredSampling, DispatchByKindAndNormalisation) {
    OwnedImage grey(8, 8, kPixelGrey8, SincTable());
    Fill(grey.get(), 0, 51, 0, 0, 0);
    float c[4];
    SampleByKind(grey.get(), 0, 0.0f, 0.5f, 0.5f, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 51.0f);
    // A grey sample is copied into all three colour channels, and alpha comes back as full 255.
    EXPECT_EQ(c[2], 51.0f);
    EXPECT_EQ(c[3], 255.0f);
    SampleNormalised(grey.get(), 0, 0.0f, 0.5f, 0.5f, c);
    // 51 / 255 gives 0.2. Grey16 is not handled by SampleNormalised and comes back all zeros.
    EXPECT_FLOAT_EQ(c[0], 0.2f);
    EXPECT_FLOAT_EQ(c[3], 1.0f);
    OwnedImage grey16(8, 8, kPixelGrey16, SincTable());
    Fill(grey16.get(), 0, 1000, 0, 0, 0);
    SampleNormalised(grey16.get(), 0, 0.0f, 0.5f, 0.5f, c);
    EXPECT_EQ(c[0], 0.0f);
    EXPECT_EQ(c[3], 0.0f);
    OwnedImage wide(8, 8, kPixelRGBA16, SincTable());
    Fill(wide.get(), 0, 16384, 32768, 0, 32768);
    SampleNormalised(wide.get(), 0, 0.0f, 0.1f, 0.9f, c);
    // RGBA16 divides by 32768: 16384 gives 0.5 and 32768 gives 1.0.
    EXPECT_EQ(c[0], 0.5f);
    EXPECT_EQ(c[1], 1.0f);
    // Without a kernel table nothing is sampled.
    OwnedImage bare(8, 8, kPixelRGBA8);
    Fill(bare.get(), 0, 9, 9, 9, 9);
    SampleByKind(bare.get(), 0, 0.0f, 0.5f, 0.5f, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 0.0f);
}

TEST(FilteredSampling, WrappedReductionKeepsAFlatLevelFlat) {
    OwnedImage img(20, 12, kPixelRGBA8, SincTable());
    Fill(img.get(), 0, 128, 64, 32, 255);
    float c[4];
    // The normalised coordinates 0.99 and 0.01 sit near the wrap seam. A flat level still returns
    // 128/255.
    SampleWrapped(0.99f, 0.01f, img.get(), 0, c);
    EXPECT_FLOAT_EQ(c[0], 128.0f / 255.0f);
    Rect16 r{-5, -5, 1000, 1000};
    ReduceLevelWrapped(img.get(), 0, &r);
    // The rectangle is clipped to the size of level 1.
    EXPECT_EQ(r.right, img->rowLength[1]);
    EXPECT_EQ(r.bottom, img->levelHeight[1]);
    int32_t p[4];
    GetPixelRGBA8(img->rowLength[1] - 1, 0, img.get(), 1, &p[0], &p[1], &p[2], &p[3]);
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_NEAR(p[2], 32, 1);
    EXPECT_NEAR(p[3], 255, 1);
}

TEST(FootprintSampling, CachedLevelsAndOutsidePoints) {
    OwnedImage img(64, 64, kPixelRGBA8, SincTable());
    for (int32_t l = 0; l <= img->lastLevel; ++l) Fill(img.get(), l, 10 * l, 0, 0, 255);
    // level 2.0 with hold 1 makes the first call use the cached level as it is. Each level l was
    // filled with red 10 * l.
    FootprintLevelCache cache{2.0f, 1};
    float out[4];
    SampleFootprint(0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0, img.get(), out, 0.0f, &cache);
    EXPECT_FLOAT_EQ(out[0], 20.0f / 255.0f);
    // Eight pixels across: level 3.
    cache.hold = 0;
    // With the hold cleared, a footprint of 8 of the 64 pixels picks level log2(8) = 3, which
    // gives 30/255.
    SampleFootprint(8.0f / 64, 0.0f, 0.0f, 8.0f / 64, 0.5f, 0.5f, 0, img.get(), out, 0.0f, &cache);
    EXPECT_FLOAT_EQ(out[0], 30.0f / 255.0f);
    img->wrapMode = kWrapOutside;
    // With kWrapOutside, a point at 1.5 is off the image, so every channel is 0.
    SampleFootprint(0.0f, 0.0f, 0.0f, 0.0f, 1.5f, 0.5f, 0, img.get(), out, 0.0f, &cache);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[3], 0.0f);
    // A round footprint takes one trilinear sample at the computed level and writes it to the cache.
    img->wrapMode = kWrapClamp;
    SampleAnisotropic(4.0f / 64, 0.0f, 0.0f, 4.0f / 64, 0.5f, 0.5f, 0, img.get(), out, 0.0f, &cache);
    EXPECT_NEAR(cache.level, 2.0f, 0.05f);
    EXPECT_NEAR(out[0], 20.0f / 255.0f, 1.5f / 255.0f);
}

TEST(BilinearSampling, PositionsAndClamping) {
    OwnedImage img(8, 4, kPixelRGBA8);
    for (int32_t x = 0; x < 8; ++x)
        for (int32_t y = 0; y < 4; ++y) SetPixelRGBA8(x, y, img.get(), 0, 10 * x, 50 * y, 0, 255);
    int32_t c[4];
    // Pixel centres sit on integer coordinates, so (3, 2) returns that pixel exactly: red 30,
    // green 100.
    SampleBilinear(3.0f, 2.0f, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 30);
    EXPECT_EQ(c[1], 100);
    SampleBilinear(-1.0f, 0.0f, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 0);
    // x = 7.5 clamps to the last column (red 70). y = 0.5 blends rows 0 and 1 for green 25.
    SampleBilinear(7.5f, 0.5f, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 70);
    EXPECT_EQ(c[1], 25);
    // Fixed-point coordinates use 32768 per pixel, so 5.5 blends columns 5 and 6: (50 + 60) / 2 =
    // 55.
    SampleBilinearFixed(32768 * 5 + 16384, 0, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 55);
    SampleBilinearFixed(-1, 0, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 0);
    // Normalised 0.5 on the 8 x 4 level is pixel position (3.5, 1.5), giving red 35 and green 75.
    SampleBilinearNormalised(0.5f, 0.5f, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 35);
    EXPECT_EQ(c[1], 75);

    OwnedImage floats(4, 4, kPixelRGBAFloat);
    SetPixelRGBAFloat(1, 1, floats.get(), 0, 1.0f, 0.0f, 0.0f, 1.0f);
    float f[4];
    // Halfway between pixels 0 and 1 on both axes, the single pixel at (1, 1) gets a quarter of
    // the weight.
    SampleBilinearRGBAFloat(0.5f, 0.5f, floats.get(), 0, &f[0], &f[1], &f[2], &f[3]);
    EXPECT_FLOAT_EQ(f[0], 0.25f);
    OwnedImage greyf(4, 4, kPixelGreyFloat);
    SetPixelGreyFloat(3, 3, greyf.get(), 0, 2.0f);
    EXPECT_FLOAT_EQ(SampleBilinearGreyFloat(2.5f, 3.0f, greyf.get(), 0), 1.0f);
}

TEST(BilinearSampling, MipLevelsAndPointSamples) {
    OwnedImage img(8, 8, kPixelRGBA8);
    Fill(img.get(), 0, 100, 0, 0, 0);
    Fill(img.get(), 1, 200, 0, 0, 0);
    int32_t c[4];
    SampleMipBilinear(img.get(), 0, 0.0f, 0.5f, 0.5f, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 100);
    SampleMipBilinear(img.get(), 0, 0.25f, 0.5f, 0.5f, &c[0], &c[1], &c[2], &c[3]);
    // A blend of 0.25 between 100 and 200 gives 125. Level 50 at 777 is limited to lastLevel - 1
    // and returns its 7.
    EXPECT_EQ(c[0], 125);
    Fill(img.get(), img->lastLevel - 1, 7, 0, 0, 0);
    SampleMipBilinear(img.get(), 50, 0.0f, 0.5f, 0.5f, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 7);

    SetPixelRGBA8(7, 3, img.get(), 0, 1, 2, 3, 4);
    float f[4];
    // With kWrapClamp, u = 1.5 clamps to column 7. The raw channel values 1 and 4 come back
    // without scaling.
    SamplePointNormalised(1.5f, 3.5f / 8, img.get(), 0, f, kWrapClamp);
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_EQ(f[3], 4.0f);
    SamplePointNormalised(1.5f, 3.5f / 8, img.get(), 0, f, kWrapOutside);
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_EQ(f[3], 0.0f);
}

TEST(Upsampling, EnlargementTexels) {
    OwnedImage img(4, 4, kPixelRGBA8);
    for (int32_t x = 0; x < 4; ++x)
        for (int32_t y = 0; y < 4; ++y) SetPixelRGBA8(x, y, img.get(), 0, 11 * x + 1, 20 * y, 0, 255);
    int32_t c[4];
    UpsampleTexelRGBA8(4, 2, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    // Even target coordinates hit source pixel (x/2, y/2) exactly: (4, 2) reads (2, 1).
    EXPECT_EQ(c[0], 23);
    EXPECT_EQ(c[1], 20);
    UpsampleTexelRGBA8(5, 2, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    // An odd coordinate averages source x/2 and x/2 + 1 with a shift: columns 2 and 3.
    EXPECT_EQ(c[0], (23 + 34) >> 1);
    UpsampleTexelRGBA8(7, 0, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 34);  // clamped: the last pixel with itself
    UpsampleTexelRGBA8Wrapped(7, 0, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], (34 + 1) >> 1);  // the last pixel with pixel 0 of the row
    UpsampleTexelRGBA8(3, 3, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    // Both coordinates odd: rows 1 and 2 of columns 1 and 2 are averaged pairwise, then the two
    // averages are averaged.
    EXPECT_EQ(c[1], ((20 + 20) / 2 + (40 + 40) / 2) >> 1);

    Fill(img.get(), 0, 77, 1000, 3, 255);
    for (int32_t x = 0; x < 4; ++x) {
        for (int32_t y = 0; y < 4; ++y) {
            UpsampleSmoothTexel(x, y, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
            EXPECT_EQ(c[0], 77);
            EXPECT_EQ(c[3], 255);
        }
    }
    OwnedImage grey(4, 4, kPixelGrey8);
    Fill(grey.get(), 0, 9, 0, 0, 0);
    SetPixelGrey8(0, 0, grey.get(), 0, 201);
    // At the wrapped right edge, column 3 (9) is paired with column 0 (201).
    EXPECT_EQ(UpsampleTexelGrey8Wrapped(7, 0, grey.get(), 0), (9 + 201) >> 1);
    EXPECT_EQ(UpsampleSmoothChannel(5, 5, grey.get(), 0), 9);
    // The expected value gives the pixel at (0, 0) 289 of 324 parts (256 + 16 + 16 + 1) and its
    // neighbours of 9 the other 35. At (5, 5) every part is 9.
    EXPECT_EQ(UpsampleSmoothChannel(0, 0, grey.get(), 0), (201 * (256 + 16 + 16 + 1) + 9 * (324 - 289)) / 324);
}

TEST(Texels, WordsAndFloats) {
    OwnedImage img(4, 4, kPixelGreyFloat);
    SetTexelFloat(1, 1, img.get(), 0, 2.5f);
    SetTexelFloat(4, 1, img.get(), 0, 9.0f);
    EXPECT_EQ(GetTexelFloat(1, 1, img.get(), 0), 2.5f);
    // Out-of-range reads return 0. The out-of-range write at 826 must not disturb any pixel that
    // is read.
    EXPECT_EQ(GetTexelFloat(-3, 9, img.get(), 0), 0.0f);
    PutTexelWord(2, 2, img.get(), 0, -7);
    // A texel word is a raw 32-bit integer stored in the float buffer and read back unchanged.
    EXPECT_EQ(ReadTexelWord(2, 2, img.get(), 0), -7);
    EXPECT_EQ(GetTexelWord(9, 9, img.get(), 0), 0);
    OwnedImage grey(4, 4, kPixelGrey8);
    PutTexelWord(0, 0, grey.get(), 0, -1);  // a one-byte level has no 32-bit texels
    EXPECT_EQ(GetPixelGrey8(0, 0, grey.get(), 0), 0);
}

}  // namespace
}  // namespace qf
