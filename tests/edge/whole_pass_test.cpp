// The render driver: the square whole pass (preview and export) and the tiled pass of the real run render the
// same pixels, since every tile's apron holds the whole neighbourhood the derivative pass and the kernels read;
// the render copy of the parameters, the buffer request, the tile requests and a host that fails a tile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "blend/glue.h"
#include "filters/edge/edge_definition.h"
#include "filters/edge/edge_parameters.h"
#include "filters/edge/edge_render_driver.h"
#include "image/accessors.h"
#include "image/image_buffer.h"
#include "shell/host_buffers.h"
#include "shell/rects.h"

namespace qf {
namespace {

constexpr int kWidth = 300, kHeight = 280;

// A small host: serves the requested input rectangle of an RGB 8-bit picture and keeps what the plug-in
// wrote into the output rectangle of the previous request, as a host does before its next delivery.
struct FakeHost {
    HostFilterRecord record{};
    BufferProcs buffers{};
    std::vector<uint8_t> picture, result, input, output;
    Rect16 pendingOutput{};
    bool outputPending = false;
    int advances = 0;
    int failAdvance = 0;  // answer the Nth advance-state with an error
    std::vector<Rect16> outputRects;

    void KeepOutput() {
        if (!outputPending) return;
        const Rect16 o = pendingOutput;
        for (int y = o.top; y < o.bottom; ++y)
            std::memcpy(&result[(size_t(y) * kWidth + o.left) * 3], &output[size_t(y - o.top) * record.outRowBytes],
                        size_t(o.right - o.left) * 3);
        outputPending = false;
    }
    OSErr Deliver() {
        KeepOutput();
        if (++advances == failAdvance) return -36;
        const Rect16 in = record.inRect, out = record.outRect;
        outputRects.push_back(out);
        record.inRowBytes = (in.right - in.left) * 3;
        input.assign(size_t(record.inRowBytes) * std::max(0, in.bottom - in.top) + 3, 0);
        for (int y = in.top; y < in.bottom; ++y)
            std::memcpy(&input[size_t(y - in.top) * record.inRowBytes], &picture[(size_t(y) * kWidth + in.left) * 3],
                        size_t(record.inRowBytes));
        record.inData = input.data();
        record.outRowBytes = std::max(0, out.right - out.left) * 3;
        output.assign(size_t(record.outRowBytes) * std::max(0, out.bottom - out.top) + 3, 0);
        record.outData = output.data();
        pendingOutput = out;
        outputPending = out.right > out.left && out.bottom > out.top;
        return 0;
    }
};
FakeHost* gHost = nullptr;

struct WholePassFixture : ::testing::Test {
    FakeHost host;
    FilterParameters params{};
    char* paramsPointer = reinterpret_cast<char*>(&params);
    int16_t result = 0;
    FilterGlobals g{};
    WorkRecord* work = new WorkRecord{};
    ImageBuffer capture{};

