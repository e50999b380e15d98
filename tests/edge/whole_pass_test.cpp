// The edge filter's render through the framework's passes and the test host: the square whole pass (preview
// and export) and the tiled pass of the real run render the same pixels, since every tile's apron holds the
// whole neighbourhood the derivative pass and the kernels read; the render copy of the parameters, the buffer
// request, the tile requests and a host that fails a tile.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "blend/glue.h"
#include "filters/edge/edge_definition.h"
#include "filters/edge/edge_parameters.h"
#include "filters/edge/edge_tile.h"
#include "ground/host_buffers.h"
#include "ground/parameters.h"
#include "ground/rects.h"
#include "host/host.h"
#include "image/accessors.h"
#include "image/image_buffer.h"
#include "run/render_form.h"
#include "run/render_run.h"
#include "tests/support/temp_env.h"
#include "tests/unit/host_probe.h"
#include "tests/unit/shell_test_support.h"

namespace qf {
namespace {

constexpr int kWidth = 300, kHeight = 280;

// A picture with edges in every direction: rings and a diagonal stripe.
host::Document Picture() {
    host::Document doc = host::MakeDocument(kWidth, kHeight, 3, 8);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int d = ((x - 140) * (x - 140) + (y - 130) * (y - 130)) / 300;
            host::SetSample(doc, x, y, 0, (d % 7) * 36);
            host::SetSample(doc, x, y, 1, ((x + y) / 23 % 2) * 200 + (x * 3 % 50));
            host::SetSample(doc, x, y, 2, (x * y) % 251);
        }
    return doc;
}

// A render of the edge filter's tiles through the pass its target takes, through one square (as the preview
// renders), and through the tiled pass (as the export renders).
void RenderPass(FilterGlobals* g) {
    const int32_t sweeps = StartTileRender(g);
    if (Result(g) == kResultOk) RunRenderPass(g, kEdgeTiles, FilterRunRecord(g), sweeps);
}
void RenderWholeSquare(FilterGlobals* g) {
    const int32_t sweeps = StartTileRender(g);
    if (Result(g) == kResultOk) RunWholePass(g, kEdgeTiles, FilterRunRecord(g), sweeps);
}
void RenderExportTiles(FilterGlobals* g) {
    const int32_t sweeps = StartTileRender(g);
    if (Result(g) == kResultOk) RunTiledPass(g, kEdgeTiles, FilterRunRecord(g), sweeps);
}

// At Start: the render under test, with the edge filter's run record of its own; the capture image's pixels
// are kept when the render wrote one.
std::vector<uint8_t> gCaptured;

test::Probe RenderProbe(std::function<void(FilterGlobals*)> render) {
    test::Probe probe;
    probe.atStart = [render](FilterGlobals* g) {
        EdgeRun run{};
        g->buffers[kFilterRunSlot] = &run;
        InitImageBuffer(&run.canvas, g->host->bufferProcs, nullptr);
        ImageBuffer capture;
        InitImageBuffer(&capture, g->host->bufferProcs, nullptr);
        if (Word(g, kWordOutputTarget) == kTargetCapture &&
            CreatePlainImage(&capture, kWidth, kHeight, kPixelRGBA8, 0))
            ImagesOf(g->work)->captureImage = &capture;
        CheckFlatWorkImages(g);
        render(g);
        gCaptured.clear();
        if (ImagesOf(g->work)->captureImage) {
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    int32_t c[4];
                    GetPixelRGBA8(x, y, &capture, 0, &c[0], &c[1], &c[2], &c[3]);
                    gCaptured.insert(gCaptured.end(), {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2])});
                }
        }
        FreeImageBuffer(&capture);
        FreeImageBuffer(&run.canvas);
        FreeHostBuffer(&g->buffers[5], &g->bufferIds[5], g->host->bufferProcs);  // the row buffer StartRender grew
        g->buffers[kFilterRunSlot] = nullptr;
    };
    return probe;
}

struct RenderThroughHost : ::testing::Test {
    host::Host host;

    test::Probe probe;

