// The glue-and-store step with a hand-made host record: spill, alpha, grey collapse, the three targets at
// 8 and 16 bits and on float data, the selection mask, the checkerboard and editable transparency.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "blend/glue.h"
#include "blend/ramps.h"
#include "image/accessors.h"
#include "image/image_buffer.h"
#include "shell_test_support.h"

namespace qf {
namespace {

enum class Data { Byte, Word, Float };

// A host record holding a width x height area of input and output pixels (the preview layout), with an
// optional selection mask, plus the globals, parameters and work record the step reaches through it.
struct GlueHost : test::ShellFixture {
    int32_t width, height, planes, unit;
    std::vector<uint8_t> in, out, mask;

    GlueHost(Data data, int32_t planesIn, int32_t w, int32_t h, int32_t target, int32_t glueMode = 1)
        : width(w), height(h), planes(planesIn) {
        bool colour = planes >= 3;
        host.imageMode = data == Data::Byte ? (colour ? kModeRGB : kModeGrayScale)
                         : data == Data::Word ? (colour ? kModeRGB48 : kModeGray16)
                                              : (colour ? kModeRGB96 : kModeGray32);
        host.depth = data == Data::Byte ? 8 : (data == Data::Word ? 16 : 32);
        unit = data == Data::Byte ? 1 : (data == Data::Word ? 2 : 4);
        host.planes = int16_t(planes);
        host.inLoPlane = 0;
        host.inHiPlane = int16_t(planes - 1);
        host.outLayerPlanes = int16_t(colour ? 3 : 1);
        host.outRect = Rect16{0, 0, int16_t(h), int16_t(w)};
        host.inRowBytes = w * planes * unit;
        host.outRowBytes = w * planes * unit;
        in.assign(size_t(h) * host.inRowBytes, 0);
        out.assign(size_t(h) * host.outRowBytes, 0);
        host.inData = in.data();
        host.outData = out.data();
        parameters.words[kWordGlueMode] = glueMode;
        parameters.words[kWordOutputTarget] = target;
        globals.workTop = 0;
        globals.workBottom = h - 1;
        globals.workLeft = 0;
        globals.workRight = w - 1;
        globals.maskTop = 0;
        globals.maskBottom = h - 1;
    }

    void SetMask(uint8_t (*value)(int32_t x, int32_t y)) {
        mask.assign(size_t(width) * height, 0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) mask[size_t(y) * width + x] = value(x, y);
        host.haveMask = 1;
        host.maskData = mask.data();
        host.maskRowBytes = width;
    }

    void Store(int32_t x, int32_t y, float r, float gr, float b, float a = 1.0f) {
        EffectColor c{r, gr, b, a};
        StoreEffectPixel(x, y, &c, &globals);
    }

