// Colour spaces and lookup tables.
#include <gtest/gtest.h>

#include <cmath>

#include "blend/color.h"

namespace qf {
namespace {

// The tables are 16 by 16 by 16 grids of three bytes, with the first index fastest: steps of 3, 48
// and 768 bytes, so (15, 15, 15) lands at byte 12285, the last entry.
const uint8_t* Entry(const uint8_t* table, int i0, int i1, int i2) { return table + 3 * i0 + 48 * i1 + 768 * i2; }

TEST(LookupSpace, TablesKeepTheirPinnedEntriesAndNeutralAxis) {
    struct Pin {
        int i[3];
        int v[3];
    };
    // Corners of the grid pinned to exact bytes.
    const Pin forward[] = {{{0, 0, 0}, {0, 128, 128}},     {{15, 15, 15}, {255, 128, 128}},
                           {{15, 0, 0}, {144, 208, 208}},  {{0, 15, 0}, {214, 51, 207}},
                           {{0, 0, 15}, {104, 158, 33}},   {{15, 15, 0}, {243, 119, 222}}};
    for (const Pin& p : forward) {
        const uint8_t* e = Entry(kLookupSpaceForward, p.i[0], p.i[1], p.i[2]);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(e[k], p.v[k]);
    }
    // Each grey grid point (i, i, i) keeps both colour channels at 128, and its lightness climbs
    // strictly from 0 to 255.
    const int grey[16] = {0, 17, 48, 72, 93, 112, 130, 147, 163, 177, 191, 204, 218, 230, 243, 255};
    for (int i = 0; i < 16; ++i) {
        const uint8_t* e = Entry(kLookupSpaceForward, i, i, i);
        EXPECT_EQ(e[0], grey[i]);
        EXPECT_EQ(e[1], 128);
        EXPECT_EQ(e[2], 128);
    }
    // Inverse entries at grid points, with 8 as the middle of the colour axes.
    const Pin inverse[] = {{{0, 8, 8}, {15, 0, 1}},       {{8, 8, 8}, {125, 104, 95}}, {{15, 8, 8}, {255, 249, 237}},
                           {{0, 0, 0}, {0, 0, 181}},      {{15, 15, 15}, {255, 7, 7}}};
    for (const Pin& p : inverse) {
        const uint8_t* e = Entry(kLookupSpaceInverse, p.i[0], p.i[1], p.i[2]);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(e[k], p.v[k]);
    }
}

TEST(LookupSpace, Conversions) {
    int32_t c[3];
    // With a last argument of 1 the input is bytes, and 255 is grid index 15 (255 / 17), so pure
    // red gives the forward table's (15, 0, 0) entry.
    RgbToLookupSpace(255, 0, 0, &c[0], &c[1], &c[2], 1);
    EXPECT_EQ(c[0], 144);
    EXPECT_EQ(c[1], 208);
    EXPECT_EQ(c[2], 208);
    // With 0 the range is 32768, and outputs scale by 2184 / 17: 144 becomes 18499.
    RgbToLookupSpace(32768, 0, 0, &c[0], &c[1], &c[2], 0);
    EXPECT_EQ(c[0], 18499);
    EXPECT_EQ(c[1], 26721);
    EXPECT_EQ(c[2], 26721);
    RgbToLookupSpace(32768, 32768, 32768, &c[0], &c[1], &c[2], 0);
    // Full white on that scale is expected at 32760, not 32768.
    EXPECT_EQ(c[0], 255 * 2184 / 17);
    EXPECT_EQ(c[1], 128 * 2184 / 17);
    RgbToLookupSpace(255, 255, 255, &c[0], &c[1], &c[2], 1);
    EXPECT_EQ(c[0], 255);
    EXPECT_EQ(c[1], 128);
    EXPECT_EQ(c[2], 128);
    // Half way between two grid greys interpolates their lightness.
    RgbToLookupSpace(17 * 8 + 8, 17 * 8 + 8, 17 * 8 + 8, &c[0], &c[1], &c[2], 1);
    // 144 lies 8 of 17 steps past grid grey 8 (136), so grey 8's lightness weighs 9/17 and grey
    // 9's weighs 8/17: (163·9 + 177·8) / 17 = 169.
    EXPECT_EQ(c[0], (163 * 9 + 177 * 8) / 17);
    EXPECT_EQ(c[1], 128);
    // A grid point of the second table comes back as its entry.
    LookupSpaceToRgb(136, 136, 136, &c[0], &c[1], &c[2], 1);
    EXPECT_EQ(c[0], 125);
    EXPECT_EQ(c[1], 104);
    EXPECT_EQ(c[2], 95);
}

TEST(Hsl, StatedConversions) {
    float h, s, l;
    RgbToHsl(0.4f, 0.4f, 0.4f, &h, &s, &l);
    // Grey has no hue or saturation, and reports hue 0.
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_FLOAT_EQ(l, 0.4f);
    RgbToHsl(1.0f, 0.0f, 0.0f, &h, &s, &l);
    // Hue is a fraction of a turn; pure red is expected at 1, not 0, and converts back to red.
    EXPECT_FLOAT_EQ(h, 1.0f);
    float r, g, b;
    HslToRgb(h, s, l, &r, &g, &b);
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_FLOAT_EQ(g, 0.0f);
    EXPECT_FLOAT_EQ(b, 0.0f);
    RgbToHsl(0.0f, 1.0f, 0.0f, &h, &s, &l);
    EXPECT_FLOAT_EQ(h, 1.0f / 3.0f);
    RgbToHsl(0.0f, 0.0f, 1.0f, &h, &s, &l);
    EXPECT_FLOAT_EQ(h, 2.0f / 3.0f);
    RgbToHsl(1.0f, 0.5f, 0.0f, &h, &s, &l);
    EXPECT_FLOAT_EQ(h, 1.0f / 12.0f);
    EXPECT_FLOAT_EQ(HueLuma(0.0f, 1.0f), 0.28f);
    EXPECT_FLOAT_EQ(HueLuma(1.0f / 3.0f, 1.0f), 0.52f);
    float v;
    RgbToHsv(0.2f, 0.8f, 0.4f, &h, &s, &v);
    // Saturation is (max − min) / max = 0.6 / 0.8, and value is the maximum.
    EXPECT_FLOAT_EQ(s, 0.75f);
    EXPECT_FLOAT_EQ(v, 0.8f);
}

TEST(Hsl, PerceptualRoundTrip) {
    const float colours[][3] = {{0.1f, 0.5f, 0.9f}, {0.9f, 0.2f, 0.3f}, {0.5f, 0.5f, 0.5f},
                                {0.05f, 0.04f, 0.0f}, {1.0f, 1.0f, 0.7f}, {0.3f, 0.9f, 0.1f}};
    for (const auto& c : colours) {
        float hsp[3], back[3];
        RgbToHslPerceptualArray(c, hsp);
        HslPerceptualToRgbArray(hsp, back);
        // The set includes grey, near black and near white.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], c[k], 2e-5f) << c[0] << "," << c[1] << "," << c[2];
    }
}

TEST(HueWheel, MapsAndWarps) {
    EXPECT_FLOAT_EQ(MapHueWheel(0.25f, 0), 0.3404f);
    EXPECT_FLOAT_EQ(MapHueWheel(0.3404f, 1), 0.25f);
    // The forward map takes hue modulo one turn, so 1.25 maps like 0.25.
    EXPECT_FLOAT_EQ(MapHueWheel(1.25f, 0), 0.3404f);
    EXPECT_NEAR(MapHueWheel(MapHueWheel(0.61f, 0), 1), 0.61f, 1e-6f);
    const struct {
        int i;
        float v;
    } pins[] = {{1, 0.003847f}, {16, 0.053373f}, {32, 0.09934f}, {64, 0.190985f}, {96, 0.304895f}, {128, 0.5f}};
    for (auto p : pins) EXPECT_FLOAT_EQ(kHueWarpTable[p.i], p.v) << p.i;
    EXPECT_EQ(kHueWarpTable[0], 0.0f);
    EXPECT_NEAR(kHueWarpTable[255], 0.996153f, 1e-6f);
    // The table rises strictly and mirrors about entry 128 (0.5): entry 256 − i equals 1 minus
    // entry i.
    for (int i = 1; i < 256; ++i) {
        EXPECT_GT(kHueWarpTable[i], kHueWarpTable[i - 1]) << i;
        if (i < 128) {
            EXPECT_NEAR(kHueWarpTable[256 - i], 1.0f - kHueWarpTable[i], 1e-6f);
        }
    }
    // In mode 1 a hue on a table step, 64 / 256, gives that entry.
    EXPECT_FLOAT_EQ(WarpHue(64.0f / 256.0f, 1), 0.190985f);
    // The expected value is a polynomial in x = 0.5 whose terms sum to 0.5, so mode 0 also fixes
    // the midpoint.
    EXPECT_FLOAT_EQ(WarpHue(0.5f, 0), 20 * 0.0625f - 8 * 0.03125f - 16 * 0.125f + 4 * 0.25f + 0.5f);
}

TEST(Overbright, ClampAndComposite) {
    float c[3] = {2.0f, 1.0f, 1.0f};
    ClampOverbright(c);
    float k = 0.6f;
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    // Red is pulled to 1 and the other channels to 0.5 + 0.5 × 0.6 = 0.8.
    EXPECT_FLOAT_EQ(c[1], 0.5f + 0.5f * k);
    EXPECT_FLOAT_EQ(c[2], 0.5f + 0.5f * k);
    float inRange[3] = {-0.5f, 0.3f, 1.0f};
    ClampOverbright(inRange);
    EXPECT_EQ(inRange[0], 0.0f);
    EXPECT_EQ(inRange[1], 0.3f);
    int32_t r = 510, g = 255, b = 255;
    ClampOverbright8(&r, &g, &b);
    EXPECT_EQ(r, 255);  // never wraps past the byte
    EXPECT_EQ(g, 204);  // 0.8 x 255

    // A source with alpha 0 leaves every destination channel as it was.
    float dst[4] = {0.2f, 0.4f, 0.6f, 0.5f};
    const float none[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    CompositeOverRGBA(none, dst);
    EXPECT_EQ(dst[0], 0.2f);
    EXPECT_EQ(dst[3], 0.5f);
    float empty[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float src[4] = {0.9f, 0.1f, 0.3f, 0.4f};
    // Over a fully transparent destination the result is the source itself.
    CompositeOverRGBA(src, empty);
    EXPECT_FLOAT_EQ(empty[0], 0.9f);
    EXPECT_FLOAT_EQ(empty[2], 0.3f);
    EXPECT_FLOAT_EQ(empty[3], 0.4f);
    float opaque[4] = {0.0f, 0.0f, 0.0f, 0.7f};
    BlendOverOpaque(src, opaque);
    // 0.9 × 0.4 = 0.36, while the destination keeps its own alpha of 0.7.
    EXPECT_FLOAT_EQ(opaque[0], 0.36f);
    EXPECT_EQ(opaque[3], 0.7f);
}

TEST(TruncToChannel, ClampsBeforeConverting) {
    // Values are clamped to [0, max] before truncating: 256.02 gives 255, 254.99 truncates to 254,
    // 1e30 gives the maximum, and NaN gives 0.
    EXPECT_EQ(TruncToChannel(1.004 * 255.0, 255), 255);
    EXPECT_EQ(TruncToChannel(-3.0, 255), 0);
    EXPECT_EQ(TruncToChannel(254.99, 255), 254);
    EXPECT_EQ(TruncToChannel(1e30, 32768), 32768);
    EXPECT_EQ(TruncToChannel(std::nan(""), 255), 0);
}

}  // namespace
}  // namespace qf
