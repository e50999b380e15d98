// The pattern filter's renders inside runs of the framework's own selectors with Quentrel's configuration,
// driven by the test host: the dialog's preview at zoom 1 and the export of the whole filter area give the
// final render's pixels, the preview at zoom 2 shows every second pixel of it, an export into a smaller
// capture image spreads the whole pattern over that image, and the run's words come back as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "filters/pattern/pattern_parameters.h"
#include "ground/filter_definition.h"
#include "ground/parameters.h"
#include "ground/rects.h"
#include "ground/sdk_kit.h"
#include "host/host.h"
#include "image/accessors.h"
#include "image/import.h"
#include "image/run_images.h"
#include "run/dispatch.h"
#include "run/lifecycle.h"
#include "run/render_plumbing.h"
#include "run/row_render.h"

namespace qf {
namespace {

constexpr int32_t kWidth = 60, kHeight = 44;

// Runs where the dialog would, inside Start.
std::function<void(FilterGlobals*)> gDialog;

// Start as the framework begins it, the test's code in the dialog's place, then the run's end; every other
// selector as the plug-in answers it.
void MainWithDialog(int16_t selector, void* record, intptr_t* data, int16_t* result) {
    if (selector != kSelectorStart || !gDialog) {
        DispatchSelector(selector, record, data, result);
        return;
    }
    auto* h = static_cast<HostFilterRecord*>(record);
    FilterGlobals* g = AcquireInstanceGlobals(result, h, h->handleProcs, int32_t(sizeof(FilterGlobals)), data);
    ASSERT_NE(g, nullptr);
    EnsureParameterBlock(g);
    if (*result == 0 && AllocateWorkBuffers(g)) {
        BeginRun(g);
        g->filterWidth = RectWidth(h->filterRect);
        g->filterHeight = RectHeight(h->filterRect);
        ReadFilterDescriptor(g);
        gDialog(g);
        EndRun(g);
    }
    ClearImageRects(g);
    HandleUnlock(h->handleProcs, reinterpret_cast<Handle>(*data));
}

host::Document Source(int32_t width, int32_t height) {
    host::Document doc = host::MakeDocument(width, height, 3, 8);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t p = 0; p < 3; ++p) host::SetSample(doc, x, y, p, (x * 9 + y * 4 + p * 60) % 256);
    return doc;
}

// Packed RGB rows of a preview's output.
std::vector<uint8_t> PreviewPixels(const HostFilterRecord* h) {
    std::vector<uint8_t> rgb;
    const int32_t width = RectWidth(h->outRect), height = RectHeight(h->outRect);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(h->outData) + int64_t(y) * h->outRowBytes;
        rgb.insert(rgb.end(), row, row + 3 * width);
    }
    return rgb;
}

std::vector<uint8_t> CapturePixels(const ImageBuffer* capture) {
    std::vector<uint8_t> rgb;
    for (int32_t y = 0; y < capture->levelHeight[0]; ++y)
        for (int32_t x = 0; x < capture->rowLength[0]; ++x) {
            int32_t c[4];
            GetPixel(x, y, capture, 0, &c[0], &c[1], &c[2], &c[3]);
            rgb.insert(rgb.end(), {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2])});
        }
    return rgb;
}

class PatternInTheDialog : public ::testing::Test {
protected:
    void SetUp() override { host::UseEntryPoint(host, MainWithDialog); }
    void TearDown() override {
        gDialog = nullptr;
        host::ClosePlugin(host);
    }
    // The final render of a document of that size with the keys.
    std::vector<uint8_t> FinalRender(int32_t width, int32_t height, const host::Descriptor& keys) {
        gDialog = nullptr;
        host.document = Source(width, height);
        host.inputDescriptor = keys;
        EXPECT_EQ(host::RunFilter(host).result, 0);
        return host.document.pixels;
    }
    // A run whose dialog does `dialog`.
    void InDialog(const host::Descriptor& keys, std::function<void(FilterGlobals*)> dialog) {
        gDialog = std::move(dialog);
        host.document = Source(kWidth, kHeight);
        host.inputDescriptor = keys;
        EXPECT_EQ(host::RunFilter(host).result, 0);
        EXPECT_TRUE(host.recording.violations.empty()) << host.recording.violations.front();
        EXPECT_EQ(host::LiveBufferCount(host), 0);
    }
    host::Host host;
};

// What the dialog does before it renders: a preview request at its zoom and pan.
void ShowPreview(FilterGlobals* g, int32_t zoom, int32_t offsetX, int32_t offsetY) {
    g->previewBox = Rect16{0, 0, 1000, 1000};
    Word(g, kWordOutputTarget) = kTargetPreview;
    Word(g, kWordPreviewOffsetX) = offsetX;
    Word(g, kWordPreviewOffsetY) = offsetY;
    RequestPreviewImage(g, zoom);
}