    // Value k of output pixel (x, y) in the data's own unit.
    int32_t Out(int32_t x, int32_t y, int32_t k) const {
        size_t at = size_t(y) * host.outRowBytes + size_t(x) * planes * unit + size_t(k) * unit;
        if (unit == 1) return out[at];
        uint16_t v;
        std::memcpy(&v, &out[at], 2);
        return v;
    }
    float OutFloat(int32_t x, int32_t y, int32_t k) const {
        float v;
        std::memcpy(&v, &out[size_t(y) * host.outRowBytes + size_t(x) * planes * 4 + size_t(k) * 4], 4);
        return v;
    }
    void SetIn(int32_t x, int32_t y, std::initializer_list<int32_t> values) {
        int32_t k = 0;
        for (int32_t v : values) {
            size_t at = size_t(y) * host.inRowBytes + size_t(x) * planes * unit + size_t(k++) * unit;
            if (unit == 1) {
                in[at] = uint8_t(v);
            } else {
                uint16_t w = uint16_t(v);
                std::memcpy(&in[at], &w, 2);
            }
        }
    }
};

TEST(GlueStep, GlueTentTable) {
    const int32_t* t = kGlueTentTable.data();
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[1], 2);
    EXPECT_EQ(t[127], 254);
    EXPECT_EQ(t[128], 255);
    EXPECT_EQ(t[129], 253);
    EXPECT_EQ(t[255], 1);
}

TEST(GlueStep, FormatQueries) {
    HostFilterRecord host{};
    struct Row {
        int16_t mode;
        int32_t depth;
        int32_t maximum;
        bool isFloat;
        bool three;
    };
    const Row rows[] = {
        {kModeGrayScale, 8, 255, false, false}, {kModeRGB, 8, 255, false, true},
        {kModeGray16, 16, 32768, false, false}, {kModeRGB48, 16, 32768, false, true},
        {kModeRGB96, 32, 65535, true, true},    {kModeGray32, 32, 65535, true, false},
        {kModeRGB, 32, 65535, true, true},
    };
    for (const Row& r : rows) {
        host.imageMode = r.mode;
        host.depth = r.depth;
        EXPECT_EQ(FormatMaximum(&host), r.maximum) << r.mode;
        EXPECT_EQ(HostDataIsFloat(&host), r.isFloat) << r.mode;
        EXPECT_EQ(HostStoresThreeChannels(&host), r.three) << r.mode;
    }
    for (int16_t filterCase = 0; filterCase <= 7; ++filterCase) {
        host.filterCase = filterCase;
        EXPECT_EQ(HostTransparencyEditable(&host), filterCase == 4 || filterCase == 5);
    }
}

TEST(GlueStep, OverRangeSpill) {
    struct Case {
        int32_t in[3];
        int32_t out[3];
    };
    const Case cases[] = {
        {{306, 127, 127}, {255, 132, 132}},  // one over: X = (51 x 60) >> 8 = 11, each other gains 5
        {{306, 280, 51}, {255, 255, 68}},    // two over: the third gains X = 17
        {{306, 252, 127}, {255, 255, 134}},  // green passes its own overflow on to blue
        {{127, 306, 252}, {134, 255, 255}},  // green over: red first, then blue
        {{300, 400, 500}, {255, 255, 255}},  // all over: only the clamp
        {{10, 20, 30}, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        int32_t r = c.in[0], g = c.in[1], b = c.in[2];
        SpillOverRange(&r, &g, &b, 255, false);
        EXPECT_EQ(r, c.out[0]);
        EXPECT_EQ(g, c.out[1]);
        EXPECT_EQ(b, c.out[2]);
    }
    // A grey source mixes the spilled channels into red before the clamp; the weights sum to 256, so a
    // grey colour stays itself.
    int32_t r = 306, g = 127, b = 127;
    SpillOverRange(&r, &g, &b, 255, true);
    EXPECT_EQ(r, (77 * 306 + 150 * 132 + 29 * 132) >> 8);
    for (int32_t v : {0, 1, 127, 128, 254, 255}) {
        r = g = b = v;
        SpillOverRange(&r, &g, &b, 255, true);
        EXPECT_EQ(r, v);
    }
}

TEST(GlueStep, HostOutputStoresSpilledColourAndAlpha) {
    GlueHost h(Data::Byte, 3, 4, 1, kTargetHost);
    h.Store(0, 0, 1.2f, 0.5f, 0.5f);
    EXPECT_EQ(h.Out(0, 0, 0), 255);
    EXPECT_EQ(h.Out(0, 0, 1), 132);
    EXPECT_EQ(h.Out(0, 0, 2), 132);

    // Editable transparency: the transparency byte sits at the count of output layer planes.
    GlueHost t(Data::Byte, 4, 4, 1, kTargetHost);
    t.host.filterCase = 4;
    const struct {
        float alpha;
        int32_t stored;
    } alphas[] = {{1.0f, 255}, {0.0f, 0}, {0.994f, 255}, {0.99f, 254}, {-0.3f, 0}, {7.0f, 255}};
    for (int32_t i = 0; i < 4; ++i) {
        t.Store(i, 0, 0.2f, 0.4f, 0.6f, alphas[i].alpha);
        EXPECT_EQ(t.Out(i, 0, 3), alphas[i].stored) << alphas[i].alpha;
        EXPECT_EQ(t.Out(i, 0, 0), 51);
    }
    t.Store(0, 0, 0.2f, 0.4f, 0.6f, alphas[4].alpha);
    EXPECT_EQ(t.Out(0, 0, 3), 0);
    t.Store(0, 0, 0.2f, 0.4f, 0.6f, alphas[5].alpha);
    EXPECT_EQ(t.Out(0, 0, 3), 255);
    // Filter case 1 leaves the fourth plane alone.
    GlueHost n(Data::Byte, 4, 1, 1, kTargetHost);
    n.host.filterCase = 1;
    n.Store(0, 0, 0.2f, 0.4f, 0.6f, 0.5f);
    EXPECT_EQ(n.Out(0, 0, 3), 0);
}

TEST(GlueStep, HostOutputGluesAgainstTheInputRow) {
    GlueHost h(Data::Byte, 3, 2, 1, kTargetHost, 9);  // multiply
    h.SetIn(1, 0, {200, 100, 50});
    h.Store(1, 0, 0.5f, 1.0f, 0.0f);
    EXPECT_EQ(h.Out(1, 0, 0), (127 * 200) >> 8);
    EXPECT_EQ(h.Out(1, 0, 1), (255 * 100) >> 8);
    EXPECT_EQ(h.Out(1, 0, 2), 0);
    // The host output buffer holds one row: y plays no part.
    h.Store(0, 7, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(h.Out(0, 0, 0), 0);  // source 0 multiplied
}

TEST(GlueStep, GreyImageStoresOneMixedByte) {
    GlueHost h(Data::Byte, 1, 2, 1, kTargetHost, 7);  // add
    h.SetIn(0, 0, {10});
    h.SetIn(1, 0, {99});
    h.Store(0, 0, 0.2f, 0.4f, 0.6f);
    int32_t grey = (77 * 51 + 150 * 102 + 29 * 153) >> 8;
    EXPECT_EQ(h.Out(0, 0, 0), grey + 10);
    EXPECT_EQ(h.Out(1, 0, 0), 0);  // neighbour untouched
    h.Store(1, 0, 1.2f, 0.5f, 0.5f);
    EXPECT_EQ(h.Out(1, 0, 0), 255);  // 184 + 99, clamped by the add
}

TEST(GlueStep, SixteenBitHostOutput) {
    GlueHost h(Data::Word, 3, 2, 1, kTargetHost, 6);  // darken
    h.SetIn(0, 0, {30000, 1000, 16384});
    h.Store(0, 0, 1.0f, 0.5f, 0.25f);
    EXPECT_EQ(h.Out(0, 0, 0), 30000);
    EXPECT_EQ(h.Out(0, 0, 1), 1000);
    EXPECT_EQ(h.Out(0, 0, 2), 8192);

    GlueHost t(Data::Word, 4, 1, 1, kTargetHost);
    t.host.filterCase = 5;
    t.Store(0, 0, 1.5f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(t.Out(0, 0, 0), 32768);
    EXPECT_EQ(t.Out(0, 0, 1), ((16384 * 60) >> 8) >> 1);
    EXPECT_EQ(t.Out(0, 0, 3), 32768);
}

TEST(GlueStep, OutOfRangeModesGlueNothing) {
    for (int32_t mode : {0, 63, 1000}) {
        GlueHost h(Data::Byte, 3, 1, 1, kTargetHost, mode);
        h.SetIn(0, 0, {9, 9, 9});
        h.Store(0, 0, 0.2f, 0.4f, 0.6f);
        EXPECT_EQ(h.Out(0, 0, 0), 51) << mode;
        EXPECT_EQ(h.Out(0, 0, 2), 153) << mode;
    }
}

TEST(GlueStep, CoordinatesClampToTheOutput) {
    GlueHost h(Data::Byte, 3, 6, 3, kTargetPreview);
    h.Store(-5, 1, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(h.Out(0, 1, 0), 255);
    h.Store(6 + 3, 1, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(h.Out(5, 1, 1), 255);
    h.Store(2, 99, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(h.Out(2, 2, 2), 255);
    // The source is read at the clamped place too.
    GlueHost m(Data::Byte, 3, 6, 1, kTargetHost, 9);  // multiply
    m.SetIn(0, 0, {200, 100, 50});
    m.SetIn(5, 0, {40, 80, 120});
    m.Store(-5, 0, 1.0f, 1.0f, 1.0f);
    m.Store(6 + 3, 0, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(m.Out(0, 0, 0), (255 * 200) >> 8);
    EXPECT_EQ(m.Out(5, 0, 2), (255 * 120) >> 8);
}

// A host that delivered no output, or an output of no pixel, gets none stored: the step neither clamps a pixel
// into it nor writes through its null data.
TEST(GlueStep, AnOutputOfNoPixelTakesNone) {
    const Rect16 empties[] = {Rect16{0, 0, 0, 6}, Rect16{0, 0, 3, 0}, Rect16{2, 2, 1, 1}};
    for (int32_t target : {kTargetHost, kTargetPreview}) {
        for (const Rect16& r : empties) {
            SCOPED_TRACE(testing::Message() << "target " << target << " rectangle " << r.top << " " << r.left << " "
                                            << r.bottom << " " << r.right);
            GlueHost h(Data::Word, 3, 6, 3, target);
            h.host.outRect = r;
            h.host.outData = nullptr;
            h.host.outRowBytes = 0;
            GluePlan plan;
            PlanGlue(&h.globals, &plan);
            EffectColor effects[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
            GlueStorePlanned(plan, 0, 0, &effects[0]);
            GlueStorePlanned(plan, 7, 5, &effects[1]);
            GlueStoreSpan(plan, 0, 0, effects, 4);
            h.Store(1, 1, 1.0f, 1.0f, 1.0f);
        }
    }
}

// Only selected pixels change, in proportion to the mask, over the checkerboard.
TEST(GlueStep, EightBitPreviewWeighsByTheMask) {
    GlueHost h(Data::Byte, 3, 24, 16, kTargetPreview);
    h.SetMask([](int32_t x, int32_t y) { return uint8_t((x * 11 + y * 3) % 256); });
    const int32_t e[3] = {51, 102, 153};
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x) h.Store(x, y, 0.2f, 0.4f, 0.6f);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 24; ++x) {
            int32_t m = (x * 11 + y * 3) % 256;
            if (m > 127) m += 1;
            int32_t c = ((x ^ y) & 8) == 0 ? 255 : 204;
            for (int32_t k = 0; k < 3; ++k) ASSERT_EQ(h.Out(x, y, k), (m * e[k] + (256 - m) * c) >> 8) << x << "," << y;
        }
    }
}

TEST(GlueStep, EightBitPreviewFullAndNoSelection) {
    GlueHost h(Data::Byte, 3, 16, 16, kTargetPreview, 12);  // overlay, against the input
    h.SetIn(3, 3, {40, 90, 200});
    h.Store(3, 3, 0.2f, 0.4f, 0.6f);
    int32_t e[3] = {51, 102, 153};
    const int32_t s[3] = {40, 90, 200};
    ApplyGlueMode8(12, e, s, kGlueTentTable.data());
    // No host mask: every pixel is fully selected and shows the glued value exactly.
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(h.Out(3, 3, k), e[k]);

    GlueHost z(Data::Byte, 3, 16, 16, kTargetPreview);
    z.SetMask([](int32_t, int32_t) { return uint8_t(0); });
    for (auto [x, y, value] : {std::tuple{0, 0, 255}, {7, 7, 255}, {8, 0, 204}, {8, 8, 255}, {0, 9, 204}}) {
        z.Store(x, y, 0.2f, 0.4f, 0.6f);
        EXPECT_EQ(z.Out(x, y, 0), value) << x << "," << y;
        EXPECT_EQ(z.Out(x, y, 2), value);
    }
    // A row inside the working area but outside the mask rows of the request is unselected.
    GlueHost r(Data::Byte, 3, 4, 4, kTargetPreview);
    r.SetMask([](int32_t, int32_t) { return uint8_t(255); });
    r.globals.maskTop = 0;
    r.globals.maskBottom = 1;
    r.Store(1, 2, 0.2f, 0.4f, 0.6f);
    EXPECT_EQ(r.Out(1, 2, 0), 255);
    r.Store(1, 1, 0.2f, 0.4f, 0.6f);
    EXPECT_EQ(r.Out(1, 1, 0), 51);
}

TEST(GlueStep, EightBitPreviewWithTransparency) {
    GlueHost h(Data::Byte, 4, 16, 1, kTargetPreview);
    h.host.filterCase = 4;
    h.host.outLayerPlanes = 3;
    h.Store(0, 0, 0.2f, 0.4f, 0.6f, 0.5f);
    int32_t alpha = int32_t(double(0.5f * 255.0f) * 1.007);  // 128
    int32_t m = (256 * alpha) >> 8;
    EXPECT_EQ(h.Out(0, 0, 3), 255);
    EXPECT_EQ(h.Out(0, 0, 0), (m * 51 + (256 - m) * 255) >> 8);
}

TEST(GlueStep, SixteenBitPreview) {
    GlueHost h(Data::Word, 3, 16, 16, kTargetPreview);
    h.SetMask([](int32_t x, int32_t) { return uint8_t(x * 17); });
    for (int32_t x = 0; x < 16; ++x) h.Store(x, 9, 0.5f, 1.0f, 0.0f);
    const int32_t e[3] = {16384, 32768, 0};
    for (int32_t x = 0; x < 16; ++x) {
        int32_t m = x * 17;  // no + 1 at 16 bits: full selection gives 255/256 of the value
        int32_t c = ((x ^ 9) & 8) == 0 ? 32640 : 26112;
        for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(h.Out(x, 9, k), (m * e[k] + (255 - m) * c) >> 8) << x;
    }
    EXPECT_EQ(h.Out(15, 9, 1), (255 * 32768) >> 8);

    GlueHost t(Data::Word, 2, 1, 1, kTargetPreview);  // grey with transparency
    t.host.filterCase = 5;
    t.host.outLayerPlanes = 1;
    t.Store(0, 0, 1.0f, 1.0f, 1.0f, 0.25f);
    int32_t alpha = int32_t(double(0.25f * 32768.0f) * 1.007);
    int32_t m = (255 * alpha) >> 15;
    int32_t grey = 32768;  // white stays white through the luma weights
    EXPECT_EQ(t.Out(0, 0, 1), 32768);
    EXPECT_EQ(t.Out(0, 0, 0), (m * grey + (255 - m) * 32640) >> 8);
}

TEST(GlueStep, FloatDataIsStoredWithoutGlue) {
    GlueHost h(Data::Float, 3, 2, 1, kTargetHost, 9);
    h.Store(0, 0, 1.5f, -0.25f, 0.5f);
    EXPECT_FLOAT_EQ(h.OutFloat(0, 0, 0), 1.5f);
    EXPECT_FLOAT_EQ(h.OutFloat(0, 0, 1), -0.25f);
    EXPECT_FLOAT_EQ(h.OutFloat(0, 0, 2), 0.5f);

    GlueHost grey(Data::Float, 1, 1, 1, kTargetHost);
    grey.Store(0, 0, 1.0f, 1.0f, 1.0f);
    EXPECT_NEAR(grey.OutFloat(0, 0, 0), 1.0f, 1e-6);

    GlueHost p(Data::Float, 4, 16, 1, kTargetPreview);
    p.host.filterCase = 4;
    p.host.outLayerPlanes = 3;
    p.SetMask([](int32_t, int32_t) { return uint8_t(51); });
    p.Store(9, 0, 0.5f, 0.5f, 0.5f, 0.5f);
    float w = float(51 * 0.003921568627451) * 0.5f;
    EXPECT_FLOAT_EQ(p.OutFloat(9, 0, 3), w);
    EXPECT_FLOAT_EQ(p.OutFloat(9, 0, 0), w * 0.5f + (1.0f - w) * 0.8f);
}

TEST(GlueStep, CaptureImage) {
    // 8-bit data: glued against the capture's own pixel and stored with the integer alpha.
    GlueHost h(Data::Byte, 3, 1, 1, kTargetCapture, 7);  // add
    ImageBuffer capture{};
    InitImageBuffer(&capture, h.host.bufferProcs, nullptr);
    ASSERT_TRUE(CreatePlainImage(&capture, 5, 4, kPixelRGBA8, 0));
    ImagesOf(h.work.get())->captureImage = &capture;
    SetPixelRGBA8(2, 3, &capture, 0, 10, 20, 30, 40);
    h.Store(2, 3, 0.2f, 0.4f, 0.6f, 0.5f);
    int32_t c[4];
    GetPixelRGBA8(2, 3, &capture, 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 61);
    EXPECT_EQ(c[1], 122);
    EXPECT_EQ(c[2], 183);
    EXPECT_EQ(c[3], 128);  // 127.5 x 1.007
    // The capture's size bounds the coordinates.
    h.Store(40, -2, 1.0f, 1.0f, 1.0f);
    GetPixelRGBA8(4, 0, &capture, 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 255);
    FreeImageBuffer(&capture);

    // 16-bit data into an 8-bit capture: each value brought to 8 bits.
    GlueHost w(Data::Word, 3, 1, 1, kTargetCapture);
    ImageBuffer small{};
    InitImageBuffer(&small, w.host.bufferProcs, nullptr);
    ASSERT_TRUE(CreatePlainImage(&small, 2, 2, kPixelRGBA8, 0));
    ImagesOf(w.work.get())->captureImage = &small;
    w.Store(1, 1, 1.0f, 0.5f, 0.0f, 1.0f);
    GetPixelRGBA8(1, 1, &small, 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 255);  // (32769 >> 7) AND 511 = 256, held at 255
    EXPECT_EQ(c[1], 128);
    EXPECT_EQ(c[2], 0);
    EXPECT_EQ(c[3], 255);
    FreeImageBuffer(&small);

    // 16-bit data into a 16-bit capture keeps the values.
    GlueHost d(Data::Word, 3, 1, 1, kTargetCapture);
    ImageBuffer deep{};
    InitImageBuffer(&deep, d.host.bufferProcs, nullptr);
    ASSERT_TRUE(CreatePlainImage(&deep, 2, 2, kPixelRGBA16, 0));
    ImagesOf(d.work.get())->captureImage = &deep;
    d.Store(0, 1, 1.0f, 0.5f, 0.25f, 1.0f);
    GetPixelRGBA16(0, 1, &deep, 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 32768);
    EXPECT_EQ(c[1], 16384);
    EXPECT_EQ(c[2], 8192);
    EXPECT_EQ(c[3], 32768);
    FreeImageBuffer(&deep);
}

// A row stored as one span gives the bytes of the same row stored pixel by pixel: every mode at both integer
// depths and on float data, for the host's output and the masked preview, grey and colour, with editable
// transparency, and with spans that reach past the output (clamped pixel by pixel).
TEST(GlueStep, SpansStoreWhatThePixelStepStores) {
    struct Case {
        Data data;
        int32_t planes, target, filterCase, x0, count;
    };
    const Case cases[] = {
        {Data::Byte, 3, kTargetHost, 1, 0, 37},    {Data::Byte, 1, kTargetHost, 1, 3, 30},
        {Data::Byte, 4, kTargetPreview, 4, 0, 37}, {Data::Byte, 3, kTargetPreview, 1, 5, 20},
        {Data::Word, 3, kTargetHost, 1, 0, 37},    {Data::Word, 2, kTargetPreview, 5, 0, 37},
        {Data::Word, 1, kTargetPreview, 1, 2, 35}, {Data::Float, 3, kTargetPreview, 1, 0, 37},
        {Data::Float, 4, kTargetHost, 4, 0, 37},   {Data::Byte, 3, kTargetHost, 1, 30, 12},
    };
    for (const Case& c : cases) {
        for (int32_t mode = 0; mode <= 63; ++mode) {
            SCOPED_TRACE(testing::Message() << "planes " << c.planes << " target " << c.target << " depth "
                                            << int(c.data) << " mode " << mode << " x0 " << c.x0);
            GlueHost a(c.data, c.planes, 37, 3, c.target, mode), b(c.data, c.planes, 37, 3, c.target, mode);
            for (GlueHost* h : {&a, &b}) {
                h->host.filterCase = int16_t(c.filterCase);
                h->host.outLayerPlanes = int16_t(c.planes > 3 || c.planes == 2 ? c.planes - 1 : h->host.outLayerPlanes);
                for (size_t i = 0; i < h->in.size(); ++i) h->in[i] = uint8_t((i * 37 + 11) % 251);
                if (c.data == Data::Word)
                    for (size_t i = 1; i < h->in.size(); i += 2) h->in[i] &= 0x7F;
                if (c.data == Data::Float)
                    for (size_t i = 0; i + 4 <= h->in.size(); i += 4) {
                        const float v = float(i % 97) / 96.0f;
                        std::memcpy(&h->in[i], &v, 4);
                    }
                h->SetMask([](int32_t x, int32_t y) { return uint8_t((x * 29 + y * 71) % 256); });
            }
            const int32_t y = c.target == kTargetPreview ? 1 : 0;
            std::vector<EffectColor> effects(size_t(c.count)), copy;
            for (int32_t i = 0; i < c.count; ++i) {
                const float t = float(i) / float(c.count);
                effects[size_t(i)] = EffectColor{t * 1.3f - 0.1f, 1.0f - t, 0.5f + 0.6f * t * t, 1.1f - t};
            }
            copy = effects;
            GluePlan plan;
            PlanGlue(&a.globals, &plan);
            for (int32_t i = 0; i < c.count; ++i) GlueStorePlanned(plan, c.x0 + i, y, &effects[size_t(i)]);
            PlanGlue(&b.globals, &plan);
            GlueStoreSpan(plan, c.x0, y, copy.data(), c.count);
            ASSERT_EQ(a.out, b.out);
        }
    }
}

TEST(GlueStep, StorePackedPixel) {
    uint32_t pixels[2 * 3] = {};
    StorePackedPixel(2, 1, pixels, 3 * 4, 0x1AB, 0x22, 0x33);
    EXPECT_EQ(pixels[5], 0xAB2233FFu);
    EXPECT_EQ(pixels[4], 0u);
}

}  // namespace
}  // namespace qf