    void SetUp() override {
        test::UseProbe(host, probe);
        host.options.foreground = RGBColor16{200 << 8, 30 << 8, 90 << 8};
        host.options.background = RGBColor16{10 << 8, 240 << 8, 120 << 8};
    }
    // The edge filter's defaults with a style, half the styles through the colour ramp, and a target.
    void SetParameters(int style, int32_t target) {
        FilterParameters p{};
        test::ShellFixture f;
        WriteDefaultParameters(&f.globals, kEdgeTable);
        p = f.parameters;
        p.words[kWordSamplingFactor] = 1;
        p.words[kWordEdgeStyle] = style;
        p.words[kWordColorize] = style % 2;
        p.words[kWordOutputTarget] = target;
        host::SetParameterBlock(host, &p, int32_t(sizeof p));
    }
    host::RunResult Run(std::function<void(FilterGlobals*)> render) {
        probe = RenderProbe(std::move(render));
        host.document = Picture();
        return host::RunFilter(host);
    }
};

void (*gPass)(FilterGlobals*) = nullptr;

TEST_F(RenderThroughHost, WholePassMatchesTheTiledPass) {
    for (int style = 1; style <= 13; ++style) {
        SCOPED_TRACE("style " + std::to_string(style));
        SetParameters(style, kTargetHost);
        ASSERT_EQ(Run(RenderPass).result, 0);
        EXPECT_TRUE(host.recording.violations.empty());
        const std::vector<uint8_t> tiled = host.document.pixels;

        // Into the capture image: the whole filter rectangle in one square, as the preview renders, and the
        // export's tiled pass.
        for (void (*pass)(FilterGlobals*) : {RenderWholeSquare, RenderExportTiles}) {
            SetParameters(style, kTargetCapture);
            gPass = pass;
            ASSERT_EQ(Run([](FilterGlobals* g) {
                          g->host->inRect = g->host->filterRect;
                          gPass(g);
                      }).result,
                      0);
            ASSERT_EQ(gCaptured.size(), tiled.size());
            int differing = 0;
            for (size_t i = 0; i < tiled.size(); ++i) differing += gCaptured[i] != tiled[i];
            EXPECT_EQ(differing, 0) << (pass == RenderWholeSquare ? "one square" : "export");
        }
        EXPECT_EQ(host::LiveBufferCount(host), 0);
    }
}

TEST_F(RenderThroughHost, ThePreviewIsTheSameOnOneWorkerAndCutIntoTilesOnSeveral) {
    // A selection, so that the preview weighs each pixel by the mask and a checkerboard at its own place.
    for (int style : {1, 3, 5, 7}) {
        SCOPED_TRACE("style " + std::to_string(style));
        std::vector<uint8_t> first;
        for (const char* workers : {"1", "3"}) {
            const test::ScopedWorkers threads(std::atoi(workers));
            SetParameters(style, kTargetPreview);
            probe = RenderProbe([](FilterGlobals* g) {
                g->host->inRect = g->host->filterRect;
                RenderPass(g);
            });
            host.document = Picture();
            host.document.selection.assign(size_t(kWidth) * kHeight, 0);
            for (int y = 20; y < kHeight - 30; ++y)
                for (int x = 30 + y / 4; x < kWidth - 10; ++x) host.document.selection[size_t(y) * kWidth + x] = uint8_t(x + y);
            host.options.applySelection = false;
            ASSERT_EQ(host::RunFilter(host).result, 0);
            EXPECT_TRUE(host.recording.violations.empty());
            EXPECT_EQ(host::LiveBufferCount(host), 0);
            if (first.empty()) {
                first = host.document.pixels;
                EXPECT_NE(first, Picture().pixels);
            } else {
                EXPECT_TRUE(host.document.pixels == first) << "the preview differs on " << workers << " workers";
            }
        }
    }
}

TEST_F(RenderThroughHost, OnlyTheCanvasStylesHaveACanvas) {
    for (int style = 1; style <= 13; ++style) {
        SCOPED_TRACE("style " + std::to_string(style));
        SetParameters(style, kTargetHost);
        // The style, then blurry in the same run: a canvas left from the first render goes with the second.
        bool canvasAfterStyle = false, canvasAfterBlurry = true;
        ASSERT_EQ(Run([&](FilterGlobals* g) {
                      RenderPass(g);
                      canvasAfterStyle = HasPixels(&EdgeRunOf(g)->canvas);
                      Parameters(g)->words[kWordEdgeStyle] = 1;
                      RenderPass(g);
                      canvasAfterBlurry = HasPixels(&EdgeRunOf(g)->canvas);
                  }).result,
                  0);
        EXPECT_EQ(canvasAfterStyle, style == 3 || style == 5);
        EXPECT_FALSE(canvasAfterBlurry);
        EXPECT_EQ(host::LiveBufferCount(host), 0);
    }
}

