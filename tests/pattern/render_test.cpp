// The pattern's row kernels: zoom and fold factors, palette indexes of chosen pixels against an independent
// model, the stated limits of the mixers and sharpening, aspect, preview sampling, the palette tables, the
// strip and the smoothed colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "filters/pattern/pattern_definition.h"
#include "filters/pattern/pattern_palette.h"
#include "filters/pattern/pattern_parameters.h"
#include "filters/pattern/pattern_rows.h"
#include "ground/parameters.h"
#include "image/accessors.h"
#include "image/kernel_table.h"
#include "image/sampling.h"
#include "tests/unit/shell_test_support.h"

namespace qf {
namespace {

std::vector<int32_t> DefaultWords(std::initializer_list<std::pair<int32_t, int32_t>> changes = {}) {
    test::ShellFixture f;
    SetFilterDefaults(&f.globals);
    std::vector<int32_t> w(f.parameters.words, f.parameters.words + kParameterWords);
    for (auto [word, value] : changes) w[size_t(word)] = value;
    return w;
}

// Every position of a width x height render at factor 1.
std::vector<float> Positions(const std::vector<int32_t>& w, int32_t width, int32_t height, int32_t factor = 1,
                             int32_t ox = 0, int32_t oy = 0, int32_t fullWidth = 0, int32_t fullHeight = 0) {
    PatternPlan plan;
    PlanPattern(w.data(), fullWidth ? fullWidth : width, fullHeight ? fullHeight : height, factor, ox, oy, &plan);
    std::vector<float> p(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y) PatternPositions(plan, y, 0, width, &p[size_t(y) * size_t(width)]);
    return p;
}

TEST(PatternScales, ZoomAndFoldFactors) {
    // From tests/tools/pattern_expected.py: the zoom words 0, 50, 55 and 100.
    const float kZoomScales[] = {0x1.0000000000000p+2, 0x1.0000000000000p-1, 0x1.9fdf8c0000000p-2, 0x1.0000000000000p-4};
    const int32_t zooms[] = {0, 50, 55, 100};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(PatternZoomScale(zooms[i]), kZoomScales[i]) << zooms[i];
    // Every zoom word's scale is 2^(2 - q) rounded to single precision, in both builds alike.
    for (int32_t zoom = 0; zoom <= 100; ++zoom) {
        const float q = float(double(zoom * 6) * 0.01);
        EXPECT_EQ(PatternZoomScale(zoom), float(double(std::exp2(2.0L - (long double)q)))) << zoom;
    }
    // The angle's factor: doubled first where weave asks it, then the symmetry's factor.
    const struct { int32_t symmetry; bool weave; float factor; } folds[] = {
        {1, false, 1.0f}, {1, true, 1.0f}, {2, false, 1.5f}, {2, true, 3.0f}, {3, false, 2.0f},
        {3, true, 2.0f},  {4, false, 2.5f}, {4, true, 5.0f}, {0, false, 1.0f}, {5, true, 1.0f},
    };
    for (const auto& c : folds) {
        const PatternFold fold = FoldOf(c.symmetry, c.weave);
        EXPECT_EQ(fold.folds, c.factor != 1.0f) << c.symmetry << c.weave;
        EXPECT_EQ(float((fold.doubled ? 2.0 : 1.0) * fold.factor), c.factor) << c.symmetry << c.weave;
    }
}

TEST(PatternScales, PaletteIndexWrapsAndRefusesWhatIsNotANumber) {
    const struct { float p; int32_t n; } cases[] = {
        {0.5f, 127}, {1.0f, 255}, {0.0f, 0}, {-0.004f, 255}, {1.5f, 126}, {-1.0f, 1},
        {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 0}, {-1e30f, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PaletteIndex(c.p), c.n) << c.p;
}

// From tests/tools/pattern_expected.py: the palette indexes of the pixels (0, 0), (5, 1), (13, 4), (20, 7),
// (31, 11), (7, 15), (24, 19), (16, 10) of a 32 x 20 rectangle.
struct IndexCase {
    const char* name;
    std::initializer_list<std::pair<int32_t, int32_t>> words;
    int32_t width, height;
    int32_t indexes[8];
};
const IndexCase kIndexCases[] = {
    {"defaults", {}, 32, 20, {136, 121, 157, 109, 130, 130, 92, 141}},
    {"two-fold", {{132, 1}}, 32, 20, {84, 120, 83, 159, 122, 127, 112, 112}},
    {"four-fold", {{132, 3}}, 32, 20, {159, 143, 166, 112, 159, 155, 87, 128}},
    {"five-fold", {{132, 4}}, 32, 20, {166, 133, 130, 91, 139, 142, 147, 113}},
    {"three-fold woven", {{114, 1}}, 32, 20, {126, 176, 119, 115, 103, 89, 127, 134}},
    {"four-fold woven", {{132, 3}, {114, 1}}, 32, 20, {101, 135, 120, 128, 141, 106, 95, 110}},
    {"five-fold woven mirrored", {{132, 4}, {114, 1}, {112, 1}}, 32, 20, {126, 96, 120, 118, 117, 114, 118, 112}},
    {"two-fold mirrored, no aspect", {{132, 1}, {112, 1}, {131, 0}}, 32, 20, {83, 116, 101, 166, 101, 97, 75, 112}},
    {"sharp, zoomed out", {{113, 60}, {130, 90}}, 32, 20, {144, 167, 75, 81, 174, 81, 77, 169}},
    {"no sharpening, zoomed in", {{100, 0}, {101, 0}, {102, 0}, {130, 10}}, 32, 20, {104, 135, 87, 94, 155, 129, 103, 141}},
};

TEST(PatternPositions, PaletteIndexesOfChosenPixelsAsTheIndependentModel) {
    const std::pair<int32_t, int32_t> pixels[8] = {{0, 0}, {5, 1}, {13, 4}, {20, 7}, {31, 11}, {7, 15}, {24, 19}, {16, 10}};
    for (const IndexCase& c : kIndexCases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> p = Positions(DefaultWords(c.words), c.width, c.height);
        for (int32_t i = 0; i < 8; ++i) {
            const auto [x, y] = pixels[i];
            EXPECT_EQ(PaletteIndex(p[size_t(y * c.width + x)]), c.indexes[i]) << x << ", " << y;
        }
    }
}

TEST(PatternPositions, StatedLimitsOfTheMixersAndTheirSharpening) {
    // No active mixer: t = 0 everywhere, entry 127.
    for (float p : Positions(DefaultWords({{97, 0}, {98, 0}, {99, 0}}), 24, 16)) ASSERT_EQ(PaletteIndex(p), 127);
    // Global sharpness 100: every pixel with t != 0 goes to entry 0 or 255.
    for (float p : Positions(DefaultWords({{113, 100}}), 24, 16)) ASSERT_TRUE(PaletteIndex(p) == 0 || PaletteIndex(p) == 255 || p == 0.5f) << p;
    // Mixer 1 alone at sharpness 100 and full weight: m = +-1, so t = +-1/3.
    const std::vector<int32_t> hard = DefaultWords({{97, 100}, {98, 0}, {99, 0}, {100, 100}, {109, 0}});
    for (float p : Positions(hard, 24, 16))
        ASSERT_TRUE(std::fabs(p - 2.0f / 3.0f) < 1e-6f || std::fabs(p - 1.0f / 3.0f) < 1e-6f || p == 0.5f) << p;
    // Woven, mixer 3 alone at full weight without sharpening: |m3| <= 0.75, so |t| <= 0.25.
    const std::vector<int32_t> woven = DefaultWords({{97, 0}, {98, 0}, {99, 100}, {102, 0}, {111, 0}, {114, 1}});
    float lowest = 1.0f, highest = 0.0f;
    for (int32_t symmetry = 1; symmetry <= 4; ++symmetry) {
        std::vector<int32_t> w = woven;
        w[132] = symmetry;
        for (float p : Positions(w, 40, 40)) {
            lowest = std::min(lowest, p);
            highest = std::max(highest, p);
        }
    }
    EXPECT_GE(lowest, 0.375f);
    EXPECT_LE(highest, 0.625f);
    EXPECT_LT(lowest, 0.4f) << "the bound is nearly reached";
}

TEST(PatternPositions, AspectAndPreviewSampling) {
    // A square rectangle gives the same pattern with aspect on or off; a wide one differs.
    EXPECT_EQ(Positions(DefaultWords({{131, 1}}), 20, 20), Positions(DefaultWords({{131, 0}}), 20, 20));
    EXPECT_NE(Positions(DefaultWords({{131, 1}}), 40, 20), Positions(DefaultWords({{131, 0}}), 40, 20));
    // A preview at factor 2 with offsets (3, 5) shows the full render's pixels (2x + 3, 2y + 5).
    for (int32_t symmetry = 1; symmetry <= 4; ++symmetry) {
        const std::vector<int32_t> w = DefaultWords({{132, symmetry}, {112, symmetry & 1}});
        const std::vector<float> full = Positions(w, 50, 36);
        const std::vector<float> preview = Positions(w, 20, 14, 2, 3, 5, 50, 36);
        for (int32_t y = 0; y < 14; ++y)
            for (int32_t x = 0; x < 20; ++x)
                ASSERT_EQ(preview[size_t(y * 20 + x)], full[size_t((2 * y + 5) * 50 + 2 * x + 3)]) << x << ", " << y;
    }
}

TEST(PatternPositions, WordsOutsideTheirRowsAreLimitedBeforeUse) {
    // Words a host kept from elsewhere: the plan takes each inside its row, so every position is finite.
    std::vector<int32_t> w = DefaultWords();
    for (int16_t word : {100, 101, 102, 113}) w[size_t(word)] = 2147483647;
    w[130] = -2147483647;
    w[132] = 99;
    for (float p : Positions(w, 16, 16)) ASSERT_TRUE(std::isfinite(p) && p >= 0.0f && p <= 1.0f) << p;
    EXPECT_EQ(Positions(w, 16, 16), Positions(DefaultWords({{100, 100}, {101, 100}, {102, 100}, {113, 100}, {130, 0}, {132, 2}}), 16, 16));
}

TEST(PatternPalette, TablesAndStrip) {
    // From tests/tools/pattern_expected.py: the default palette at entries 0, 64, 127, 128, 191 and 255.
    const uint8_t kDefaultPalette[3][6] = {{4, 159, 251, 250, 96, 4}, {99, 3, 153, 156, 252, 99}, {88, 249, 168, 165, 6, 88}};
    const int32_t entries[6] = {0, 64, 127, 128, 191, 255};
    PaletteTables palette{};
    BuildPatternPalette(DefaultWords().data(), &palette);
    EXPECT_EQ(palette.built, 1);
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(palette.tables[c][entries[i]], kDefaultPalette[c][i]) << c << " " << i;
    // Density 0, copied into the cycles, makes every table the identity: a grey ramp.
    BuildPatternPalette(DefaultWords({{115, 0}, {119, 0}, {123, 0}}).data(), &palette);
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t i = 0; i < 256; ++i) ASSERT_EQ(palette.tables[c][i], i);

    // The strip: 256 x 1, nine levels; level 0 holds the tables.
    test::ShellFixture f;
    BuildSincKernel(&ImagesOf(f.work.get())->kernelTable);
    ImageBuffer strip{};
    BuildPatternPalette(DefaultWords().data(), &palette);
    ASSERT_TRUE(CreatePaletteStrip(&strip, f.host.bufferProcs, &ImagesOf(f.work.get())->kernelTable));
    EXPECT_EQ(strip.lastLevel, kPaletteStripLastLevel);
    FillPaletteStrip(palette, &strip);
    for (int32_t i : {0, 37, 200, 255}) {
        int32_t r, g, b, a;
        SampleBilinear(float(i), 0.0f, &strip, 0, &r, &g, &b, &a);
        EXPECT_EQ(r, palette.tables[0][i]);
        EXPECT_EQ(g, palette.tables[1][i]);
        EXPECT_EQ(b, palette.tables[2][i]);
        EXPECT_EQ(a, 255);
    }
    // Its pyramid copied out of the store samples as the store samples it: every level (and past the last),
    // blends towards the next, positions at and beyond the ends.
    PaletteStripLevels levels;
    CopyStripLevels(&strip, &levels);
    ASSERT_EQ(levels.lastLevel, kPaletteStripLastLevel);
    std::vector<float> us, at;
    for (int32_t level = 0; level <= kPaletteStripLastLevel + 1; ++level)
        for (float t : {0.0f, 0.25f, 0.7f, 0.999f})
            for (int32_t k = 0; k <= 1024; ++k) {
                us.push_back(float(k) / 1024.0f + (k % 3 == 0 || k == 1024 ? 0.0f : 1.0f / 7168.0f));
                at.push_back(float(level) + t);
            }
    std::vector<uint8_t> rgb(3 * us.size());
    SampleStripLevels(levels, us.data(), at.data(), int32_t(us.size()), rgb.data());
    int32_t wrong = 0;
    for (size_t i = 0; i < us.size(); ++i) {
        const int32_t whole = int32_t(at[i]);
        int32_t c[4];
        SampleMipBilinear(&strip, whole, at[i] - float(whole), us[i], 0.0f, &c[0], &c[1], &c[2], &c[3]);
        for (int32_t k = 0; k < 3; ++k) wrong += rgb[3 * i + size_t(k)] != c[k];
    }
    EXPECT_EQ(wrong, 0);
    ImageBuffer empty{};
    CopyStripLevels(&empty, &levels);
    EXPECT_EQ(levels.lastLevel, -1);
    FreeImageBuffer(&strip);
}

TEST(PatternColours, PlainLookupAndTheSmoothedStrip) {
    test::ShellFixture f;
    BuildSincKernel(&ImagesOf(f.work.get())->kernelTable);
    PaletteTables palette{};
    const std::vector<int32_t> w = DefaultWords();
    BuildPatternPalette(w.data(), &palette);
    ImageBuffer strip{};
    ASSERT_TRUE(CreatePaletteStrip(&strip, f.host.bufferProcs, &ImagesOf(f.work.get())->kernelTable));
    FillPaletteStrip(palette, &strip);
    PaletteStripLevels levels;
    CopyStripLevels(&strip, &levels);
    ASSERT_EQ(levels.lastLevel, kPaletteStripLastLevel);
    PatternPlan plan;
    PlanPattern(w.data(), 64, 48, 1, 0, 0, &plan);

    const int32_t width = 64;
    std::vector<float> row0(width), row1(width), slots(width + 2);
    PatternPositions(plan, 20, 0, width, row0.data());
    PatternPositions(plan, 21, 0, width, row1.data());
    std::vector<uint8_t> plain(3 * width), smooth(3 * width);
    float left;  // the position before a row's first pixel

    // Without smoothing: the tables' entries; the position row is not touched.
    plan.smooth = false;
    ClearPositionRow(slots.data(), width + 2);
    PatternColours(plan, palette, &levels, row0.data(), slots.data(), width, plain.data(), &(left = NoPosition()));
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t n = PaletteIndex(row0[size_t(x)]);
        for (int32_t c = 0; c < 3; ++c) ASSERT_EQ(plain[size_t(3 * x + c)], palette.tables[c][n]);
        ASSERT_FALSE(HoldsPosition(slots[size_t(x)]));
    }

