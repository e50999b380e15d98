// The dialog preview: pixel maps shown through the host's display callback (deep data at 8 bits), the pan
// limits and the zoom's re-centring, the source shown while panning, small images, and the zoom buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dialog/controls.h"
#include "dialog/filter_dialog.h"
#include "dialog/preview.h"
#include "image/accessors.h"
#include "tests/unit/image_test_support.h"
#include "tests/unit/shell_test_support.h"

namespace qf {
namespace {

// What each display-pixels call was handed, its rows copied out.
struct ShownMap {
    // The map header is copied by value as it arrived, so checks see the mode, row bytes and
    // bounds the callback was handed rather than those of the caller's map.
    PSPixelMap map;
    VRect source;
    int32_t row, column;
    std::vector<uint8_t> bytes;
};
// This is global because the display callback is a plain function. SetUp clears it before each
// test, and tests count its entries to tell how many calls reached the host.
std::vector<ShownMap> gShown;

// Copies rows times rowBytes bytes from the map's base address, taking the row count from the
// bounds and widening the product to 64 bits before forming the copy length. Returning 0 reports
// success to the caller.
OSErr RecordDisplay(const PSPixelMap* map, const VRect* source, int32_t row, int32_t column, void*) {
    ShownMap shown{*map, *source, row, column, {}};
    const int32_t rows = map->bounds.bottom - map->bounds.top;
    const auto* base = static_cast<const uint8_t*>(map->baseAddr);
    shown.bytes.assign(base, base + int64_t(rows) * map->rowBytes);
    gShown.push_back(std::move(shown));
    return 0;
}

// An advance-state hook that serves no pixels and reports 0, so the zoom handling can run against
// a host that offers one.
OSErr ServeNothing() { return 0; }

class DialogPreview : public ::testing::Test {
protected:
    void SetUp() override {
        gShown.clear();
        f.host.displayPixels = RecordDisplay;
    }
    // A one-row map over the given samples.
    template <typename Sample>
    PSPixelMap RowMap(std::vector<Sample>& samples, int32_t imageMode, int32_t pixels) {
        // Builds one row of `pixels` pixels, with bounds given as top, left, bottom, right.
        // rowBytes spans every sample, and colBytes is the sample count per pixel, so 6 samples
        // over 2 pixels give 3.
        PSPixelMap map{};
        map.version = 1;
        map.bounds = VRect{0, 0, 1, pixels};
        map.imageMode = imageMode;
        map.rowBytes = int32_t(samples.size() * sizeof(Sample));
        map.colBytes = int32_t(samples.size()) / pixels;
        map.planeBytes = 1;
        map.baseAddr = samples.data();
        return map;
    }
    test::ShellFixture f;
};

// The expected bytes agree with a 16-bit sample shifted right by 7 and held at 255. So 32767 gives
// 255, 255 and 128 give 1, and 32768 and 65535 both give 255.
TEST_F(DialogPreview, DeepSamplesAreShownAtEightBits) {
    f.host.imageMode = kModeRGB48;
    f.host.depth = 16;
    std::vector<uint16_t> deep = {32768, 32767, 255, 128, 0, 65535};
    PSPixelMap map = RowMap(deep, kModeRGB48, 2);
    const VRect source = map.bounds;
    DisplayPixelMap(&f.globals, &map, &source, 7, 9, nullptr);
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].bytes, (std::vector<uint8_t>{255, 255, 1, 1, 0, 255}));
    EXPECT_EQ(gShown[0].map.imageMode, kModeRGB);
    // Two RGB pixels at one byte per sample make 6 row bytes, half the caller's 12.
    EXPECT_EQ(gShown[0].map.rowBytes, 6);
    EXPECT_EQ(gShown[0].row, 7);
    EXPECT_EQ(gShown[0].column, 9);
    EXPECT_EQ(map.rowBytes, 12);  // the caller's map is left alone

    gShown.clear();
    f.host.imageMode = kModeRGB96;
    f.host.depth = 32;
    std::vector<float> floats = {1.5f, -0.2f, 0.5f};
    map = RowMap(floats, kModeRGB96, 1);
    DisplayPixelMap(&f.globals, &map, &source, 0, 0, nullptr);
    ASSERT_EQ(gShown.size(), 1u);
    // Floats are held to 0..1 and scaled by 255 with the fraction dropped, so 1.5 gives 255, -0.2
    // gives 0 and 0.5 gives 127.
    EXPECT_EQ(gShown[0].bytes, (std::vector<uint8_t>{255, 0, 127}));
    EXPECT_EQ(gShown[0].map.rowBytes, 3);