TEST_F(RenderThroughHost, AHostErrorOnTheThirdTileEndsThePass) {
    const test::ScopedProcessVariable oneWorker("QF_THREADS", "1");  // one tile a request
    // 300 x 10 pixels: one row of two tiles; then 300 x 280: four tiles, the third answered with an error.
    SetParameters(1, kTargetHost);
    host.options.filterRect = Rect16{0, 0, 10, kWidth};
    auto render = RenderPass;
    ASSERT_EQ(Run(render).result, 0);
    const std::vector<host::AdvanceCall>& tiles = host.recording.advances;
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(RectWidth(tiles[0].outRect), 256);
    EXPECT_EQ(RectWidth(tiles[1].outRect), kWidth - 256);
    EXPECT_EQ(RectHeight(tiles[1].outRect), 10);

    SetParameters(3, kTargetHost);
    host.options.filterRect.reset();
    host.options.failAdvanceState = host::Fault{3, false};
    const host::RunResult run = Run(render);
    EXPECT_EQ(run.result, -36);
    EXPECT_EQ(host.recording.advances.size(), 2u);  // the third failed; no second sweep
    const HostFilterRecord& h = *host::CurrentRecord(host);
    for (const Rect16& r : {h.inRect, h.outRect, h.maskRect})
        EXPECT_TRUE(r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0);
    EXPECT_EQ(host::LiveBufferCount(host), 0);  // the tile image and the planes went back
    EXPECT_TRUE(host.recording.violations.empty());
}

TEST(EdgeRenderCopy, RenderCopyOfTheParameters) {
    const struct { int smoothing, factor, extent, hidden; int renderSmoothing, x, y, flag417, word105; } cases[] = {
        {20, 3, 3, 4, 6, 1, 1, 1, 2}, {2, 3, 1, 3, 1, 1, 0, 1, 1}, {0, 1, 2, 1, 1, 0, 1, 0, 0},
        {100, 1, 3, 6, 100, 1, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("smoothing " + std::to_string(c.smoothing) + " factor " + std::to_string(c.factor));
        test::ShellFixture f;
        SetFilterDefaults(&f.globals);
        FilterParameters& params = f.parameters;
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
        const EdgeRenderSettings settings = CommitEdgeRenderSettings(params);
        WriteEdgeRenderWords(settings, &params);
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
        EXPECT_EQ(settings.style, EdgeStyle::Antitangled);
        EXPECT_EQ(settings.smoothing, c.renderSmoothing);
    }
}

TEST(EdgeRenderCopy, BufferRequestAtPrepare) {
    test::ShellFixture f;
    for (const auto& c : {std::pair{1000, 200000}, std::pair{198888, 200000}, std::pair{198889, 200001}}) {
        f.globals.rowBufferSize = c.first;
        SizeWorkBuffers(&f.globals);
        EXPECT_EQ(f.host.bufferSpace, c.second) << c.first;
    }
    const int32_t sizes[11] = {0, 16, 49152, 16, 16, 198889, 16, 16, 16, 16, 16};
    for (int slot = 1; slot <= 10; ++slot) EXPECT_EQ(f.globals.bufferSizes[slot], sizes[slot]) << slot;
}

TEST(EdgeRenderCopy, PreviewMaskOnAPsp8HostFollowsTheOffsets) {
    test::ShellFixture f;
    HostFilterRecord& h = f.host;
    h.hostSig = FourCC("PSP8");
    h.filterRect = Rect16{30, 40, 230, 240};
    f.parameters.words[kWordPreviewOffsetX] = 100;
    f.parameters.words[kWordPreviewOffsetY] = 50;
    f.parameters.words[kWordSamplingFactor] = 2;
    f.parameters.words[kWordOutputTarget] = kTargetPreview;
    const Rect16 input{0, 0, 100, 100}, output{10, 10, 60, 90};
    RequestTile(&f.globals, &input, &input, &output);
    EXPECT_EQ(h.maskRect.left, 50);
    EXPECT_EQ(h.maskRect.top, 25);
    EXPECT_EQ(h.outRect.top, 30);  // the preview's output starts at the filter rectangle's corner
    EXPECT_EQ(h.outRect.left, 40);
    EXPECT_EQ(h.inputRate, 2 << 16);
    EXPECT_EQ(h.maskPadding, -2);
    h.hostSig = FourCC("8BIM");
    RequestTile(&f.globals, &input, &input, &output);
    EXPECT_EQ(h.maskRect.left, 40);
    EXPECT_TRUE(RectIsEmpty(&h.maskRect));
}

}  // namespace
}  // namespace qf
