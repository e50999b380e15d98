// The host-record checks on hand-made records: which formats Start accepts, and which deliveries a render
// may read and write.
#include <gtest/gtest.h>

#include <cstdint>

#include "ground/host_record_check.h"

namespace qf {
namespace {

// Each row pairs a mode with a depth, plane count, filter case and layer plane count; a depth of 0
// is accepted for RGB, RGB48 and Gray32, while a depth that contradicts the mode is refused.
TEST(HostRecordCheck, StartTakesTheFormatsTheFrameworkRenders) {
    struct Case {
        int16_t mode;
        int32_t depth;
        int16_t planes, filterCase, layerPlanes;
        bool accepted;
    };
    // Planes: an 8-bit grey image with 3 planes passes, while RGB with 2 planes and 0 planes fail.
    // Filter case 4 needs 4 planes with 3 layer planes, and case 5 with 4 layer planes fails.
    // Unknown mode numbers are refused.
    const Case cases[] = {
        {kModeGrayScale, 8, 1, 1, 0, true},   {kModeRGB, 0, 3, 1, 0, true},       {kModeGray16, 16, 1, 1, 0, true},
        {kModeRGB48, 0, 3, 1, 0, true},       {kModeRGB96, 32, 3, 1, 0, true},    {kModeGray32, 0, 1, 1, 0, true},
        {kModeRGB, 8, 4, 4, 3, true},         {kModeGray16, 16, 2, 5, 1, true},   {kModeGrayScale, 8, 3, 1, 0, true},
        {kModeRGB, 16, 3, 1, 0, false},       {kModeRGB48, 8, 3, 1, 0, false},    {kModeGray32, 16, 1, 1, 0, false},
        {kModeRGB96, 8, 3, 1, 0, false},      {kModeRGB, 32, 3, 1, 0, false},     {kModeRGB, 8, 2, 1, 0, false},
        {kModeGray16, 16, 0, 1, 0, false},    {kModeRGB, 8, 3, 4, 3, false},      {kModeRGB, 8, 4, 5, 4, false},
        {kModeRGB, 8, 4, 4, -1, false},       {kModeMultichannel, 8, 3, 1, 0, false}, {0, 0, 1, 1, 0, false},
        {2, 8, 1, 1, 0, false},               {9, 8, 3, 1, 0, false},             {18, 32, 3, 1, 0, false},
    };
    for (const Case& c : cases) {
        // Every other field starts zeroed, so only the listed fields decide the result.
        HostFilterRecord h{};
        h.imageMode = c.mode;
        h.depth = c.depth;
        h.planes = c.planes;
        h.filterCase = c.filterCase;
        h.inLayerPlanes = h.outLayerPlanes = c.layerPlanes;
        EXPECT_EQ(CheckHostRecord(&h), c.accepted ? kResultOk : kResultCannotRun)
            << "mode " << c.mode << " depth " << c.depth << " planes " << c.planes << " case " << c.filterCase
            << " layer planes " << c.layerPlanes;
    }
}

// Start refuses a filter rectangle that is not inside the image (for a host that changed it after Prepare or
// never called Prepare); an empty one inside it is no inconsistency.
TEST(HostRecordCheck, TheFilterRectangleLiesInsideTheImage) {
    struct Case {
        // imageSize stores height first, so Point16{30, 40} is an image 30 high and 40 wide.
        Rect16 filter;  // top, left, bottom, right; the image is 40 wide and 30 high
        bool accepted;
    };
    // Empty rectangles on the far edge, {30, 40, 30, 40} and {12, 40, 20, 40}, pass. A bottom or
    // right one past the edge, a negative origin, or a rectangle whose bottom or right lies before
    // its top or left fails.
    const Case cases[] = {
        {{0, 0, 30, 40}, true},       {{5, 6, 7, 8}, true},           {{0, 0, 0, 0}, true},
        {{30, 40, 30, 40}, true},     {{12, 40, 20, 40}, true},       {{0, 0, 30, 41}, false},
        {{0, 0, 31, 40}, false},      {{-1, 0, 30, 40}, false},       {{0, -1, 30, 40}, false},
        {{20, 10, 10, 20}, false},    {{10, 20, 20, 10}, false},      {{0, 0, 8000, 8000}, false},
        {{-32768, -32768, 32767, 32767}, false},
    };
    for (const Case& c : cases) {
        HostFilterRecord h{};
        h.imageMode = kModeRGB;
        h.planes = 3;
        h.imageSize = Point16{30, 40};
        h.filterRect = c.filter;
        EXPECT_EQ(CheckHostRecord(&h), c.accepted ? kResultOk : kResultCannotRun)
            << c.filter.top << "," << c.filter.left << "," << c.filter.bottom << "," << c.filter.right;
        // Mode and planes are valid here, so the rectangle alone decides and the standalone check
        // must agree with CheckHostRecord.
        EXPECT_EQ(FilterRectInImage(&h), c.accepted);
    }
}

// A 16-bit RGB record delivering a 5 x 2 input and output: 30 bytes a row at the least.
TEST(HostRecordCheck, ADeliveryMustHoldEveryPlaneOfItsRectangle) {
    // 64 bytes cover the two 30-byte rows that each delivery points at.
    uint8_t data[64] = {};
    auto record = [&data] {
        HostFilterRecord h{};
        h.imageMode = kModeRGB48;
        h.depth = 16;
        h.planes = 3;
        // 5 pixels x 3 planes x 2 bytes gives the 30-byte rows.
        h.inRect = h.outRect = Rect16{0, 0, 2, 5};
        h.inHiPlane = h.outHiPlane = 2;
        h.inData = h.outData = data;
        h.inRowBytes = h.outRowBytes = 30;
        return h;
    };
    struct Case {
        const char* name;
        void (*change)(HostFilterRecord&);
        bool accepted;
    };
    // Each case changes one field of a fresh baseline. 15 row bytes fit 8-bit samples, not 16-bit
    // ones, and a mask row of 4 bytes is shorter than the 5-pixel rectangle.
    const Case cases[] = {
        {"rows that hold the rectangle", [](HostFilterRecord&) {}, true},
        {"padded rows and stated column bytes", [](HostFilterRecord& h) {
             h.inRowBytes = 33;
             // 6 column bytes equals 3 planes x 2 bytes, the packed pixel step; the later value of
             // 2 fails.
             h.inColumnBytes = h.outColumnBytes = 6;
         }, true},
        {"nothing asked, nothing delivered", [](HostFilterRecord& h) {
             // An empty request may come with null data and zero row bytes.
             h.inRect = h.outRect = Rect16{0, 0, 0, 0};
             h.inData = h.outData = nullptr;
             h.inRowBytes = h.outRowBytes = 0;
         }, true},
        {"input rows a byte short", [](HostFilterRecord& h) { h.inRowBytes = 29; }, false},
        {"output rows of 8-bit samples", [](HostFilterRecord& h) { h.outRowBytes = 15; }, false},
        {"no output data", [](HostFilterRecord& h) { h.outData = nullptr; }, false},
        {"a plane fewer in the input", [](HostFilterRecord& h) { h.inHiPlane = 1; }, false},
        {"planes beyond the image in the output", [](HostFilterRecord& h) {
             h.outLoPlane = 1;
             // Planes 1 to 3 reach past the 3 planes the image has.
             h.outHiPlane = 3;
         }, false},
        {"column bytes of another layout", [](HostFilterRecord& h) { h.outColumnBytes = 2; }, false},
        {"a mode changed since Start", [](HostFilterRecord& h) { h.imageMode = kModeRGB; }, false},
        {"a selection row shorter than its rectangle", [](HostFilterRecord& h) {
             h.haveMask = 1;
             h.maskData = h.inData;
             h.maskRect = Rect16{0, 0, 2, 5};
             h.maskRowBytes = 4;
         }, false},
    };
    for (const Case& c : cases) {
        // Each case gets its own copy, so no change leaks into the next.
        HostFilterRecord h = record();
        c.change(h);
        EXPECT_EQ(CheckHostDelivery(&h), c.accepted ? kResultOk : kResultCannotRun) << c.name;
    }
}

}  // namespace
}  // namespace qf