    gShown.clear();
    f.host.imageMode = kModeGray16;
    f.host.depth = 16;
    std::vector<uint16_t> grey = {16384};
    map = RowMap(grey, kModeGray16, 1);
    DisplayPixelMap(&f.globals, &map, &source, 0, 0, nullptr);
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].map.imageMode, kModeGrayScale);
    EXPECT_EQ(gShown[0].bytes, (std::vector<uint8_t>{128}));
}

TEST_F(DialogPreview, EightBitMapsPassUnchangedAndNothingIsShownWithoutACallback) {
    f.host.imageMode = kModeRGB;
    f.host.depth = 8;
    std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6};
    PSPixelMap map = RowMap(pixels, kModeRGB, 2);
    std::swap(map.bounds.left, map.bounds.right);  // bounds given right to left are put in order
    const VRect source{0, 0, 1, 2};
    DisplayPixelMap(&f.globals, &map, &source, 0, 0, nullptr);
    ASSERT_EQ(gShown.size(), 1u);
    // An 8-bit map is handed over as it is, so the callback sees the caller's own pixel buffer.
    EXPECT_EQ(gShown[0].map.baseAddr, pixels.data());
    EXPECT_EQ(gShown[0].map.bounds.left, 0);
    EXPECT_EQ(gShown[0].map.bounds.right, 2);

    // Three calls follow: one without a callback, then two in deep mode with no base address and
    // with zero row bytes. None reaches the recorder, so the count stays at the first map's 1.
    f.host.displayPixels = nullptr;
    DisplayPixelMap(&f.globals, &map, &source, 0, 0, nullptr);
    f.host.displayPixels = RecordDisplay;
    map.baseAddr = nullptr;
    f.host.depth = 16;
    f.host.imageMode = kModeRGB48;
    DisplayPixelMap(&f.globals, &map, &source, 0, 0, nullptr);
    map.rowBytes = 0;
    DisplayPixelMap(&f.globals, &map, &source, 0, 0, nullptr);
    EXPECT_EQ(gShown.size(), 1u);
}

TEST_F(DialogPreview, PanOffsetsStayInsideTheImage) {
    f.host.filterRect = Rect16{0, 0, 800, 1000};  // top, left, bottom, right
    f.globals.previewBox = Rect16{0, 0, 150, 200};
    struct Case {
        int32_t x, y, factor, expectedX, expectedY;
    };
    // The image is 1000 wide by 800 high and the view box 200 by 150. At factor 4 the view covers
    // 800 by 600, so offsets stop at 200 and 200. At factor 1 they stop at 800 and 650. At factor
    // 20 the view exceeds the image both ways, so both offsets go to 0.
    const Case cases[] = {
        {500, 500, 4, 200, 200}, {-5, 30, 4, 0, 30}, {150, -1, 4, 150, 0},
        {9999, 9999, 1, 800, 650}, {9999, 9999, 0, 800, 650},  // a factor below 1 counts as 1
        {300, 300, 20, 0, 0},  // the whole image fits: no panning
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        f.parameters.words[kWordPreviewOffsetX] = c.x;
        f.parameters.words[kWordPreviewOffsetY] = c.y;
        ClampPreviewOffsets(&f.globals, c.factor);
        EXPECT_EQ(f.parameters.words[kWordPreviewOffsetX], c.expectedX);
        EXPECT_EQ(f.parameters.words[kWordPreviewOffsetY], c.expectedY);
    }
}

