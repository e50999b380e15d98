// Host-request snapshots, the export render frame, pass-through rows and host image transfer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dialog/preview.h"
#include "ground/host_buffers.h"
#include "ground/rects.h"
#include "image/accessors.h"
#include "image/import.h"
#include "image_test_support.h"
#include "run/render_plumbing.h"
#include "run/render_run.h"
#include "shell_test_support.h"
#include "tests/unit/test_plugin.h"

namespace qf {
namespace {

using test::OwnedImage;
using test::ShellFixture;

// This counter shows whether the host was asked to advance, i.e. whether the preview was requested
// again. Tests reset it before the calls they measure.
int32_t gAdvanceCalls = 0;
OSErr CountingAdvance() {
    ++gAdvanceCalls;
    return 0;
}
// The display callback must be non-null for a preview to render, as the RenderPreview checks below
// show, but nothing needs to be drawn.
OSErr NoDisplay(const PSPixelMap*, const VRect*, int32_t, int32_t, void*) { return 0; }

bool SameRect(const Rect16& a, const Rect16& b) { return RectEqual(&a, &b); }

TEST(HostRectSnapshots, RestoreWhatWasSaved) {
    ShellFixture f;
    HostFilterRecord& h = f.host;
    h.inRect = Rect16{1, 2, 3, 4};
    h.outRect = Rect16{5, 6, 7, 8};
    h.maskRect = Rect16{9, 10, 11, 12};
    Word(&f.globals, kWordSamplingFactor) = 3;
    Word(&f.globals, kWordPreviewOffsetX) = 40;
    Word(&f.globals, kWordOutputTarget) = kTargetHost;
    f.globals.currentRow = 17;
    HostRectSnapshot plain, view;
    SaveHostRects(&plain, &f.globals);
    // Both snapshots are taken from the same state; they differ only in what they put back.
    SaveHostRectsAndView(&view, &f.globals);
    h.inRect = h.outRect = h.maskRect = Rect16{0, 0, 0, 0};
    Word(&f.globals, kWordSamplingFactor) = 1;
    Word(&f.globals, kWordPreviewOffsetX) = 0;
    Word(&f.globals, kWordOutputTarget) = kTargetCapture;
    f.globals.currentRow = 0;
    // The plain restore puts back the rectangles, the sampling factor and the current row, but
    // leaves the output target as it is now.
    RestoreHostRects(&plain, &f.globals);
    EXPECT_TRUE(SameRect(h.inRect, Rect16{1, 2, 3, 4}));
    EXPECT_TRUE(SameRect(h.maskRect, Rect16{9, 10, 11, 12}));
    EXPECT_EQ(Word(&f.globals, kWordSamplingFactor), 3);
    EXPECT_EQ(f.globals.currentRow, 17);
    EXPECT_EQ(Word(&f.globals, kWordOutputTarget), kTargetCapture);  // the plain form keeps the view
    // The view form also restores the output target and the preview offset.
    RestoreHostRectsAndView(&view, &f.globals);
    EXPECT_EQ(Word(&f.globals, kWordOutputTarget), kTargetHost);
    EXPECT_EQ(Word(&f.globals, kWordPreviewOffsetX), 40);
    EXPECT_EQ(plain.filterTop, h.filterRect.top);
}

TEST(HostRectSnapshots, APreviewRestoreAsksForThePreviewAgain) {
    ShellFixture f;
    f.host.advanceState = CountingAdvance;
    f.globals.previewBox = Rect16{0, 0, 1000, 1000};
    Word(&f.globals, kWordOutputTarget) = kTargetPreview;
    Word(&f.globals, kWordSamplingFactor) = 1;
    HostRectSnapshot s;
    SaveHostRects(&s, &f.globals);
    gAdvanceCalls = 0;
    // With a preview target, restoring asks the host for the preview once more. Because the 1000 x
    // 1000 box exceeds the filter area, the input becomes the whole filter rectangle and the work
    // bounds are unchanged.
    RestoreHostRectsAndClip(&s, &f.globals);
    EXPECT_EQ(gAdvanceCalls, 1);
    EXPECT_TRUE(SameRect(f.host.inRect, f.host.filterRect));
    EXPECT_EQ(f.globals.inputTop, f.globals.workTop);
    EXPECT_EQ(f.globals.maskBottom, f.globals.workBottom);
}

TEST(PreviewRedraw, EveryHundredthRowOnPhotoshopHosts) {
    ShellFixture f;
    f.host.advanceState = CountingAdvance;
    f.host.displayPixels = NoDisplay;
    Word(&f.globals, kWordOutputTarget) = kTargetPreview;
    f.host.hostSig = FourCC("8BIM");
    // On this signature a redraw is due at rows 99 and 199 but not at row 98.
    EXPECT_FALSE(PreviewRedrawDue(&f.globals, 98));
    EXPECT_TRUE(PreviewRedrawDue(&f.globals, 99));
    EXPECT_TRUE(PreviewRedrawDue(&f.globals, 199));
    f.host.hostSig = FourCC("PSP8");
    EXPECT_TRUE(PreviewRedrawDue(&f.globals, 98));
    Word(&f.globals, kWordOutputTarget) = kTargetHost;
    // Outside preview output, no redraw is ever due.
    EXPECT_FALSE(PreviewRedrawDue(&f.globals, 99));
    f.host.outRect = Rect16{1, 2, 3, 4};
    f.host.outLoPlane = 0;
    f.host.outHiPlane = 2;
    f.host.outRowBytes = 6;
    PSPixelMap map;
    PreviewPanePixelMap(&f.globals, &map);
    EXPECT_EQ(map.version, 1);
    EXPECT_EQ(map.bounds.left, 2);
    EXPECT_EQ(map.bounds.bottom, 3);
    EXPECT_EQ(map.colBytes, 3);
    // Three planes 0..2 with 6 row bytes give 3 bytes per column and 1 byte per plane: samples are
    // interleaved.
    EXPECT_EQ(map.planeBytes, 1);
}

// Tiles whose pass fails at its start, noting where it would have gone and from which input.
int32_t gPassTarget = -1;
Rect16 gPassInput{};
int32_t gPasses = 0;
int32_t CommitNothing(FilterParameters*, void*) { return 1; }
// Recording the target and input rectangle at the start of the pass lets a test see how the render
// set up the host before the pass failed.
ResultCode FailingBegin(FilterGlobals* g, void*, int32_t, int32_t*) {
    ++gPasses;
    gPassTarget = Word(g, kWordOutputTarget);
    gPassInput = g->host->inRect;
    // Returning cancelled stops the pass before any tile is drawn.
    return kResultCancelled;
}
ResultCode NoTile(void*, const TileUnit&) { return kResultOk; }
void EndNothing(FilterGlobals*, void*) {}
const TileRenderer kFailingTiles = {256, 41, 0, 0, CommitNothing, FailingBegin, NoTile, nullptr, EndNothing, 0};

// The test plug-in with those tiles for the length of a test.
struct FailingTilesPlugin {
    // The test plug-in's render description is copied on entry and written back on exit, so the
    // failing tiles apply only within this scope.
    const FilterRender kept = test::MutableTestRender();
    FailingTilesPlugin() { test::MutableTestRender().tiles = &kFailingTiles; }
    ~FailingTilesPlugin() { test::MutableTestRender() = kept; }
};

// Releases the row buffer in slot 5, which these renders obtain through the host's buffer procs.
void FreeRowBuffer(FilterGlobals* g) { FreeHostBuffer(&g->buffers[5], &g->bufferIds[5], g->host->bufferProcs); }

TEST(ExportRender, RendersTheWholeAreaAndPutsTheRequestBack) {
    FailingTilesPlugin plugin;
    ShellFixture f;
    f.host.advanceState = CountingAdvance;
    f.host.displayPixels = NoDisplay;
    f.host.samplingSupport = 1;
    f.globals.previewBox = Rect16{0, 0, 1000, 1000};
    f.globals.filterRectAtPrepare = f.host.filterRect;
    Word(&f.globals, kWordOutputTarget) = kTargetPreview;
    Word(&f.globals, kWordSamplingFactor) = 2;
    f.host.inRect = Rect16{10, 20, 30, 40};
    OwnedImage exportImage(8, 8, kPixelRGBA8);
    gAdvanceCalls = 0;
    // The request is set to a sampled preview with a small input, yet the pass must see capture
    // output and the whole filter rectangle.
    RenderForExportFlat(&f.globals, exportImage.get());
    FreeRowBuffer(&f.globals);
    EXPECT_EQ(gPassTarget, kTargetCapture);
    EXPECT_TRUE(SameRect(gPassInput, f.host.filterRect));
    EXPECT_EQ(Word(&f.globals, kWordOutputTarget), kTargetPreview);
    EXPECT_EQ(Word(&f.globals, kWordSamplingFactor), 2);
    // Afterwards the target and sampling factor are back, and a single advance call shows the
    // preview was requested again.
    EXPECT_EQ(gAdvanceCalls, 1);  // the preview is asked for again
    // The render's failure survives the new preview request.
    EXPECT_EQ(Result(&f.globals), kResultCancelled);
    // Without an export image nothing happens.
    gPassTarget = -1;
    // A null export image must return before any pass starts.
    RenderForExportFlat(&f.globals, nullptr);
    EXPECT_EQ(gPassTarget, -1);
}

TEST(ExportRender, LayersOnlyForExportModesThreeAndSixPreviewsOnlyOnHostsThatDisplay) {
    FailingTilesPlugin plugin;
    ShellFixture f;
    f.globals.filterRectAtPrepare = f.host.filterRect;
    OwnedImage exportImage(4, 4, kPixelRGBA8);
    int32_t descriptor[8] = {};
    gPasses = 0;
    for (int32_t mode = 0; mode < 8; ++mode) {
        descriptor[5] = mode;  // the sixth word
        Result(&f.globals) = kResultOk;
        RenderExportLayer(&f.globals, exportImage.get(), reinterpret_cast<ExportDescriptor*>(descriptor));
    }
    // Of the eight modes, exactly two start a pass.
    EXPECT_EQ(gPasses, 2);
    gPasses = 0;
    Result(&f.globals) = kResultOk;
    f.host.advanceState = CountingAdvance;
    f.host.displayPixels = nullptr;
    RenderPreview(&f.globals);
    // With no display callback the preview does not render at all.
    EXPECT_EQ(gPasses, 0);
    f.host.displayPixels = NoDisplay;
    RenderPreview(&f.globals);
    EXPECT_EQ(gPasses, 1);
    FreeRowBuffer(&f.globals);
}

TEST(HostTransfer, PixelFormats) {
    struct Case {
        int16_t mode;
        int32_t depth;
        int32_t kind;
    };
    const Case cases[] = {{kModeRGB, 8, kPixelRGBA8},       {kModeGrayScale, 8, kPixelRGBA8},
                          {kModeRGB48, 16, kPixelRGBA16},   {kModeGray16, 16, kPixelRGBA16},
                          {kModeRGB96, 32, kPixelRGBAFloat}, {kModeGray32, 32, kPixelRGBAFloat},
                          {kModeRGB, 32, kPixelRGBAFloat}};
    for (const Case& c : cases) {
        ShellFixture f;
        f.host.imageMode = c.mode;
        f.host.depth = c.depth;
        // The pixel kind depends only on depth: 8 bits give RGBA8 even for grey, 16 give RGBA16,
        // and 32 give float, including RGB mode at depth 32.
        EXPECT_EQ(HostPixelFormat(&f.host), c.kind) << c.mode;
    }
}

// A host input of `width` x `height` pixels with `step` samples each, sample s of pixel (x, y) = x + 10 y + 100 s.
template <typename Sample>
std::vector<Sample> Input(ShellFixture* f, int16_t mode, int32_t depth, int32_t width, int32_t height, int32_t step) {
    std::vector<Sample> data(size_t(width) * height * step);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t s = 0; s < step; ++s) data[(size_t(y) * width + x) * step + s] = Sample(x + 10 * y + 100 * s);
    HostFilterRecord& h = f->host;
    h.imageMode = mode;
    h.depth = depth;
    h.planes = int16_t(step);
    h.inLoPlane = 0;
    h.inHiPlane = int16_t(step - 1);
    h.inRect = Rect16{0, 0, int16_t(height), int16_t(width)};
    // Rows are packed with no padding, and inRect starts at the origin, so sample (x, y, s) sits
    // at (y x width + x) x step + s.
    h.inRowBytes = int32_t(width * step * sizeof(Sample));
    h.inData = data.data();
    return data;
}

TEST(HostTransfer, TilesTakeTheHostsInputInOrder) {
    ShellFixture f;
    auto data = Input<uint8_t>(&f, kModeRGB, 8, 600, 2, 3);
    f.host.inData = data.data();
    ImageBuffer img{};
    InitImageBuffer(&img, nullptr, nullptr);
    ASSERT_TRUE(LayoutTiles(&img, kPixelRGBA8, 600, 2));
    img.kind = kPixelRGBA8;
    CopyHostTileToImage(&img, &f.host, 0);
    const uint32_t* tile = static_cast<const uint32_t*>(img.tiles[0].pixels);
    // Pixel (5, 1) sits at index 512 + 5, so rows of tile 0 are 512 pixels wide; it holds 15, 115,
    // 215 with opaque alpha, red in the top byte.
    EXPECT_EQ(tile[512 + 5], (uint32_t(15) << 24) | (uint32_t(115) << 16) | (uint32_t(215) << 8) | 255u);
    // Greyscale: the first plane in all three channels.
    auto grey = Input<uint8_t>(&f, kModeGrayScale, 8, 600, 2, 1);
    f.host.inData = grey.data();
    CopyHostTileToImage(&img, &f.host, 0);
    // Grey data repeats its single plane in all three colour channels: pixel (3, 0) has value 3.
    EXPECT_EQ(tile[3], 0x030303FFu);
    // A mismatched kind copies nothing.
    auto wide = Input<uint16_t>(&f, kModeRGB48, 16, 600, 2, 3);
    f.host.inData = wide.data();
    CopyHostTileToImage(&img, &f.host, 0);
    // The 16-bit host data does not match the 8-bit tile, so the pixel keeps its earlier grey
    // value.
    EXPECT_EQ(tile[3], 0x030303FFu);
    // A tile index past the layout is called with no expectation other than returning.
    CopyHostTileToImage(&img, &f.host, 99);
    // Transparency at 8 bits: the low byte from the transparency plane, of colour and of grey data.
    f.host.filterCase = 5;
    f.host.inLayerPlanes = 3;
    auto withAlpha = Input<uint8_t>(&f, kModeRGB, 8, 600, 2, 4);
    CopyHostTileToImage(&img, &f.host, 0);
    // With filter case 5, alpha is read from plane inLayerPlanes = 3: 100 x 3 + 15 = 315, stored
    // as 315 & 255.
    EXPECT_EQ(tile[512 + 5], (uint32_t(15) << 24) | (uint32_t(115) << 16) | (uint32_t(215) << 8) | uint32_t(315 & 255));
    f.host.inLayerPlanes = 1;
    auto greyAlpha = Input<uint8_t>(&f, kModeGrayScale, 8, 600, 2, 2);
    CopyHostTileToImage(&img, &f.host, 0);
    // Grey with transparency takes alpha from plane 1: 3 + 100 = 103 = 0x67.
    EXPECT_EQ(tile[3], 0x03030367u);
    f.host.filterCase = 1;
    FreeImageBuffer(&img);

    // Float data into a float tile, transparency from the plane at the layer-plane count.
    auto floats = Input<float>(&f, kModeRGB96, 32, 4, 4, 4);
    f.host.inData = floats.data();
    f.host.filterCase = 5;
    f.host.inLayerPlanes = 3;
    ImageBuffer fl{};
    InitImageBuffer(&fl, nullptr, nullptr);
    ASSERT_TRUE(LayoutTiles(&fl, kPixelRGBAFloat, 4, 4));
    fl.kind = kPixelRGBAFloat;
    CopyHostTileToImage(&fl, &f.host, 0);
    // This is pixel (1, 2) of a 4-wide float tile with four floats per pixel: 1 + 10 x 2 = 21,
    // then 221 and 321 from planes 2 and 3.
    const float* p = static_cast<const float*>(fl.tiles[0].pixels) + 4 * (4 * 2 + 1);
    EXPECT_EQ(p[0], 21.0f);
    EXPECT_EQ(p[2], 221.0f);
    EXPECT_EQ(p[3], 321.0f);
    FreeImageBuffer(&fl);
}

TEST(HostTransfer, RowsStayInsideTheImage) {
    ShellFixture f;
    auto data = Input<uint16_t>(&f, kModeRGB48, 16, 9, 1, 3);
    OwnedImage img(4, 3, kPixelRGBA16);
    std::memset(img->pixels, 0, size_t(img->totalBytes));
    CopyHostRowToImage(img.get(), 2, &f.host);
    int32_t c[4];
    GetPixelRGBA16(3, 2, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 3);
    EXPECT_EQ(c[2], 203);
    // Only 4 of the 9 host pixels fit in row 2. Pixel 3 gets 3 and 203, and alpha is 32768 with no
    // transparency plane.
    EXPECT_EQ(c[3], 32768);
    // Nothing lands in level 1, which follows level 0 in the block.
    GetPixelRGBA16(0, 0, img.get(), 1, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 0);
    // Row 3 of a 3-row image is outside, and the call must write nothing.
    CopyHostRowToImage(img.get(), 3, &f.host);  // below the image: nothing

    auto floats = Input<float>(&f, kModeGray32, 32, 3, 1, 1);
    OwnedImage fl(3, 1, kPixelRGBAFloat);
    CopyHostRowToImage(fl.get(), 0, &f.host);
    float v[4];
    GetPixelRGBAFloat(2, 0, fl.get(), 0, &v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ(v[0], 2.0f);
    EXPECT_EQ(v[1], 2.0f);
    // A single float grey plane fills the colour channels, and alpha is 1.0.
    EXPECT_EQ(v[3], 1.0f);

    // A tiled image: the row lands in the tiles of level 0.
    auto bytes = Input<uint8_t>(&f, kModeRGB, 8, 520, 1, 3);
    ImageBuffer tiled{};
    InitImageBuffer(&tiled, nullptr, nullptr);
    ASSERT_TRUE(LayoutTiles(&tiled, kPixelRGBA8, 520, 2));
    tiled.kind = kPixelRGBA8;
    tiled.rowLength[0] = 520;
    // The level sizes are set by hand because LayoutTiles is not shown to fill them.
    tiled.levelHeight[0] = 2;
    CopyHostRowToImage(&tiled, 1, &f.host);
    const uint32_t* right = static_cast<const uint32_t*>(tiled.tiles[1].pixels);
    // Column 515 falls in the second tile, whose rows are 8 wide (520 - 512), at row 1, column 3;
    // its red byte is 515 & 255.
    EXPECT_EQ(right[8 + 3] >> 24, uint32_t((515) & 255));
    FreeImageBuffer(&tiled);
}

TEST(PassThrough, CopiesWholeSamplesAtEveryDepth) {
    struct Case {
        int16_t mode;
        int32_t depth, bytes;
    };
    for (const Case& c : {Case{kModeRGB, 8, 1}, Case{kModeRGB48, 16, 2}, Case{kModeRGB96, 32, 4}}) {
        SCOPED_TRACE(c.depth);
        ShellFixture f;
        HostFilterRecord& h = f.host;
        h.imageMode = c.mode;
        h.depth = c.depth;
        h.planes = 3;
        h.inLoPlane = 0;
        // The input has four samples per pixel and the output three, so row and pixel strides
        // differ between the two buffers.
        h.inHiPlane = 3;  // the host delivers a fourth plane the output does not take
        h.inRect = h.outRect = Rect16{0, 0, 2, 5};
        // The 8 spare bytes at the end of out must stay 0, showing that no write goes past the
        // last row.
        std::vector<uint8_t> in(size_t(5) * 4 * c.bytes * 2), out(size_t(5) * 3 * c.bytes * 2 + 8, 0);
        // Every input byte is nonzero, so an uncopied output byte is visible as 0.
        for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i + 1);
        h.inData = in.data();
        h.outData = out.data();
        h.inRowBytes = 5 * 4 * c.bytes;
        h.outRowBytes = 5 * 3 * c.bytes;
        PassThroughAll(&f.globals);
        EXPECT_EQ(Result(&f.globals), kResultOk);
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t x = 0; x < 5; ++x)
                EXPECT_EQ(std::memcmp(&out[size_t(row) * h.outRowBytes + size_t(x) * 3 * c.bytes],
                                      &in[size_t(row) * h.inRowBytes + size_t(x) * 4 * c.bytes], size_t(3 * c.bytes)),
                          0);
        EXPECT_EQ(out[out.size() - 1], 0);
        h.outData = nullptr;
        PassThroughRow(&f.globals, 0);
        // With no output buffer, the row copy reports out of memory.
        EXPECT_EQ(Result(&f.globals), kResultOutOfMemory);
    }
}

}  // namespace
}  // namespace qf