    // Smoothing: the first pixel of the first row samples level 0 at 256 p - 0.5; afterwards every slot holds
    // the position of the pixel to its left, slot 0 none.
    plan.smooth = true;
    PatternColours(plan, palette, &levels, row0.data(), slots.data(), width, smooth.data(), &(left = NoPosition()));
    int32_t r, g, b, a;
    SampleMipBilinear(&strip, 0, 0.0f, row0[0], 0.0f, &r, &g, &b, &a);
    EXPECT_EQ(smooth[0], r);
    EXPECT_EQ(smooth[1], g);
    EXPECT_EQ(smooth[2], b);
    EXPECT_FALSE(HoldsPosition(slots[0]));
    for (int32_t x = 1; x < width; ++x) ASSERT_EQ(slots[size_t(x)], row0[size_t(x - 1)]);

    // The second row compares each pixel with the left neighbour and the one up and to the left: a slot that
    // holds -1, which no empty slot does, is a position like any other and raises the level.
    std::vector<float> marked(slots);
    marked[10] = -1.0f;
    std::vector<uint8_t> withMark(3 * width), withSlots(3 * width);
    PatternColours(plan, palette, &levels, row1.data(), marked.data(), width, withMark.data(), &(left = NoPosition()));
    PatternColours(plan, palette, &levels, row1.data(), slots.data(), width, withSlots.data(), &(left = NoPosition()));
    EXPECT_NE(std::memcmp(withMark.data() + 30, withSlots.data() + 30, 3), 0);
    EXPECT_EQ(std::memcmp(withMark.data(), withSlots.data(), 30), 0);

    // A row coloured in pieces, the last position handed on, is the row coloured at once, slots included.
    std::vector<float> pieceSlots(slots), wholeSlots(slots);
    std::vector<uint8_t> pieces(3 * width), whole(3 * width);
    PatternColours(plan, palette, &levels, row1.data(), wholeSlots.data(), width, whole.data(), &(left = NoPosition()));
    left = NoPosition();
    for (int32_t first = 0, n = 13; first < width; first += n, n = std::min(n + 14, width - first))
        PatternColours(plan, palette, &levels, row1.data() + first, pieceSlots.data() + first, n,
                       pieces.data() + 3 * first, &left);
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(std::memcmp(pieceSlots.data(), wholeSlots.data(), sizeof(float) * width), 0);
    EXPECT_EQ(left, row1[size_t(width - 1)]);
    FreeImageBuffer(&strip);
}

}  // namespace
}  // namespace qf