TEST_F(DialogPreview, ZoomKeepsThePointInTheMiddleOfTheView) {
    f.host.filterRect = Rect16{0, 0, 800, 1000};
    f.globals.previewBox = Rect16{0, 0, 150, 200};
    f.host.inRect = Rect16{10, 20, 160, 220};  // the view at factor 4
    // The old view's centre in box pixels is ((20+220)/2, (10+160)/2) = (120, 85), which at factor
    // 4 is the image point (480, 340). At factor 2 the view is 400 by 300, and half of that is
    // taken off.
    RecenterPreviewForZoom(&f.globals, 4, 2);
    // The new 400 x 300 view is centred on the image point (480, 340).
    EXPECT_EQ(f.parameters.words[kWordPreviewOffsetX], 480 - 200);
    EXPECT_EQ(f.parameters.words[kWordPreviewOffsetY], 340 - 150);
    // Near the image's end the view stops at its edge.
    f.host.inRect = Rect16{190, 240, 200, 250};
    // Here the centre (245, 195) at factor 4 is (980, 780). Less half the 200 by 150 view, that
    // gives (880, 705), which the pan limits cut to (800, 650).
    RecenterPreviewForZoom(&f.globals, 4, 1);
    EXPECT_EQ(f.parameters.words[kWordPreviewOffsetX], 800);
    EXPECT_EQ(f.parameters.words[kWordPreviewOffsetY], 650);
}

TEST_F(DialogPreview, ZoomButtonsStepBetweenOneAndTheLargestLevel) {
    f.host.advanceState = ServeNothing;
    f.host.samplingSupport = 1;
    f.globals.previewBox = Rect16{0, 0, 50, 100};
    f.globals.previewMaxZoom = 3;
    const DialogControlIds& ids = FilterDialog().ids;
    // The sampling factor word is the zoom level: zoom in lowers it toward 1, and zoom out raises
    // it toward previewMaxZoom.
    int32_t& factor = f.parameters.words[kWordSamplingFactor];
    struct Step {
        int32_t id, before, after;
        bool changed;
    };
    const Step steps[] = {
        {ids.zoomIn, 3, 2, true},      {ids.zoomIn, 1, 1, false}, {ids.zoomOut, 2, 3, true},
        {ids.zoomOut, 3, 3, false},    {ids.zoomToFull, 3, 1, true},
        {ids.zoomToFull, 1, 1, true},  // asked again at 100 %, it still refreshes
        {ids.info, 2, 2, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.id) + " from " + std::to_string(s.before));
        factor = s.before;
        // The offset is set before each step, so a reset to 0 shows only when the step reached the
        // largest level.
        f.parameters.words[kWordPreviewOffsetX] = 40;
        bool changed = false;
        HandleZoomButtons(&f.globals, nullptr, s.id, &changed);
        EXPECT_EQ(factor, s.after);
        EXPECT_EQ(changed, s.changed);
        // Reaching the largest level shows the whole image again.
        if (s.changed && s.after == 3) {
            EXPECT_EQ(f.parameters.words[kWordPreviewOffsetX], 0);
        }
    }
    factor = 3;
    UpdateZoomButtons(nullptr, &f.globals);
    EXPECT_FALSE(ControlEnabled(&f.globals, ids.zoomOut));
    EXPECT_TRUE(ControlEnabled(&f.globals, ids.zoomIn));

    // A host that cannot sample keeps 100 % and every zoom button off.
    f.host.samplingSupport = 0;
    factor = 2;
    bool changed = false;
    HandleZoomButtons(&f.globals, nullptr, ids.zoomIn, &changed);
    EXPECT_EQ(factor, 2);
    EXPECT_FALSE(changed);
    UpdateZoomButtons(nullptr, &f.globals);
    EXPECT_FALSE(ControlEnabled(&f.globals, ids.zoomIn));
    EXPECT_FALSE(ControlEnabled(&f.globals, ids.zoomToFull));
}

TEST_F(DialogPreview, PanningShowsTheSourceOverTheCheckerboardBySelection) {
    // Three RGB pixels of (200, 100, 50) sit under mask values 128, 255 and 0, and the work area
    // covers row 0, columns 0 to 2.
    uint8_t in[3 * 3] = {200, 100, 50, 200, 100, 50, 200, 100, 50};
    uint8_t out[3 * 3] = {};
    uint8_t mask[3] = {128, 255, 0};
    HostFilterRecord& h = f.host;
    h.imageMode = kModeRGB;
    h.depth = 8;
    h.planes = 3;
    h.inLoPlane = h.outLoPlane = 0;
    h.inHiPlane = h.outHiPlane = 2;
    h.inRect = h.outRect = h.maskRect = Rect16{0, 0, 1, 3};
    h.inData = in;
    h.outData = out;
    h.inRowBytes = h.outRowBytes = 9;
    h.haveMask = 1;
    h.maskData = mask;
    h.maskRowBytes = 3;
    f.parameters.words[kWordOutputTarget] = kTargetPreview;
    f.globals.workTop = f.globals.workBottom = 0;
    f.globals.workRight = 2;
    TransferSourceRows(&f.globals);
    // Half selected weighs 129/256 over the light square; fully selected is the source; outside, the square.
    EXPECT_EQ(out[0], (255 * 127 + 129 * 200) >> 8);
    EXPECT_EQ(out[2], (255 * 127 + 129 * 50) >> 8);
    EXPECT_EQ(out[3], 200);
    EXPECT_EQ(out[5], 50);
    EXPECT_EQ(out[6], 255);

    // Outside the dialog preview nothing is copied.
    std::memset(out, 7, sizeof out);
    f.parameters.words[kWordOutputTarget] = kTargetHost;
    TransferSourceRows(&f.globals);
    EXPECT_EQ(out[0], 7);
}

