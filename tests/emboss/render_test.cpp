// The emboss render's pieces: derived words and the light, the fold and the crease test, the lit rows against
// an independent model (tests/tools/emboss_expected.py), the height sources, bands, the view of a preview, the
// plane cache, the melt in strips on several workers, a preview against the final render, and each colour lit
// from its own relief.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "blend/glue.h"
#include "filters/emboss/emboss_bands.h"
#include "filters/emboss/emboss_heights.h"
#include "filters/emboss/emboss_lanes.h"
#include "filters/emboss/emboss_parameters.h"
#include "filters/emboss/emboss_render.h"
#include "filters/emboss/emboss_settings.h"
#include "ground/rects.h"
#include "host/cli_support.h"
#include "host/host.h"
#include "image/accessors.h"
#include "image/pyramid.h"
#include "platform/processor.h"
#include "tests/support/temp_env.h"
#include "tiled/median.h"
#include "tiled/tiled_store.h"

namespace qf {
namespace {

// Commits a zeroed parameter record with only the emboss words and a glue mode of 1 set, so each
// test states only the words it varies; every other word reaches CommitEmbossRenderSettings as 0,
// and the melt defaults to 0.
EmbossRenderSettings Settings(int32_t height, int32_t relief, int32_t creasing, int32_t angle, bool unsparkle = false,
                              int32_t source = kEmbossSourceGrey, int32_t melt = 0) {
    // Value-initialised, so any word not written below is zero rather than indeterminate.
    FilterParameters p{};
    p.words[kWordEmbossHeight] = height;
    p.words[kWordEmbossRelief] = relief;
    p.words[kWordEmbossCreasing] = creasing;
    p.words[kWordEmbossAngle] = angle;
    p.words[kWordEmbossUnsparkle] = unsparkle ? 1 : 0;
    p.words[kWordEmbossSource] = source;
    p.words[kWordEmbossMelt] = melt;
    p.words[kWordGlueMode] = 1;
    return CommitEmbossRenderSettings(p);
}

// A run record of its own with a tiled store, planes and heights bound without a host; freed at the end.
struct OwnedRun {
    // The run record is allocated on the heap and owned here, so the five images it embeds are
    // freed by this object's destructor whatever path a test takes out.
    std::unique_ptr<EmbossRun> run = std::make_unique<EmbossRun>();
    OwnedRun() {
        // The record is zeroed before any image is bound, so its state, key and render start from
        // all-zero fields in every test.
        std::memset(run.get(), 0, sizeof(EmbossRun));
        // Each image is bound to the tiled store without a host (both arguments null) and holds no
        // pixels until an allocation call gives it some.
        for (ImageBuffer* image : Images()) InitTiledImageBuffer(image, nullptr, nullptr);
    }
    // Frees each of the five images, including those never given pixels.
    ~OwnedRun() {
        for (ImageBuffer* image : Images()) FreeImageBuffer(image);
    }
    // The one list that both the constructor and the destructor walk: the store, the three planes
    // and the heights.
    std::vector<ImageBuffer*> Images() {
        return {&run->store, &run->planes[0], &run->planes[1], &run->planes[2], &run->heights};
    }
    // Lets tests write run->store and run->planes as if holding the EmbossRun pointer itself.
    EmbossRun* operator->() { return run.get(); }
    EmbossRun* get() { return run.get(); }
};

// The store and plane 1 of a width x height image, for lighting planes written by hand: their renders name
// a melt (kPlaneMelt), so that the rows light the plane, not the store's colours.
void AllocateWithPlane(EmbossRun* run, int32_t width, int32_t height) {
    // Allocates the store as RGBA8. An ASSERT in this void helper returns only from the helper, so
    // the caller goes on; the caller's own asserts on the plane's sizes catch a failed allocation.
    ASSERT_TRUE(AllocateEmbossWorkImages(run, width, height, kPixelRGBA8));
    // One plane is enough here: every test that uses this helper writes its heights into planes[0]
    // by hand.
    ASSERT_TRUE(EnsureEmbossPlanes(run, 1));
}
// The radius is the melt halved per level and floored, as MeltRadiusAt's table below shows (melt 9
// at level 1 gives 4).
constexpr int32_t kPlaneMelt = 2;  // radius 2 at level 0, 1 at level 1

// --- Derived words and the light. ---

TEST(EmbossLight, DerivedWordsAndLightAsTheModelWorksThemOut) {
    // Each row gives the words in, and the derived words and light out. The rows follow azimuth =
    // (270 + angle) mod 360 (angle 45 gives 315), elevation = floor(height × 0.9) (66 gives 59),
    // depth = relief + relief²/100 with a floor of 1 (75 gives 131), and lzk = lz × sqrt(k2)
    // (124.06 × 49.35 ≈ 6123.1).
    const struct {
        int32_t height, relief, angle, azimuth, elevation, depth;
        float lx, ly, lz, lzk, k2;
    } cases[] = {
    {33, 25, 45, 315, 29, 31, 158.26123f, 158.26123f, 124.062782f, 6123.09863f, 2435.90015f},
    {0, 0, 0, 270, 0, 1, -2.26392117e-07f, 255.899994f, 0.0f, 0.0f, 2340900.0f},
    {100, 100, 359, 269, 90, 200, -1.31702926e-09f, 7.54525473e-08f, 255.899994f, 1957.63501f, 58.5224991f},
    {50, 50, 90, 0, 45, 75, 180.948624f, -0.0f, 180.948624f, 3691.35205f, 416.160004f},
    {1, 1, 270, 180, 0, 1, -255.899994f, -1.50928088e-07f, 0.0f, 0.0f, 2340900.0f},
    {99, 3, 180, 90, 89, 3, 1.31702915e-09f, -4.46607065f, 255.861023f, 130489.125f, 260100.0f},
    {66, 75, 10, 280, 59, 131, 22.8865242f, 129.795929f, 219.349106f, 2561.86377f, 136.408142f},
    };
    // Creasing is 0 in every case, so only height, relief and angle shape the expected light.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " " + std::to_string(c.relief) + " " + std::to_string(c.angle));
        const EmbossRenderSettings s = Settings(c.height, c.relief, 0, c.angle);
        // The committed settings carry the derived words, so the light can be planned from them
        // alone.
        EXPECT_EQ(s.azimuth, c.azimuth);
        EXPECT_EQ(s.elevation, c.elevation);
        EXPECT_EQ(s.depth, c.depth);
        FilterParameters p{};
        // The derived words are written back into a fresh record at fixed indices: azimuth at 101,
        // elevation at 127, depth at 128.
        WriteEmbossRenderWords(s, &p);
        EXPECT_EQ(p.words[101], c.azimuth);
        EXPECT_EQ(p.words[127], c.elevation);
        EXPECT_EQ(p.words[128], c.depth);
        // Planned at level 0; the level enters only through gradientScale, which the next test
        // checks.
        const EmbossLight light = PlanEmbossLight(s, 0);
        // EXPECT_FLOAT_EQ allows a few units in the last place, so these single-precision
        // constants need not match bit for bit.
        EXPECT_FLOAT_EQ(light.lx, c.lx);
        EXPECT_FLOAT_EQ(light.ly, c.ly);
        EXPECT_FLOAT_EQ(light.lz, c.lz);
        EXPECT_FLOAT_EQ(light.lzk, c.lzk);
        EXPECT_FLOAT_EQ(light.k2, c.k2);
    }
}

TEST(EmbossLight, StatedDepthsCreaseFactorsAndScales) {
    // Depth rises faster than relief (25 gives 31, 100 gives 200), and relief 0 is raised to a
    // depth of 1.
    const struct { int32_t relief, depth; } depths[] = {{0, 1}, {25, 31}, {50, 75}, {100, 200}};
    for (const auto& c : depths) EXPECT_EQ(Settings(33, c.relief, 0, 45).depth, c.depth) << c.relief;
    // The default angle 45: azimuth 315, phi 45 degrees, so lx = ly.
    const EmbossLight light = PlanEmbossLight(Settings(33, 25, 0, 45), 0);
    EXPECT_FLOAT_EQ(light.lx, light.ly);
    // The expected value is cos(azimuth 315) × cos(elevation 29) × 255.9, worked in double and
    // compared to within 0.001.
    EXPECT_NEAR(light.lx, 0.70710678 * std::cos(29.0 / 180.0 * 3.141592653) * 255.9, 1e-3);
    // The crease factor is 1 + creasing × 5 / 100, so 50 gives 3.5 and 100 gives 6, the same k the
    // fold test builds.
    const struct { int32_t creasing; float factor; } factors[] = {{0, 1.0f}, {50, 3.5f}, {100, 6.0f}};
    for (const auto& c : factors)
        EXPECT_EQ(PlanEmbossLight(Settings(33, 25, c.creasing, 45), 0).creaseFactor, c.factor) << c.creasing;
    // At level 3 the gradient is scaled by 1/2³ = 0.125.
    EXPECT_EQ(PlanEmbossLight(Settings(33, 25, 0, 45), 3).gradientScale, 0.125f);
    // Words from outside their rows never reach the light: an angle of 360 lights as 0.
    EXPECT_EQ(Settings(33, 25, 0, 360).azimuth, 270);
    // Height 1000 lights as height 100 (elevation 90), relief −7 gives the floor depth of 1, and
    // angle −90 lights as 270 (azimuth 180).
    EXPECT_EQ(Settings(1000, -7, 0, -90).elevation, 90);
    EXPECT_EQ(Settings(1000, -7, 0, -90).depth, 1);
    EXPECT_EQ(Settings(1000, -7, 0, -90).azimuth, 180);
}

// The light's 1 / sqrt divides in single precision: the same single as the double quotient rounded to single,
// over the whole range of the sums it sees and beyond.
TEST(EmbossLight, TheInverseRootIsTheDoubleQuotientRounded) {
    // Steps by a factor of about 1.00012 from 1e-6 to 1e12, some 335,000 values. The reference
    // takes the single-precision square root, divides in double and rounds to single. ASSERT stops
    // at the first mismatch so one fault does not flood the log.
    for (float x = 1e-6f; x < 1e12f; x *= 1.0001237f)
        ASSERT_EQ(InverseSqrt(x), float(1.0 / double(std::sqrt(x)))) << x;
    // The edges: zero (the quotient is infinity), values near the single maximum, and infinity
    // (the quotient is 0).
    for (const float x : {0.0f, 1.0f, 2.0f, 3.0f, 65025.0f, 3.4e38f, std::numeric_limits<float>::infinity()})
        EXPECT_EQ(InverseSqrt(x), float(1.0 / double(std::sqrt(x)))) << x;
}

// --- The fold and the crease test. ---

TEST(EmbossFold, StatedFolds) {
    // Each row follows the loop below. For k 3.5 and h 128, t = 128 × 3.5 / 512 = 0.875, f = 1.75
    // mirrors to 0.25, giving 64. For k 6 and h 128, t = 1.5 gives f = 1.0, which is not mirrored,
    // so 256.
    const struct { float k, h, folded; } cases[] = {
        {1.0f, 0.0f, 0.0f},   {1.0f, 64.0f, 64.0f},  {1.0f, 255.0f, 255.0f}, {1.0f, 127.5f, 127.5f},
        {3.5f, 64.0f, 224.0f}, {3.5f, 128.0f, 64.0f}, {6.0f, 128.0f, 256.0f}, {6.0f, 255.0f, 6.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(FoldHeight(c.h, c.k), c.folded) << c.k << " " << c.h;
    // Plane value 64 × 256 is height 64, which then folds like the 224 row above.
    EXPECT_EQ(FoldHeight(PlaneHeight(64 * 256), 3.5f), 224.0f);
    EXPECT_EQ(PlaneHeight(65535), 255.0f) << "plane values above 255 x 256 are limited to 255";
    // Below the limit a plane value is its height × 256, so 65279 gives 254.996.
    for (int32_t v : {0, 1, 255, 256, 30000, 65279}) EXPECT_EQ(PlaneHeight(uint16_t(v)), float(v) / 256.0f) << v;
    // Every plane value at every creasing folds as the floor of t defines it; factor 1 leaves the height as it
    // is, so the rows light it without folding.
    for (int32_t creasing = 0; creasing <= 100; ++creasing) {
        // k is computed in double and rounded to single, the same way the wide-loop test below
        // builds it, so both see the same factors.
        const float k = float(double(creasing) * 0.01 * 5.0 + 1.0);
        // 101 creasings × 65536 plane values, about 6.6 million exact comparisons.
        for (int32_t v = 0; v < 65536; ++v) {
            const float h = PlaneHeight(uint16_t(v));
            // At k = 1 the largest height, 255, gives t = 0.498, which never reaches the mirror at
            // 0.5. That is why creasing 0 leaves the height as it is.
            const float t = h * k * (1.0f / 512.0f);
            float f = 2.0f * (t - std::floor(t));
            if (f > 1.0f) f = 2.0f - f;
            ASSERT_EQ(FoldHeight(h, k), 256.0f * f) << creasing << " " << v;
            if (creasing == 0) {
                ASSERT_EQ(FoldHeight(h, k), std::min(float(v) / 256.0f, 255.0f)) << v;
            }
        }
    }
}

TEST(EmbossFold, CreaseEdges) {
    // The rows bear out this rule: an edge is a centre more than one unit above both neighbours of
    // a pair, or below both (up and down, or left and right). A rise of 1.5 counts, exactly 1 does
    // not, and a centre lying between its neighbours never counts.
    const struct { float c, up, down, left, right; bool edge; } cases[] = {
        {10.0f, 10.0f, 10.0f, 10.0f, 10.0f, false},  // flat
        {12.0f, 10.0f, 10.5f, 12.0f, 12.0f, true},   // a ridge across the column
        {12.0f, 12.0f, 12.0f, 10.0f, 10.9f, true},   // a ridge across the row
        {8.0f, 10.0f, 9.5f, 8.0f, 8.0f, true},       // a valley
        {11.0f, 10.0f, 12.0f, 10.0f, 12.0f, false},  // a slope
        {11.0f, 10.0f, 10.0f, 11.0f, 11.0f, false},  // exactly one unit above
        {11.0f, 10.0f, 10.0f, 10.0f, 11.0f, false},  // above one neighbour of each pair only... by one
        {20.0f, 10.0f, 30.0f, 10.0f, 30.0f, false},  // between its neighbours
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsCreaseEdge(c.c, c.up, c.down, c.left, c.right), c.edge) << c.c << " " << c.up << " " << c.down;
}

// --- Lit rows against the model. ---

// The model's plane: a ramp with a peak, a wall and a saturated point at level 0, its own pattern at level 1.
uint16_t FixtureValue(int32_t x, int32_t y, int32_t level) {
    // Level 1 wraps its pattern modulo 65536, so it holds values across the whole 16-bit range
    // without clamping.
    if (level == 1) return uint16_t((x * 13000 + y * 9000 + (x * y) % 3 * 7000) % 65536);
    // At level 0 the ramp alone reaches at most 4000 × 7 + 2500 × 5 = 40500. The peak at (6, 4)
    // would reach 74000 and is clamped to 65535 below, as is the saturated point at (1, 4).
    int32_t v = 4000 * x + 2500 * y;
    if (x == 3 && y == 2) v += 20000;
    if (x == 6 && y == 4) v += 40000;
    if (x == 1 && y == 4) v = 65535;
    return uint16_t(std::min(v, 65535));
}

TEST(EmbossRows, LitAsTheModelLightsThem) {
    // Expected values are row-major, width × height of them, as integers on the 8-bit or 16-bit
    // scale.
    struct Case {
        int32_t settings[12];  // height, relief, creasing, unsparkle, angle, 16-bit scale, level, s, ox, oy, w, h
        std::vector<int32_t> values;
    };
    const Case cases[] = {
        {{33, 25, 50, 0, 45, 0, 0, 1, 0, 0, 8, 6},
         {0, 0, 0, 0, 0, 153, 120, 79, 47, 0, 0, 0, 0, 86, 65, 0,
          47, 0, 108, 0, 0, 67, 65, 0, 68, 0, 146, 220, 254, 92, 116, 112,
          93, 0, 0, 88, 65, 37, 87, 146, 77, 0, 231, 129, 120, 48, 53, 89}},
        {{33, 25, 50, 1, 45, 0, 0, 1, 0, 0, 8, 6},
         {0, 0, 0, 0, 0, 76, 120, 79, 47, 0, 0, 0, 0, 86, 65, 0,
          47, 0, 0, 30, 41, 67, 65, 0, 68, 25, 146, 63, 254, 92, 56, 112,
          93, 55, 16, 88, 65, 105, 119, 170, 77, 0, 105, 129, 120, 48, 88, 89}},
        {{70, 100, 0, 1, 200, 0, 0, 1, 0, 0, 8, 6},
         {7, 23, 23, 23, 23, 23, 23, 7, 0, 0, 0, 0, 0, 0, 0, 0,
          0, 0, 11, 7, 7, 0, 0, 0, 0, 0, 0, 15, 171, 0, 0, 0,
          20, 53, 77, 0, 0, 17, 63, 0, 100, 123, 80, 23, 23, 87, 118, 74}},
        {{0, 0, 100, 1, 359, 0, 0, 1, 0, 0, 8, 6},
         {29, 28, 10, 0, 0, 5, 15, 29, 57, 41, 0, 0, 0, 14, 41, 53,
          53, 11, 0, 0, 12, 32, 36, 20, 4, 0, 0, 0, 16, 6, 0, 0,
          13, 3, 0, 10, 39, 23, 15, 0, 13, 5, 0, 10, 28, 42, 24, 7}},
        {{100, 60, 20, 0, 90, 1, 0, 1, 0, 0, 8, 6},
         {4673, 2648, 2648, 2648, 2648, 2648, 2648, 4673, 3459, 2354, 1505, 1864, 2273, 2354, 2408, 3649,
          3459, 2354, 1729, 2354, 3407, 2354, 3253, 8803, 22550, 2770, 1326, 2745, 5102, 3148, 2242, 1373,
          4385, 2354, 1643, 2354, 2354, 3536, 8296, 2650, 3120, 2080, 1541, 2648, 2648, 1595, 1983, 2177}},
        {{50, 40, 70, 1, 300, 0, 1, 3, 1, 2, 3, 2},
         {151, 145, 95, 73, 0, 0}},
    };
    // One 8 × 6 store with a hand-written plane serves every case; each case plans its own render
    // over it.
    OwnedRun run;
    AllocateWithPlane(run.get(), 8, 6);
    // These pin the level-1 size the fill loop relies on, 4 × 4 for an 8 × 6 image, so the
    // fixture's level-1 values land where the model put them.
    ASSERT_EQ(run->planes[0].rowLength[1], 4);
    ASSERT_EQ(run->planes[0].levelHeight[1], 4);
    // Both levels are filled, so the last case, a view at level 1 with factor 3 and offset (1, 2),
    // reads the model's own level-1 pattern.
    for (int32_t level = 0; level <= 1; ++level)
        for (int32_t y = 0; y < run->planes[0].levelHeight[level]; ++y)
            for (int32_t x = 0; x < run->planes[0].rowLength[level]; ++x)
                SetPixelGrey16(x, y, &run->planes[0], level, FixtureValue(x, y, level));
    for (const Case& c : cases) {
        const int32_t* s = c.settings;
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        // View fields in order: level, factor, x and y offset, and an empty rectangle.
        EmbossView view{s[6], s[7], s[8], s[9], Rect16{}};
        // The melt kPlaneMelt makes the rows read planes[0]. s[5] chooses the 16-bit output scale.
        PlanEmbossRender(run.get(), Settings(s[0], s[1], s[2], s[4], s[3] != 0, kEmbossSourceGrey, kPlaneMelt), view,
                         s[5] != 0);
        // The rows give float effect colours, so an integer from the model is divided by the
        // output maximum and compared exactly, not within a tolerance.
        const float inverse = s[5] ? 1.0f / 32768.0f : 1.0f / 255.0f;
        std::vector<EffectColor> row(static_cast<size_t>(s[10]));
        for (int32_t y = 0; y < s[11]; ++y) {
            // Lights row y of the view from column 0, s[10] pixels wide. A grey source lights red,
            // green and blue alike, and alpha stays 1.
            LightEmbossRow(run->render, y, 0, s[10], row.data());
            for (int32_t x = 0; x < s[10]; ++x) {
                const float expected = float(c.values[size_t(y * s[10] + x)]) * inverse;
                EXPECT_EQ(row[size_t(x)].red, expected) << x << ", " << y;
                EXPECT_EQ(row[size_t(x)].green, expected);
                EXPECT_EQ(row[size_t(x)].blue, expected);
                EXPECT_EQ(row[size_t(x)].alpha, 1.0f);
            }
        }
    }
}

// Row 1 is lit so that it has a row above and below; on a flat plane the gradient is zero and only
// the elevation's part of the light remains.
TEST(EmbossRows, FlatAreasTakeTheElevationsLight) {
    OwnedRun run;
    AllocateWithPlane(run.get(), 600, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 600; ++x) SetPixelGrey16(x, y, &run->planes[0], 0, 30000);
    // The flat value is the integer part of lz: height 33 gives lz 124.06, so 124, and height 50
    // gives 180. At 16 bits, 124.06 × 128 truncates to 15880.
    const struct { int32_t height; bool sixteen; int32_t value; } cases[] = {
        {0, false, 0}, {33, false, 124}, {50, false, 180}, {100, false, 255}, {33, true, 15880},
    };
    for (const auto& c : cases) {
        // Creasing 50 and unsparkle are on, and still the flat value holds: a flat plane folds to
        // a flat plane.
        PlanEmbossRender(run.get(), Settings(c.height, 25, 50, 45, true, kEmbossSourceGrey, kPlaneMelt),
                         EmbossView{0, 1, 0, 0, Rect16{}}, c.sixteen);
        std::vector<EffectColor> row(600);
        LightEmbossRow(run->render, 1, 0, 600, row.data());
        const float expected = float(c.value) * (c.sixteen ? 1.0f / 32768.0f : 1.0f / 255.0f);
        // Samples every 37th column up to 592, then the last column, so the whole width of the row
        // is covered.
        for (int32_t x = 0; x < 600; x += 37) ASSERT_EQ(row[size_t(x)].red, expected) << c.height << " at " << x;
        EXPECT_EQ(row[599].red, expected);
    }
}

TEST(EmbossRows, ASurfaceFacingAwayIsBlack) {
    OwnedRun run;
    // Only level 1 of the plane is written, since the view below reads level 1. Height 10 gives a
    // low elevation of 9, so lz is small and the gradient dominates.
    AllocateWithPlane(run.get(), 1200, 4);
    // A steep rise to the right faces left, where the light of angle 270 (azimuth 180) comes from; the light of
    // angle 90 falls on its back.
    for (int32_t y = 0; y < run->planes[0].levelHeight[1]; ++y)
        for (int32_t x = 0; x < run->planes[0].rowLength[1]; ++x)
            SetPixelGrey16(x, y, &run->planes[0], 1, uint16_t(std::min(x * 3000, 65535)));
    std::vector<EffectColor> toward(10), away(10);
    PlanEmbossRender(run.get(), Settings(10, 100, 0, 270, false, kEmbossSourceGrey, kPlaneMelt),
                     EmbossView{1, 3, 5, 0, Rect16{}}, false);
    LightEmbossRow(run->render, 0, 0, 10, toward.data());
    PlanEmbossRender(run.get(), Settings(10, 100, 0, 90, false, kEmbossSourceGrey, kPlaneMelt),
                     EmbossView{1, 3, 5, 0, Rect16{}}, false);
    LightEmbossRow(run->render, 0, 0, 10, away.data());
    // A surface facing away lights to exactly 0.0: the negative light is clamped, not carried
    // through.
    for (int32_t x = 2; x < 10; ++x) {
        EXPECT_GT(toward[size_t(x)].red, 0.5f) << x;
        EXPECT_EQ(away[size_t(x)].red, 0.0f) << x;
    }
}

// --- Height sources. ---

TEST(EmbossHeights, EverySourceAtEightSixteenBitsAndFloat) {
    // The expected heights' columns 2 to 4 are the red, green and blue samples themselves; the
    // other columns are the renderer's own mixes.
    const struct { int32_t r, g, b; } pixels[] = {
        {0, 0, 0}, {255, 255, 255}, {200, 10, 70}, {0, 0, 255}, {128, 128, 128}};
    // Heights by mode 1..6 (5 writes nothing: the channel keeps its 77).
    const int32_t expected8[5][6] = {
        {0, 0, 0, 0, 77, 0}, {254, 255, 255, 255, 77, 253}, {73, 200, 10, 70, 77, 158},
        {27, 0, 0, 255, 77, 255}, {127, 128, 128, 128, 77, 128},
    };
    // Mode 7 lies past the table and is expected to write nothing, just as mode 5 does.
    for (int32_t mode = 1; mode <= 7; ++mode) {
        OwnedRun run;
        // The five pixels sit at columns 600 to 604 of row 1. A copy sits at columns 0 to 4 of row
        // 0, so that writes outside the rectangle would show.
        ASSERT_TRUE(AllocateEmbossWorkImages(run.get(), 700, 2, kPixelRGBA8));
        for (int32_t i = 0; i < 5; ++i) {
            SetPixelRGBA8(600 + i, 1, &run->store, 0, pixels[i].r, pixels[i].g, pixels[i].b, 77);
            SetPixelRGBA8(i, 0, &run->store, 0, pixels[i].r, pixels[i].g, pixels[i].b, 77);
        }
        uint16_t values[5];
        // Reads row 1, columns 600 to 604 (the end is exclusive), at level 0, into five 16-bit
        // values.
        HeightRowValues(&run->store, 0, 1, 600, 605, mode, values);
        // The melt's own image of the heights takes the same values, over the rectangle alone.
        ASSERT_TRUE(EnsureEmbossPlanes(run.get(), 1));
        ASSERT_EQ(run->heights.kind, kPixelGrey8);
        // Columns 598 to 606 are filled with 5 beforehand, so any write spilling out of the
        // rectangle shows as a changed 5.
        for (int32_t x = 598; x < 607; ++x) SetPixelGrey8(x, 1, &run->heights, 0, 5);
        // Rect16 is top, left, bottom, right, so this is row 1, columns 600 to 604.
        ExtractHeights(&run->store, Rect16{1, 600, 2, 605}, 0, mode, &run->heights);
        EXPECT_EQ(GetPixelGrey8(599, 1, &run->heights, 0), 5);
        EXPECT_EQ(GetPixelGrey8(605, 1, &run->heights, 0), 5);
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(GetPixelGrey8(600 + i, 1, &run->heights, 0), mode <= 6 ? expected8[i][mode - 1] : 77)
                << "mode " << mode << ", pixel " << i;
        // Writes the heights in place into the store's fourth channel and leaves the colour
        // channels as they were, as the checks below show.
        ExtractHeightSource(&run->store, Rect16{1, 600, 2, 605}, 0, mode);
        for (int32_t i = 0; i < 5; ++i) {
            // The heights on the plane's scale, as the melt copies them; the fourth channel where no height is made.
            EXPECT_EQ(values[i], 256 * (mode <= 6 ? expected8[i][mode - 1] : 77)) << "mode " << mode << ", pixel " << i;
            int32_t r, g, b, a;
            GetPixelRGBA8(600 + i, 1, &run->store, 0, &r, &g, &b, &a);
            EXPECT_EQ(a, mode <= 6 ? expected8[i][mode - 1] : 77) << "mode " << mode << ", pixel " << i;
            EXPECT_EQ(r, pixels[i].r);
            EXPECT_EQ(g, pixels[i].g);
            EXPECT_EQ(b, pixels[i].b);
            GetPixelRGBA8(i, 0, &run->store, 0, &r, &g, &b, &a);
            EXPECT_EQ(a, 77) << "outside the rectangle nothing changes";
        }
    }
    // 16-bit samples with full scale 32768. Each row gives the expected height per mode 1 to 6,
    // with mode 5 again keeping the fourth channel's 9.
    const struct { int32_t r, g, b, heights[6]; } deep[] = {
        {0, 0, 0, {0, 0, 0, 0, 9, 0}},
        {32768, 32768, 32768, {32640, 32768, 32768, 32768, 9, 32768}},
        {20000, 1000, 30000, {9882, 20000, 1000, 30000, 9, 13563}},
    };
    for (const auto& c : deep) {
        for (int32_t mode = 1; mode <= 6; ++mode) {
            // Fresh 3 × 3 runs per mode, one 16-bit and one float store, with the pixel at the
            // centre.
            OwnedRun sixteen, floats;
            ASSERT_TRUE(AllocateEmbossWorkImages(sixteen.get(), 3, 3, kPixelRGBA16));
            ASSERT_TRUE(AllocateEmbossWorkImages(floats.get(), 3, 3, kPixelRGBAFloat));
            SetPixelRGBA16(1, 1, &sixteen->store, 0, c.r, c.g, c.b, 9);
            // The float store holds the same samples divided by 32768, so both kinds must give the
            // same heights.
            SetPixelRGBAFloat(1, 1, &floats->store, 0, float(c.r) / 32768.0f, float(c.g) / 32768.0f,
                              float(c.b) / 32768.0f, 9.0f / 32768.0f);
            uint16_t deepValues[2];
            HeightRowValues(&sixteen->store, 0, 1, 1, 2, mode, &deepValues[0]);
            HeightRowValues(&floats->store, 0, 1, 1, 2, mode, &deepValues[1]);
            const int32_t h = c.heights[mode - 1];
            // The plane value is twice the 16-bit height, except that heights from 32767 up map to
            // 65535; 20000 gives 40000.
            for (uint16_t v : deepValues) EXPECT_EQ(v, h >= 32767 ? 65535 : 2 * h) << "mode " << mode << ", red " << c.r;
            for (OwnedRun* deepRun : {&sixteen, &floats}) {
                ASSERT_TRUE(EnsureEmbossPlanes(deepRun->get(), 1));
                ExtractHeights(&(*deepRun)->store, Rect16{0, 0, 3, 3}, 0, mode, &(*deepRun)->heights);
                // On deep stores the heights image holds the 16-bit height itself, read back as
                // grey16.
                EXPECT_EQ(GetPixelGrey16(1, 1, &(*deepRun)->heights, 0), h) << "mode " << mode << ", red " << c.r;
            }
            ExtractHeightSource(&sixteen->store, Rect16{0, 0, 3, 3}, 0, mode);
            ExtractHeightSource(&floats->store, Rect16{0, 0, 3, 3}, 0, mode);
            int32_t r, g, b, a;
            GetPixelRGBA16(1, 1, &sixteen->store, 0, &r, &g, &b, &a);
            EXPECT_EQ(a, c.heights[mode - 1]) << "mode " << mode << ", red " << c.r;
            float fr, fg, fb, fa;
            GetPixelRGBAFloat(1, 1, &floats->store, 0, &fr, &fg, &fb, &fa);
            // The float store's fourth channel holds the height divided by 32768.
            EXPECT_EQ(fa * 32768.0f, float(c.heights[mode - 1])) << "float, mode " << mode << ", red " << c.r;
        }
    }
}

// --- The pixel loops on every instruction set. ---

// The AVX2 loops give the baseline's bits: the heights of every source from all three store kinds, the fold of
// every plane value, the light of rows with steep, flat and facing-away surfaces, and the integer effects.
TEST(EmbossLanes, TheWideLoopsGiveTheBaselinesBits) {
    if (!platform::ProcessorHasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    const EmbossLanes& base = EmbossLanesBaseline();
    const EmbossLanes& wide = EmbossLanesAvx2();
    constexpr int32_t n = 1000;
    // One row of 1000 pixels for each store kind: packed 32-bit words, four 16-bit samples, and
    // four floats.
    std::vector<uint32_t> words(n);
    std::vector<uint16_t> deep(4 * n);
    std::vector<float> floats(4 * n);
    for (int32_t i = 0; i < 4 * n; ++i) {
        // Values run up to 32999, so a few lie above full scale. Every 97th float sample is
        // lowered by 0.5, so some are negative.
        deep[size_t(i)] = uint16_t((i * 7919 + i / 4 * 104729) % 33000);  // a few above full scale
        floats[size_t(i)] = float(deep[size_t(i)]) / 32768.0f - (i % 97 == 0 ? 0.5f : 0.0f);
    }
    // A multiplicative hash spreads the bits of the index over all four bytes of each word.
    for (int32_t i = 0; i < n; ++i) words[size_t(i)] = uint32_t(i) * 2654435761u;
    const void* pixels[kStoreKinds] = {words.data(), deep.data(), floats.data()};
    // Mode 0 is included here as well as modes 1 to 6.
    for (int32_t kind = 0; kind < kStoreKinds; ++kind)
        for (int32_t mode = 0; mode <= 6; ++mode) {
            std::vector<uint16_t> a(n), b(n);
            base.heights[kind][mode](pixels[kind], n, a.data());
            wide.heights[kind][mode](pixels[kind], n, b.data());
            ASSERT_EQ(a, b) << "kind " << kind << ", mode " << mode;
        }
    // Every plane value is folded at four creasings. memcmp compares bits, so even a signed zero
    // or a NaN that differs would fail.
    std::vector<uint16_t> raw(65536);
    for (int32_t v = 0; v < 65536; ++v) raw[size_t(v)] = uint16_t(v);
    for (int32_t creasing : {0, 13, 50, 100}) {
        const float k = float(double(creasing) * 0.01 * 5.0 + 1.0);
        std::vector<float> a(65536), b(65536);
        base.foldRow(raw.data(), 65536, k, a.data());
        wide.foldRow(raw.data(), 65536, k, b.data());
        ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << creasing;
    }
    // Three rows of kEmbossChunk + 4 values; every 11th is 40, which gives steep steps, flat runs
    // and faces turned away among the folded values.
    std::vector<float> rows[3];
    for (int32_t r = 0; r < 3; ++r) {
        rows[r].resize(kEmbossChunk + 4);
        for (int32_t c = 0; c < kEmbossChunk + 4; ++c)
            rows[r][size_t(c)] = c % 11 == 0 ? 40.0f : FoldHeight(float((c * 37 + r * 91) % 256), 3.5f);
    }
    // Column indexes that repeat and skip (5, 5, 6, 7, 8, 8, …) exercise the path with a column
    // list. A null list takes contiguous columns.
    int32_t px[kEmbossChunk];
    for (int32_t i = 0; i < kEmbossChunk; ++i) px[i] = 5 + (i * 3) / 4;
    for (int32_t angle : {0, 45, 200}) {
        const EmbossLight light = PlanEmbossLight(Settings(33, 80, 50, angle), 1);
        for (const int32_t* columns : {static_cast<const int32_t*>(nullptr), static_cast<const int32_t*>(px)}) {
            const int32_t count = columns ? 200 : kEmbossChunk;
            int32_t a[kEmbossChunk], b[kEmbossChunk], ea[kEmbossChunk], eb[kEmbossChunk];
            // Both loops light the same rows with the same light; only the instruction set
            // differs.
            base.lightRow(rows[0].data(), rows[1].data(), rows[2].data(), columns, 4, count, light, 128.0f, a);
            wide.lightRow(rows[0].data(), rows[1].data(), rows[2].data(), columns, 4, count, light, 128.0f, b);
            ASSERT_EQ(std::memcmp(a, b, size_t(count) * sizeof(int32_t)), 0) << angle;
            // Both effect steps take base's lit row a, so this compares the effect step alone, not
            // the lighting again.
            base.integerEffects(a, count, 1.0f / 32768.0f, 32768.0f, 32768, ea);
            wide.integerEffects(a, count, 1.0f / 32768.0f, 32768.0f, 32768, eb);
            ASSERT_EQ(std::memcmp(ea, eb, size_t(count) * sizeof(int32_t)), 0) << angle;
        }
    }
}

// --- Bands. ---

TEST(EmbossBands, OneBandOverTheWholeRangeOrRectangle) {
    BandJob records[kBandCount] = {};
    // The count starts at 7, so the checks below show that a split sets it rather than adds to it.
    BandJobSet set{records, 7};
    int32_t context = 0;
    // The range is inclusive: 0 to 99 gives one band that also records the whole range's end, the
    // argument and the context.
    EXPECT_EQ(SplitRangeIntoBands(&set, 0, 99, kJobLightRow, nullptr, &context, 17u, nullptr), 1);
    EXPECT_EQ(set.count, 1);
    EXPECT_EQ(records[0].bandFirst, 0);
    EXPECT_EQ(records[0].bandLast, 99);
    EXPECT_EQ(records[0].rangeLast, 99);
    EXPECT_EQ(records[0].argument, 17u);
    EXPECT_EQ(records[0].context, &context);
    // First above last is an empty range: no band, and the count drops to 0.
    EXPECT_EQ(SplitRangeIntoBands(&set, 5, 4, kJobLightRow, nullptr, nullptr, 0u, nullptr), 0);
    EXPECT_EQ(set.count, 0);
    // Rect16 is top, left, bottom, right; the one band holds the whole rectangle.
    EXPECT_EQ(SplitRectIntoBands(&set, Rect16{0, 0, 10, 20}, kJobReduceLevel, nullptr, nullptr, nullptr), 1);
    EXPECT_TRUE(records[0].bandRect.top == 0 && records[0].bandRect.left == 0 && records[0].bandRect.bottom == 10 &&
                records[0].bandRect.right == 20);
    // Top equal to bottom is an empty rectangle, so there are no bands.
    EXPECT_EQ(SplitRectIntoBands(&set, Rect16{4, 4, 4, 9}, kJobReduceLevel, nullptr, nullptr, nullptr), 0);
    BandJob job{};
    // Row jobs are not built in: the call returns false and leaves them to the filter's own
    // callback.
    EXPECT_FALSE(RunBuiltInBandJob(&job, kJobLightRow)) << "row jobs go to the filter";
    // Nothing prepared: nothing runs.
    int32_t ran = 0;
    // The callbacks capture nothing, so the counter is reached through a static pointer.
    static int32_t* counter = nullptr;
    counter = &ran;
    // The last split was empty, so the set holds no band and the callback never runs.
    RunBandJobs(&set, [](BandJob*, int32_t) { ++*counter; });
    EXPECT_EQ(ran, 0);
    SplitRangeIntoBands(&set, 3, 8, kJobLightRow, nullptr, nullptr, 0u, nullptr);
    // A call with the light-row id and a status of −1 adds 1, and any other call adds 100, so a
    // total of exactly 1 proves a single call with those values.
    RunBandJobs(&set, [](BandJob* j, int32_t id) { *counter += id == kJobLightRow && j->status == -1 ? 1 : 100; });
    EXPECT_EQ(ran, 1);
}

TEST(EmbossBands, ThePyramidInBandsIsTheStoresPyramid) {
    // Two stores filled with the same pattern: one reduced by bands, one by RebuildPyramid.
    OwnedRun a, b;
    ASSERT_TRUE(AllocateEmbossWorkImages(a.get(), 700, 530, kPixelRGBA8));
    ASSERT_TRUE(AllocateEmbossWorkImages(b.get(), 700, 530, kPixelRGBA8));
    for (int32_t y = 0; y < 530; ++y)
        for (int32_t x = 0; x < 700; ++x) {
            SetPixelRGBA8(x, y, &a->store, 0, (x * 7 + y) & 255, (x ^ y) & 255, (x * y) & 255, 255);
            SetPixelRGBA8(x, y, &b->store, 0, (x * 7 + y) & 255, (x ^ y) & 255, (x * y) & 255, 255);
        }
    BandJob records[kBandCount] = {};
    BandJobSet set{records, 0};
    RebuildPyramidInBands(&set, &a->store, 0);
    RebuildPyramid(&b->store);
    // A band rebuild leaves the store marked rebuilt, as the one-call rebuild does.
    EXPECT_EQ(a->store.pyramidState, kPyramidRebuilt);
    // Every third pixel of every level above 0 is compared by its packed word.
    for (int32_t level = 1; level <= a->store.lastLevel; ++level)
        for (int32_t y = 0; y < a->store.levelHeight[level]; y += 3)
            for (int32_t x = 0; x < a->store.rowLength[level]; x += 3)
                ASSERT_EQ(ReadPixelWord(x, y, &a->store, level), ReadPixelWord(x, y, &b->store, level)) << level;
}

// --- The view of a render and the plane cache. ---

TEST(EmbossView, LevelsRectanglesAndRadii) {
    OwnedRun run;
    ASSERT_TRUE(AllocateEmbossWorkImages(run.get(), 1000, 700, kPixelRGBA8));
    const ImageBuffer* store = &run->store;
    // Rect fields are expected in level coordinates. A right or bottom of −1 stands for the
    // level's full width or height.
    const struct {
        int32_t target, s, ox, oy, w, h;
        int32_t level, left, top, right, bottom;
    } cases[] = {
        {0, 5, 9, 9, 10, 10, 0, 0, 0, 1000, 700},       // the final render: all of level 0
        {2, 1, 0, 0, 10, 10, 0, 0, 0, 1000, 700},       // the export likewise
        {1, 1, 100, 50, 200, 150, 0, 98, 48, 302, 202},  // zoom 1: the area grown by 2
        {1, 3, 30, 12, 100, 80, 1, 13, 4, 167, 128},    // factor 3 reads level 1
        {1, 1, 0, 0, 1000, 700, 0, 0, 0, 1000, 700},    // the whole image: clipped to the level
        {1, 64, 0, 0, 16, 11, 6, 0, 0, -1, -1},  // the level's own size
        {1, 4096, 0, 0, 1, 1, 10, 0, 0, -1, -1},  // beyond the last level: the last level
    };
    for (const auto& c : cases) {
        const EmbossView v = PlanEmbossView(c.target, c.s, c.ox, c.oy, c.w, c.h, store);
        SCOPED_TRACE(std::to_string(c.target) + " " + std::to_string(c.s));
        EXPECT_EQ(v.level, c.level);
        EXPECT_EQ(v.rect.left, c.left);
        EXPECT_EQ(v.rect.top, c.top);
        EXPECT_EQ(v.rect.right, c.right < 0 ? store->rowLength[c.level] : c.right);
        EXPECT_EQ(v.rect.bottom, c.bottom < 0 ? store->levelHeight[c.level] : c.bottom);
    }
    // The radius is the melt shifted right by the level: 30 at level 2 gives 7, and 100 at level 7
    // gives 0.
    const struct { int32_t melt, level, radius; } radii[] = {{0, 0, 0}, {30, 2, 7}, {50, 0, 50}, {100, 0, 100},
                                                             {100, 7, 0}, {9, 1, 4}};
    for (const auto& c : radii) EXPECT_EQ(MeltRadiusAt(c.melt, c.level), c.radius) << c.melt << " " << c.level;
    // The source rectangle is the rectangle grown by radius + 2 on each side and clipped to the
    // level: 100 − 12 = 88, and 990 + 12 = 1002 clipped to 1000.
    const Rect16 source = HeightSourceRect(Rect16{100, 50, 200, 990}, 10, store, 0);
    EXPECT_TRUE(source.top == 88 && source.left == 38 && source.bottom == 212 && source.right == 1000);
}

// Runs the melt the render started until it ends, or for the given number of steps.
int32_t RunMelt(EmbossRun* run, int32_t steps = 1 << 30) {
    // Counts the strips run, so tests can compare it with the step count that BeginEmbossPlanes
    // returned. With no limit given it stops only at kStageOutput.
    int32_t done = 0;
    for (; run->state.stage != kStageOutput && done < steps; ++done) MeltEmbossStrip(run);
    return done;
}

// The steps of one melt stage over that many rows on one worker.
int32_t StageSteps(int32_t rows, int32_t radius) {
    // The ceiling of rows over the strip height that MeltStripRows gives for one worker.
    const int32_t strip = MeltStripRows(radius, 1);
    return (rows + strip - 1) / strip;
}

TEST(EmbossPlanes, ReusedOnlyForTheSameSourceRadiusRectangleAndLevel) {
    const test::ScopedWorkers one(1);  // strips of a known size, so that a melt can be cut off halfway
    OwnedRun run;
    ASSERT_TRUE(AllocateEmbossWorkImages(run.get(), 64, 40, kPixelRGBA8));
    // A run allocated without EnsureEmbossPlanes holds no plane pixels.
    for (const ImageBuffer& plane : run->planes) EXPECT_FALSE(HasPixels(&plane)) << "made before a melt needs them";
    // All three planes get level 0's full 64 × 40, though a melt may fill only a view's rectangle.
    ASSERT_TRUE(EnsureEmbossPlanes(run.get(), 3));
    for (const ImageBuffer& plane : run->planes) {
        EXPECT_EQ(plane.rowLength[0], 64);
        EXPECT_EQ(plane.levelHeight[0], 40);
    }
    // Ramps: red 4x, green 6y, blue 2(x + y), so each plane's median at a known pixel can be
    // worked out by hand.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 64; ++x) SetPixelRGBA8(x, y, &run->store, 0, x * 4, y * 6, (x + y) * 2, 255);
    // The pyramid is rebuilt so that the half view at level 1 reads reduced pixels.
    RebuildPyramid(&run->store);
    // Views differing in one thing each: the whole of level 0, a zoom-1 area at (8, 8), and the
    // same image at factor 2, which is level 1.
    const EmbossView whole = PlanEmbossView(0, 1, 0, 0, 64, 40, &run->store);
    const EmbossView part = PlanEmbossView(1, 1, 8, 8, 20, 30, &run->store);
    const EmbossView half = PlanEmbossView(1, 2, 0, 0, 32, 20, &run->store);

    // BeginEmbossPlanes returns the strips it has queued. A grey source has one stage, which
    // starts as the last melt stage.
    EXPECT_EQ(BeginEmbossPlanes(run.get(), kEmbossSourceGrey, 3, whole), StageSteps(40, 3));
    EXPECT_EQ(run->state.stage, kStageMeltLast);
    EXPECT_EQ(RunMelt(run.get()), StageSteps(40, 3));
    // Only a melt run to its end marks the planes valid.
    EXPECT_TRUE(run->state.planesValid);
    // The same key costs no steps and goes straight to output.
    EXPECT_EQ(BeginEmbossPlanes(run.get(), kEmbossSourceGrey, 3, whole), 0) << "the same key: reused";
    EXPECT_EQ(run->state.stage, kStageOutput);
    // Each entry differs from the kept key in one of the source, the radius, the rectangle or the
    // level.
    const struct { int32_t source, radius; const EmbossView* view; } others[] = {
        {kEmbossSourceRed, 3, &whole}, {kEmbossSourceGrey, 4, &whole}, {kEmbossSourceGrey, 3, &part},
        {kEmbossSourceGrey, 3, &half},
    };
    for (const auto& o : others) {
        // The old key is melted to the end again first, so that each entry starts from valid
        // planes.
        BeginEmbossPlanes(run.get(), kEmbossSourceGrey, 3, whole);
        RunMelt(run.get());
        ASSERT_EQ(BeginEmbossPlanes(run.get(), kEmbossSourceGrey, 3, whole), 0);
        EXPECT_GT(BeginEmbossPlanes(run.get(), o.source, o.radius, *o.view), 0) << o.source << " " << o.radius;
        EXPECT_NE(run->state.stage, kStageOutput);
        // A melt cut off halfway serves neither its own key nor the one before.
        RunMelt(run.get(), 1);
        EXPECT_GT(BeginEmbossPlanes(run.get(), o.source, o.radius, *o.view), 0);
        EXPECT_GT(BeginEmbossPlanes(run.get(), kEmbossSourceGrey, 3, whole), 0);
    }
    // The colour source melts three planes, red into plane 3 first.
    const int32_t stage = StageSteps(RectHeight(part.rect), 1);
    // Three stages queued, red first.
    EXPECT_EQ(BeginEmbossPlanes(run.get(), kEmbossSourceColor, 1, part), 3 * stage);
    EXPECT_EQ(run->state.stage, kStageMeltRed);
    RunMelt(run.get(), stage);
    EXPECT_EQ(run->state.stage, kStageMeltGreen);
    RunMelt(run.get(), stage);
    EXPECT_EQ(run->state.stage, kStageMeltLast);
    RunMelt(run.get());
    // Radius-1 medians of ramps: red and green find three of their five values in the centre's bin, blue's
    // rank 2 falls on the second of the two values below the centre (f = 5 / 4).
    const int32_t x = part.rect.left + 3, y = part.rect.top + 2;
    // Red goes to planes[2], green to planes[1], blue to planes[0]: each colour stage fills the
    // plane counted down from the last.
    EXPECT_EQ(GetPixelGrey16(x, y, &run->planes[2], 0), 256 * (x * 4) + 128) << "red";
    EXPECT_EQ(GetPixelGrey16(x, y, &run->planes[1], 0), 256 * (y * 6) + 128) << "green";
    EXPECT_EQ(GetPixelGrey16(x, y, &run->planes[0], 0), 256 * ((x + y) * 2 - 2) + 320) << "blue";
}

// --- Whole renders of a photograph, from the store to lit rows. ---

struct Photograph {
    // A read failure is recorded as a test failure, but construction goes on and the tests run
    // with whatever the document holds.
    host::Document doc;
    Photograph() {
        std::string error;
        if (!host::ReadImageFile(std::string(QF_TEST_DATA_DIR) + "/sample.png", &doc, &error)) ADD_FAILURE() << error;
    }
};

void LoadStore(EmbossRun* run, const host::Document& doc) {
    // The store is sized to the photograph. Alpha is 255 everywhere, so only the colours feed the
    // heights.
    ASSERT_TRUE(AllocateEmbossWorkImages(run, doc.width, doc.height, kPixelRGBA8));
    for (int32_t y = 0; y < doc.height; ++y)
        for (int32_t x = 0; x < doc.width; ++x)
            SetPixelRGBA8(x, y, &run->store, 0, int32_t(host::GetSample(doc, x, y, 0)),
                          int32_t(host::GetSample(doc, x, y, 1)), int32_t(host::GetSample(doc, x, y, 2)), 255);
    // The pyramid is rebuilt so that views at coarser levels read the photograph's reductions.
    RebuildPyramid(&run->store);
}

void Render(EmbossRun* run, const EmbossRenderSettings& s, const EmbossView& view) {
    // The colour source needs three planes; every other source needs one.
    ASSERT_TRUE(EnsureEmbossPlanes(run, s.source == kEmbossSourceColor ? 3 : 1));
    // The melt is begun even for melt 0 (radius 0), at the radius of the view's level, and then
    // run to its end.
    BeginEmbossPlanes(run, s.source, MeltRadiusAt(s.melt, view.level), view);
    RunMelt(run);
    // Plans the 8-bit output; callers that need 16 bits plan again afterwards.
    PlanEmbossRender(run, s, view, false);
}

// The store of the photograph at 16 bits a sample (v x 128), for the melt's 16-bit path.
void LoadStore16(EmbossRun* run, const host::Document& doc) {
    // The x % 128 added to red fills the low bits of the 16-bit samples, so a path that kept only
    // the high byte would differ. No pyramid is built, and only whole-image views at level 0 use
    // this store.
    ASSERT_TRUE(AllocateEmbossWorkImages(run, doc.width, doc.height, kPixelRGBA16));
    for (int32_t y = 0; y < doc.height; ++y)
        for (int32_t x = 0; x < doc.width; ++x)
            SetPixelRGBA16(x, y, &run->store, 0, int32_t(host::GetSample(doc, x, y, 0)) * 128 + x % 128,
                           int32_t(host::GetSample(doc, x, y, 1)) * 128, int32_t(host::GetSample(doc, x, y, 2)) * 128,
                           32768);
}

TEST(EmbossPlanes, AMeltInStripsIsTheRowByRowMeltOnAnyNumberOfWorkers) {
    const Photograph photo;
    // A width of 0 stands for the final render's view of the whole image.
    const struct { int32_t source, radius; bool sixteen; int32_t ox, oy, w, h; } cases[] = {
        {kEmbossSourceGrey, 1, false, 0, 0, 0, 0},      // the sorted five of radius 1
        {kEmbossSourceColor, 6, false, 37, 51, 300, 180},  // three stages over a preview's rectangle
        {kEmbossSourceProduct, 20, true, 0, 0, 0, 0},   // the 16-bit heights
        {kEmbossSourceRed, 100, false, 0, 0, 0, 0},     // windows too wide to gather
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " radius " + std::to_string(c.radius));
        // The planes a row at a time on one worker: the heights of each stage, then each row's median.
        OwnedRun expected;
        const test::ScopedWorkers one(1);
        c.sixteen ? LoadStore16(expected.get(), photo.doc) : LoadStore(expected.get(), photo.doc);
        const int32_t stages = c.source == kEmbossSourceColor ? 3 : 1;
        ASSERT_TRUE(EnsureEmbossPlanes(expected.get(), stages));
        const int32_t target = c.w > 0 ? 1 : 0;
        const EmbossView view = PlanEmbossView(target, 1, c.ox, c.oy, c.w, c.h, &expected->store);
        // The heights are extracted over the source rectangle, the view's rectangle grown by
        // radius + 2, so each median window reads extracted heights.
        const Rect16 rect = view.rect, source = HeightSourceRect(rect, c.radius, &expected->store, 0);
        const int32_t modes[3] = {stages == 3 ? int32_t(kEmbossSourceRed) : c.source, kEmbossSourceGreen,
                                  kEmbossSourceBlue};
        for (int32_t stage = 0; stage < stages; ++stage) {
            ExtractHeights(&expected->store, source, 0, modes[stage], &expected->heights);
            // Colour stages write red, green and blue into planes 3, 2 and 1, as the melt does.
            ImageBuffer* plane = &expected->planes[stages == 3 ? 2 - stage : 0];
            for (int32_t y = rect.top; y < rect.bottom; ++y)
                MedianFilterRow(&expected->heights, plane, 0, y, c.radius, rect.left, rect.right);
        }
        // The strip height changes with the number of workers, so each count cuts the rows into
        // different strips.
        for (const int32_t workers : {1, 2, 3, 8}) {
            SCOPED_TRACE(std::to_string(workers) + " workers");
            const test::ScopedWorkers count(workers);
            OwnedRun run;
            c.sixteen ? LoadStore16(run.get(), photo.doc) : LoadStore(run.get(), photo.doc);
            ASSERT_TRUE(EnsureEmbossPlanes(run.get(), stages));
            const int32_t strip = MeltStripRows(c.radius, workers);
            // Steps are stages × the ceiling of rows over the strip height for this many workers.
            const int32_t steps = stages * ((RectHeight(rect) + strip - 1) / strip);
            EXPECT_EQ(BeginEmbossPlanes(run.get(), c.source, c.radius, view), steps);
            EXPECT_EQ(RunMelt(run.get()), steps);
            EXPECT_TRUE(run->state.planesValid);
            for (int32_t p = 0; p < stages; ++p)
                for (int32_t y = rect.top; y < rect.bottom; ++y)
                    for (int32_t x = rect.left; x < rect.right; ++x)
                        ASSERT_EQ(GetPixelGrey16(x, y, &run->planes[p], 0), GetPixelGrey16(x, y, &expected->planes[p], 0))
                            << "plane " << p + 1 << " at " << x << ", " << y;
        }
    }
}

TEST(EmbossPreview, AtZoomOneItIsTheFinalRenderOverTheSameRectangle) {
    const Photograph photo;
    // Separate runs, so the preview cannot reuse the planes the final render melted.
    OwnedRun final, preview;
    LoadStore(final.get(), photo.doc);
    LoadStore(preview.get(), photo.doc);
    const struct { int32_t source, melt, creasing; bool unsparkle; int32_t ox, oy, w, h; } cases[] = {
        {kEmbossSourceGrey, 0, 50, true, 37, 51, 120, 80},
        {kEmbossSourceGrey, 10, 0, false, 0, 0, 90, 60},
        {kEmbossSourceColor, 10, 70, true, 300, 190, 151, 110},
        {kEmbossSourceProduct, 50, 20, true, 120, 30, 200, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " " + std::to_string(c.melt));
        // Height 40, relief 60 and angle 120 for every case; the cases vary source, melt, creasing
        // and unsparkle.
        const EmbossRenderSettings s = Settings(40, 60, c.creasing, 120, c.unsparkle, c.source, c.melt);
        Render(final.get(), s, PlanEmbossView(0, 1, 0, 0, 0, 0, &final->store));
        const EmbossView view = PlanEmbossView(1, 1, c.ox, c.oy, c.w, c.h, &preview->store);
        Render(preview.get(), s, view);
        // The rectangle is clipped to the photograph. Preview rows are numbered from the view's
        // origin, final rows from the image's.
        const int32_t w = std::min(c.w, photo.doc.width - c.ox), h = std::min(c.h, photo.doc.height - c.oy);
        std::vector<EffectColor> a(static_cast<size_t>(w)), b(static_cast<size_t>(w));
        for (int32_t y = 0; y < h; ++y) {
            LightEmbossRow(final->render, c.oy + y, c.ox, w, a.data());
            LightEmbossRow(preview->render, y, 0, w, b.data());
            // memcmp demands the same bits of every float, not near values.
            ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(EffectColor)), 0) << "row " << y;
        }
    }
}

// The host's pixels of one glue test: input and output of a width x height area, the selection and the tent
// table, and the plan that reads them (row y's own input and output for the host's target).
struct GlueArea {
    // planes is the number of channels per pixel (1 to 4); sampleBytes is 1 or 2.
    int32_t width, height, planes, sampleBytes;
    std::vector<uint8_t> input, output, mask;
    int32_t tent[256];

