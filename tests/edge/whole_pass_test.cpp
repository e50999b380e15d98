// The square whole pass (preview and export) and the tiled pass of the real run render the same pixels:
// every tile's apron holds the whole neighbourhood the derivative pass and the kernels read.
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
        const Rect16 in = record.inRect, out = record.outRect;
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

}  // namespace
}  // namespace qf