TEST_F(DialogPreview, SmallImagesAreDrawnThroughTheDisplayCallback) {
    // Pixel (x, y) holds red x*10, green y*10, blue 99 and alpha 255.
    test::OwnedImage image(4, 4, kPixelRGBA8);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) SetPixelRGBA8(x, y, image.get(), 0, x * 10, y * 10, 99, 255);
    const ClientRect destination{30, 40, 33, 42};  // 3 x 2
    // Draws from source origin (1, 2) at scale 1 into a destination 3 wide and 2 high, whose left
    // edge is column 30 and top edge is row 40.
    DrawImageBuffer(nullptr, &destination, image.get(), 1, 2, 1, &f.globals, nullptr);
    ASSERT_EQ(gShown.size(), 1u);
    const ShownMap& shown = gShown[0];
    EXPECT_EQ(shown.row, 40);
    EXPECT_EQ(shown.column, 30);
    EXPECT_EQ(shown.map.rowBytes, 9);
    EXPECT_EQ(shown.map.imageMode, kModeRGB);
    EXPECT_EQ(shown.bytes[0], 10);  // (1, 2)
    EXPECT_EQ(shown.bytes[1], 20);
    EXPECT_EQ(shown.bytes[2], 99);
    EXPECT_EQ(shown.bytes[9 + 3 * 2], 30);  // row 1, column 2: (3, 3)
    EXPECT_EQ(shown.bytes[9 + 3 * 2 + 1], 30);
    // A scale below 1 reads level 0; nothing is drawn for an empty image or destination.
    DrawImageBuffer(nullptr, &destination, image.get(), 0, 0, 0, &f.globals, nullptr);
    DrawImageBuffer(nullptr, &destination, image.get(), 0, 0, -3, &f.globals, nullptr);
    EXPECT_EQ(gShown.size(), 3u);
    test::OwnedImage empty;
    DrawImageBuffer(nullptr, &destination, empty.get(), 0, 0, 1, &f.globals, nullptr);
    const ClientRect nothing{5, 5, 5, 9};
    DrawImageBuffer(nullptr, &nothing, image.get(), 0, 0, 1, &f.globals, nullptr);
    EXPECT_EQ(gShown.size(), 3u);
}

TEST(PreviewHelpers, FitSizeIntoAndPixelCentres) {
    struct Case {
        int32_t w, h, maximum, expectedW, expectedH;
    };
    // The longer side is brought to the maximum and the other is scaled with it, up as well as
    // down, so 20 by 10 grows to 100 by 50. A maximum of 0 or below leaves the size alone.
    const Case cases[] = {
        {300, 150, 100, 100, 50}, {1, 400, 100, 1, 100}, {20, 10, 100, 100, 50},
        {0, 0, 100, 0, 0},  // two empty sides change nothing rather than divide by zero
        {50, 20, 0, 50, 20}, {50, 20, -1, 50, 20},
    };
    for (const Case& c : cases) {
        int32_t w = c.w, h = c.h;
        FitSizeInto(&w, &h, c.maximum);
        EXPECT_EQ(w, c.expectedW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.expectedH) << c.w << "x" << c.h;
    }
    float u = 0, v = 0;
    // The centre of pixel (0, 0) in a 4 by 2 image lies at (0.5/4, 0.5/2) = (0.125, 0.25).
    PixelCenterToUnit(0, 0, &u, &v, 4.0f, 2.0f);
    EXPECT_FLOAT_EQ(u, 0.125f);
    EXPECT_FLOAT_EQ(v, 0.25f);
}

}  // namespace
}  // namespace qf