    GlueArea(int32_t w, int32_t h, int32_t p, bool sixteen)
        : width(w), height(h), planes(p), sampleBytes(sixteen ? 2 : 1),
          input(size_t(w) * h * p * (sixteen ? 2 : 1)), output(input.size()), mask(size_t(w) * h) {
        // A fixed byte pattern, so both areas of a test start from the same input.
        for (size_t i = 0; i < input.size(); ++i) input[i] = uint8_t((i * 37 + 11) % 251);
        if (sixteen)  // samples of 0..32767
            for (size_t i = 1; i < input.size(); i += 2) input[i] &= 0x7F;
        // The selection's pattern shifts from row to row, so masked blending differs across the
        // area.
        for (size_t i = 0; i < mask.size(); ++i) mask[i] = uint8_t((i * 29 + i / size_t(w) * 71) % 256);
        // Each area fills its own tent table, so both plans read equal tables.
        FillGlueTentTable(tent);
    }
    int64_t RowBytes() const { return int64_t(width) * planes * sampleBytes; }

    // Builds the glue plan for one row in the given target and glue mode, over this area's
    // buffers.
    GluePlan Plan(int32_t target, int32_t mode, int32_t y) {
        GluePlan g{};
        const bool sixteen = sampleBytes == 2;
        g.depth = sixteen ? kGlueDepth16 : kGlueDepth8;
        g.maximum = sixteen ? 32768 : 255;
        g.scale = sixteen ? 32768.0f : 255.0f;
        // The reciprocal of the maximum is taken in double, then rounded to single.
        g.inverseMaximum = float(1.0 / double(g.maximum));
        g.glueMode = mode;
        g.target = target;
        // Two or four planes carry alpha, in the last channel; one or two planes are a grey host.
        g.transparency = planes == 2 || planes == 4;
        g.threeChannel = planes >= 3;
        g.greySource = planes < 3;
        g.alphaIndex = planes - 1;
        g.inputStride = g.outputStride = planes;
        g.tentTable = tent;
        g.outputWidth = width;
        g.outputHeight = height;
        // For the host's target the pointers start at row y; for the preview they point at the
        // start of the area whatever y is.
        const int64_t row = target == kTargetPreview ? 0 : int64_t(y) * RowBytes();
        g.input = input.data() + row;
        g.output = output.data() + row;
        g.inputRowBytes = g.outputRowBytes = RowBytes();
        g.mask = MaskPlan{mask.data(), width, 0, height - 1, width - 1, 0, height - 1};
        return g;
    }
};

// A band glued and stored by the renderer's own spans gives the bytes of its lit row glued and stored by the
// glue step: every mode at both depths, grey and colour hosts with and without transparency, the host's output
// and the masked preview, the colour source and unsparkle, a zoomed-out preview and a band inside the row.
TEST(EmbossBands, TheirGlueAndStoreAreTheGlueSteps) {
    const Photograph photo;
    // One run serves all cases; Render melts again whenever a case's source, radius or view
    // changes the key.
    OwnedRun run;
    LoadStore(run.get(), photo.doc);
    // Four rows of up to 300 pixels keep 62 modes × 8 cases quick.
    const int32_t width = std::min(photo.doc.width, 300), height = 4;
    const struct {
        int32_t planes;
        bool sixteen;
        int32_t target, source, creasing;
        bool unsparkle;
        int32_t factor;
    } cases[] = {
        {3, false, kTargetHost, kEmbossSourceGrey, 0, false, 1},
        {1, false, kTargetHost, kEmbossSourceGrey, 50, true, 1},
        {4, false, kTargetPreview, kEmbossSourceColor, 70, true, 1},
        {2, false, kTargetPreview, kEmbossSourceProduct, 0, false, 3},
        {3, true, kTargetHost, kEmbossSourceColor, 20, false, 1},
        {1, true, kTargetPreview, kEmbossSourceGrey, 100, true, 1},
        {4, true, kTargetHost, kEmbossSourceRed, 0, true, 1},
        {2, true, kTargetPreview, kEmbossSourceColor, 0, false, 2},
    };
    for (const auto& c : cases) {
        const EmbossRenderSettings s = Settings(40, 60, c.creasing, 120, c.unsparkle, c.source);
        // Preview cases read an offset view at the case's factor; host cases read the whole of
        // level 0.
        const EmbossView view = c.target == kTargetPreview
                                    ? PlanEmbossView(1, c.factor, 5, 3, width, height, &run->store)
                                    : PlanEmbossView(0, 1, 0, 0, 0, 0, &run->store);
        Render(run.get(), s, view);
        // Planned again because Render plans for 8 bits and half of the cases write 16-bit
        // samples.
        PlanEmbossRender(run.get(), s, view, c.sixteen);
        // Two areas with equal input: step takes the glue step's path, band the renderer's own
        // spans.
        GlueArea step(width, height, c.planes, c.sixteen), band(width, height, c.planes, c.sixteen);
        std::vector<EffectColor> effects(static_cast<size_t>(width));
        // Outputs carry over from one mode to the next in both areas alike, so comparing after
        // each mode stays fair.
        for (int32_t mode = 1; mode <= 62; ++mode) {
            SCOPED_TRACE(testing::Message() << "planes " << c.planes << " sixteen " << c.sixteen << " target "
                                            << c.target << " source " << c.source << " mode " << mode);
            for (int32_t y = 0; y < height; ++y) {
                // Row 2 glues only columns 7 to 270, a band inside the row; the other rows glue
                // the whole width.
                const int32_t first = y == 2 ? 7 : 0, last = y == 2 ? 270 : width - 1;
                const GluePlan a = step.Plan(c.target, mode, y), b = band.Plan(c.target, mode, y);
                // Lights the span, then glues and stores the lit colours. RenderEmbossBand does
                // both for the same span in one call.
                LightEmbossRow(run->render, y, first, last - first + 1, effects.data());
                GlueStoreSpan(a, first, y, effects.data(), last - first + 1);
                RenderEmbossBand(run->render, b, y, first, last);
            }
            // The whole output buffers are compared, so a byte written outside the span would also
            // show.
            ASSERT_EQ(step.output, band.output);
        }
    }
}

TEST(EmbossColour, EachChannelIsLitFromItsOwnRelief) {
    // A bump in the red channel only; green and blue are flat.
    OwnedRun run;
    ASSERT_TRUE(AllocateEmbossWorkImages(run.get(), 40, 30, kPixelRGBA8));
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const int32_t d2 = (x - 20) * (x - 20) + (y - 15) * (y - 15);
            // Red forms a dome of radius 8 from 220 at the centre down to 31, over 30 elsewhere.
            // Green (128) and blue (90) are flat everywhere.
            SetPixelRGBA8(x, y, &run->store, 0, d2 < 64 ? 220 - 3 * d2 : 30, 128, 90, 255);
        }
    const EmbossRenderSettings s = Settings(33, 50, 0, 45, false, kEmbossSourceColor);
    Render(run.get(), s, PlanEmbossView(0, 1, 0, 0, 0, 0, &run->store));
    // The flat value is the integer part of lz divided by 255, as in the flat-area test.
    const float flat = float(int32_t(PlanEmbossLight(s, 0).lz)) * (1.0f / 255.0f);
    float redLow = 1.0f, redHigh = 0.0f;
    std::vector<EffectColor> row(40);
    for (int32_t y = 0; y < 30; ++y) {
        LightEmbossRow(run->render, y, 0, 40, row.data());
        for (const EffectColor& e : row) {
            redLow = std::min(redLow, e.red);
            redHigh = std::max(redHigh, e.red);
            // Green and blue must light exactly flat at every pixel, even over the red dome, so
            // each colour's relief comes from its own plane alone.
            ASSERT_EQ(e.green, flat) << y;
            ASSERT_EQ(e.blue, flat) << y;
        }
    }
    // The dome both lights and shades the red channel by more than 0.2 against the flat value.
    EXPECT_LT(redLow, flat - 0.2f);
    EXPECT_GT(redHigh, flat + 0.2f);
}

}  // namespace
}  // namespace qf