    void SetUp() override {
        gHost = &host;
        host.picture.resize(size_t(kWidth) * kHeight * 3);
        host.result.assign(host.picture.size(), 0);
        // A picture with edges in every direction: rings and a diagonal stripe.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = &host.picture[(size_t(y) * kWidth + x) * 3];
                const int d = ((x - 140) * (x - 140) + (y - 130) * (y - 130)) / 300;
                p[0] = uint8_t((d % 7) * 36);
                p[1] = uint8_t(((x + y) / 23 % 2) * 200 + (x * 3 % 50));
                p[2] = uint8_t((x * y) % 251);
            }
        HostFilterRecord& h = host.record;
        h.filterRect = Rect16{0, 0, kHeight, kWidth};
        h.imageSize = Point16{kHeight, kWidth};
        h.planes = 3;
        h.imageMode = kModeRGB;
        h.depth = 8;
        h.filterCase = 1;
        h.outColumnBytes = 3;
        h.parameters = &paramsPointer;
        h.advanceState = [] { return gHost->Deliver(); };
        h.displayPixels = [](const PSPixelMap*, const VRect*, int32_t, int32_t, void*) -> OSErr { return 0; };
        host.buffers.bufferProcsVersion = 2;
        host.buffers.numBufferProcs = 5;
        host.buffers.allocateProc = [](int32_t size, BufferID* id) -> OSErr {
            *id = std::malloc(size_t(size));
            return *id ? 0 : -108;
        };
        host.buffers.lockProc = [](BufferID id, Boolean) -> Ptr { return static_cast<Ptr>(id); };
        host.buffers.unlockProc = [](BufferID) {};
        host.buffers.freeProc = [](BufferID id) { std::free(id); };
        host.buffers.spaceProc = []() -> int32_t { return 1 << 30; };
        h.bufferProcs = &host.buffers;
        g.host = &h;
        g.result = &result;
        g.work = work;
        g.filterRectAtPrepare = h.filterRect;
        SetEdgeDefaultParameters(&g);
        params.words[kWordSamplingFactor] = 1;
        InitImageBuffer(&g.workingCanvas, &g, nullptr);
        InitImageBuffer(&capture, &g, nullptr);
        ASSERT_TRUE(CreatePlainImage(&capture, kWidth, kHeight, kPixelRGBA8, 0));
        work->captureImage = &capture;
    }
    void TearDown() override {
        FreeHostBuffer(&g.buffers[5], &g.bufferIds[5], &host.buffers);  // the row buffer StartRender grew
        FreeEdgeImages(&g);
        FreeImageBuffer(&capture);
        delete work;
    }
    void Prepare(int style) {
        params.words[kWordEdgeStyle] = style;
        params.words[kWordColorize] = style % 2;  // half the styles through the colour ramp
        host.record.foreColor[0] = 200, host.record.foreColor[1] = 30, host.record.foreColor[2] = 90;
        host.record.backColor[0] = 10, host.record.backColor[1] = 240, host.record.backColor[2] = 120;
        g.workingWidth = kWidth;
        g.workingHeight = kHeight;
        EnsureEdgeWorkImages(&g);
        BuildGlueTables(&g);
        StartEdgeRender(&g);
        ASSERT_EQ(result, 0);
    }
};

TEST_F(WholePassFixture, WholePassMatchesTheTiledPass) {
    for (int style = 1; style <= 13; ++style) {
        SCOPED_TRACE("style " + std::to_string(style));
        params.words[kWordOutputTarget] = kTargetHost;
        Prepare(style);
        RenderTiledPass(&g);
        host.KeepOutput();
        ASSERT_EQ(result, 0);
        const std::vector<uint8_t> tiled = host.result;

        params.words[kWordOutputTarget] = kTargetCapture;
        Prepare(style);
        host.record.inRect = host.record.filterRect;  // the export's request: the whole filter rectangle
        RenderWholePass(&g);
        ASSERT_EQ(result, 0);
        int differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                int32_t c[4];
                GetPixelRGBA8(x, y, &capture, 0, &c[0], &c[1], &c[2], &c[3]);
                const uint8_t* t = &tiled[(size_t(y) * kWidth + x) * 3];
                differing += c[0] != t[0] || c[1] != t[1] || c[2] != t[2];
            }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(WholePassFixture, RenderCopyOfTheParameters) {
    const struct { int smoothing, factor, extent, hidden; int renderSmoothing, x, y, flag417, word105; } cases[] = {
        {20, 3, 3, 4, 6, 1, 1, 1, 2}, {2, 3, 1, 3, 1, 1, 0, 1, 1}, {0, 1, 2, 1, 1, 0, 1, 0, 0},
        {100, 1, 3, 6, 100, 1, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("smoothing " + std::to_string(c.smoothing) + " factor " + std::to_string(c.factor));
        SetEdgeDefaultParameters(&g);
        params.words[kWordSmoothing] = c.smoothing;
        params.words[kWordSamplingFactor] = c.factor;
        params.words[kWordExtent] = c.extent;
        params.words[kWordHidden] = c.hidden;
        params.words[kWordEdgeStyle] = 11;
        params.words[kWordSource] = 4;
        params.words[kWordChromeStyle] = 6;
        params.words[kWordAngle] = 300;
        params.words[kWordTweaker] = 63;
        params.words[kWordColorize] = 1;
        params.words[kWordRemoveNoise] = 0;
        StartEdgeRender(&g);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(params.words);
        EXPECT_EQ(params.words[97], c.renderSmoothing);
        EXPECT_EQ(params.words[98], 3);
        EXPECT_EQ(params.words[99], 10);
        EXPECT_EQ(params.words[100], 5);
        EXPECT_EQ(params.words[101], 300);
        EXPECT_EQ(params.words[102], 63);
        EXPECT_EQ(bytes[412], c.x);
        EXPECT_EQ(bytes[413], c.y);
        EXPECT_EQ(bytes[414], 1);
        EXPECT_EQ(bytes[416], 0);
        EXPECT_EQ(bytes[417], c.flag417);
        EXPECT_EQ(params.words[105], c.word105);
        EXPECT_EQ(g.moreRows, 1);
        EXPECT_EQ(result, 0);
    }
}

TEST_F(WholePassFixture, BufferRequestAndPairsAtPrepare) {
    const BufferID stale = reinterpret_cast<BufferID>(&host);
    g.smoothingPair = BufferPair{1, 64, stale, stale};  // left over from an earlier run
    for (const auto& c : {std::pair{1000, 200000}, std::pair{198888, 200000}, std::pair{198889, 200001}}) {
        g.rowBufferSize = c.first;
        SetEdgeWorkBufferSizes(&g);
        EXPECT_EQ(host.record.bufferSpace, c.second) << c.first;
    }
    const int32_t sizes[11] = {0, 16, 49152, 16, 16, 198889, 16, 16, 16, 16, 16};
    for (int slot = 1; slot <= 10; ++slot) EXPECT_EQ(g.bufferSizes[slot], sizes[slot]) << slot;
    EXPECT_EQ(g.smoothingPair.valid, 0);
    EXPECT_EQ(g.smoothingPair.bufferA, nullptr);
}

TEST_F(WholePassFixture, PreviewMaskOnAPsp8HostFollowsTheOffsets) {
    HostFilterRecord& h = host.record;
    h.hostSig = FourCC("PSP8");
    h.filterRect = Rect16{30, 40, 230, 240};
    params.words[kWordPreviewOffsetX] = 100;
    params.words[kWordPreviewOffsetY] = 50;
    params.words[kWordSamplingFactor] = 2;
    params.words[kWordOutputTarget] = kTargetPreview;
    const Rect16 input{0, 0, 100, 100}, output{10, 10, 60, 90};
    SetupTileRects(&g, &input, &input, &output);
    EXPECT_EQ(h.maskRect.left, 50);
    EXPECT_EQ(h.maskRect.top, 25);
    EXPECT_EQ(h.outRect.top, 30);  // the preview's output starts at the filter rectangle's corner
    EXPECT_EQ(h.outRect.left, 40);
    EXPECT_EQ(h.inputRate, 2 << 16);
    EXPECT_EQ(h.maskPadding, -2);
    h.hostSig = FourCC("8BIM");
    SetupTileRects(&g, &input, &input, &output);
    EXPECT_EQ(h.maskRect.left, 40);
    EXPECT_TRUE(RectIsEmpty(&h.maskRect));
}

TEST_F(WholePassFixture, AHostErrorOnTheThirdTileEndsThePass) {
    // 300 x 10 pixels: one row of two tiles; then 300 x 280: four tiles, the third answered with an error.
    host.record.filterRect = Rect16{0, 0, 10, kWidth};
    params.words[kWordOutputTarget] = kTargetHost;
    Prepare(1);
    RenderTiledPass(&g);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(host.advances, 2);
    EXPECT_EQ(RectWidth(host.outputRects[0]), 256);
    EXPECT_EQ(RectWidth(host.outputRects[1]), kWidth - 256);
    EXPECT_EQ(RectHeight(host.outputRects[1]), 10);

    host.record.filterRect = Rect16{0, 0, kHeight, kWidth};
    host.advances = 0;
    host.failAdvance = 3;
    Prepare(3);
    RenderTiledPass(&g);
    EXPECT_EQ(result, -36);
    EXPECT_EQ(host.advances, 3);  // no second sweep
    const HostFilterRecord& h = host.record;
    for (const Rect16& r : {h.inRect, h.outRect, h.maskRect})
        EXPECT_TRUE(r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0);
    EXPECT_EQ(g.smoothingPair.valid, 0);
    EXPECT_EQ(g.derivativePair.valid, 0);
}

}  // namespace
}  // namespace qf