host::Descriptor Keys(int32_t symmetry, bool smooth) {
    return {host::EnumeratedItem(FourCC("SYky"), FourCC("SYty"), FourCC("SY00") + uint32_t(symmetry)),
            host::BooleanItem(FourCC("0036"), smooth), host::BooleanItem(FourCC("0016"), symmetry == 3)};
}

TEST_F(PatternInTheDialog, PreviewAtZoomOneAndTheExportAreTheFinalRender) {
    for (int32_t symmetry = 1; symmetry <= 4; ++symmetry) {
        SCOPED_TRACE(symmetry);
        const host::Descriptor keys = Keys(symmetry, true);
        const std::vector<uint8_t> final = FinalRender(kWidth, kHeight, keys);
        std::vector<uint8_t> preview, exported;
        std::vector<int32_t> wordsBefore, wordsAfter;
        InDialog(keys, [&](FilterGlobals* g) {
            ShowPreview(g, 1, 0, 0);
            RenderPreview(g);
            ASSERT_EQ(Result(g), 0);
            preview = PreviewPixels(g->host);
            ImageBuffer* capture = &ImagesOf(g->work)->exportImage;
            ASSERT_TRUE(CreateImageBuffer(capture, kWidth, kHeight, HostPixelFormat(g->host), 0, false));
            wordsBefore.assign(Parameters(g)->words, Parameters(g)->words + kParameterWords);
            RenderTiledExportLayer(g, capture, nullptr);
            ASSERT_EQ(Result(g), 0);
            wordsAfter.assign(Parameters(g)->words, Parameters(g)->words + kParameterWords);
            exported = CapturePixels(capture);
        });
        EXPECT_EQ(preview, final);
        EXPECT_EQ(exported, final);
        // The export puts back every word, the dialog's view and the symmetry among them.
        EXPECT_EQ(wordsAfter, wordsBefore);
        ASSERT_FALSE(wordsAfter.empty());
        EXPECT_EQ(wordsAfter[kWordPatternSymmetry], symmetry);
    }
}

TEST_F(PatternInTheDialog, PreviewAtZoomTwoShowsEverySecondPixel) {
    // Without smoothing each pixel's colour is its own: preview pixel (x, y) is pixel (2 x + 6, 2 y + 4).
    constexpr int32_t kOffsetX = 6, kOffsetY = 4;
    for (int32_t symmetry = 1; symmetry <= 4; ++symmetry) {
        SCOPED_TRACE(symmetry);
        const host::Descriptor keys = Keys(symmetry, false);
        const std::vector<uint8_t> final = FinalRender(kWidth, kHeight, keys);
        std::vector<uint8_t> preview;
        int32_t width = 0, height = 0;
        InDialog(keys, [&](FilterGlobals* g) {
            ShowPreview(g, 2, kOffsetX, kOffsetY);
            RenderPreview(g);
            ASSERT_EQ(Result(g), 0);
            width = RectWidth(g->host->outRect);
            height = RectHeight(g->host->outRect);
            preview = PreviewPixels(g->host);
        });
        EXPECT_EQ(width, (kWidth - kOffsetX) / 2);
        EXPECT_EQ(height, (kHeight - kOffsetY) / 2);
        int32_t wrong = 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                for (int32_t c = 0; c < 3; ++c)
                    wrong += preview[size_t((y * width + x) * 3 + c)] !=
                             final[size_t(((2 * y + kOffsetY) * kWidth + 2 * x + kOffsetX) * 3 + c)];
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(PatternInTheDialog, AnExportSpreadsTheWholePatternOverItsCaptureImage) {
    // A capture image smaller than the filter area (as the memory dots' pictures are) holds the whole pattern
    // at that size: the final render of a document of its size.
    constexpr int32_t kSmallWidth = 30, kSmallHeight = 22;
    const host::Descriptor keys = Keys(2, true);
    const std::vector<uint8_t> small = FinalRender(kSmallWidth, kSmallHeight, keys);
    std::vector<uint8_t> exported;
    InDialog(keys, [&](FilterGlobals* g) {
        ShowPreview(g, 2, 0, 0);
        ImageBuffer* capture = &ImagesOf(g->work)->exportImage;
        ASSERT_TRUE(CreateImageBuffer(capture, kSmallWidth, kSmallHeight, HostPixelFormat(g->host), 0, false));
        RenderTiledExportLayer(g, capture, nullptr);
        ASSERT_EQ(Result(g), 0);
        exported = CapturePixels(capture);
    });
    EXPECT_EQ(exported, small);
}

}  // namespace
}  // namespace qf
