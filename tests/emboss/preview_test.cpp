// The emboss render in the dialog's places, through the test host and the framework's own selectors: a preview
// at zoom 1 against the final render over the same rectangle, the planes a preview reuses and those it melts
// again, a preview at a coarser level, the export into the capture image against the final render, and the
// planes only a melt makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "image/accessors.h"
#include "image/import.h"
#include "image/run_images.h"
#include "run/row_render.h"
#include "tests/emboss/dialog_place.h"
#include "tiled/tiled_store.h"

namespace qf {
namespace {

TEST_F(EmbossInTheDialogsPlace, APreviewAtZoomOneIsTheFinalRenderOverItsRectangle) {
    const host::Document final = FinalRender();
    const struct { int32_t x, y, width, height; } areas[] = {{37, 51, 120, 80}, {0, 0, 90, 60}, {300, 190, 151, 110}};
    for (const auto& a : areas) {
        SCOPED_TRACE(std::to_string(a.x) + ", " + std::to_string(a.y));
        int32_t wrong = -1, shown = 0;
        InARun([&](FilterGlobals* g) {
            Preview(g, a.x, a.y, a.width, a.height, 1);
            ASSERT_EQ(result, 0);
            const HostFilterRecord* h = g->host;
            shown = RectWidth(h->outRect) * RectHeight(h->outRect);
            wrong = 0;
            for (int32_t y = 0; y < RectHeight(h->outRect); ++y)
                for (int32_t x = 0; x < RectWidth(h->outRect); ++x)
                    for (int32_t p = 0; p < 3; ++p) {
                        const uint8_t* row = static_cast<const uint8_t*>(h->outData) + int64_t(y) * h->outRowBytes;
                        wrong += row[3 * x + p] != int32_t(host::GetSample(final, a.x + x, a.y + y, p));
                    }
        });
        EXPECT_EQ(shown, a.width * a.height);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(EmbossInTheDialogsPlace, PreviewsReuseThePlanesOnlyForTheSameSourceRadiusRectangleAndLevel) {
    InARun([&](FilterGlobals* g) {
        EmbossRun* run = EmbossRunOf(g);
        Preview(g, 20, 10, 100, 70, 1);
        ASSERT_EQ(result, 0);
        EXPECT_GT(run->state.meltRows, 0);
        std::vector<uint8_t> first(static_cast<const uint8_t*>(g->host->outData),
                                   static_cast<const uint8_t*>(g->host->outData) + 70 * g->host->outRowBytes);
        // The light, the relief, the creasing, unsparkle and the glue change no plane.
        const std::pair<int32_t, int32_t> lightOnly[] = {{124, 300}, {117, 80}, {118, 10}, {119, 0}, {121, 0}, {52, 1}};
        for (auto [word, value] : lightOnly) {
            Word(g, word) = value;
            Preview(g, 20, 10, 100, 70, 1);
            EXPECT_EQ(run->state.meltRows, 0) << "word " << word;
        }
        // The same words again: the picture of the first preview, from the kept planes.
        for (auto [word, value] : kWords) Word(g, word) = value;
        Preview(g, 20, 10, 100, 70, 1);
        EXPECT_EQ(run->state.meltRows, 0);
        EXPECT_EQ(std::memcmp(first.data(), g->host->outData, first.size()), 0);
        // A pan, a zoom, a melt and a source each melt again.
        Preview(g, 21, 10, 100, 70, 1);
        EXPECT_GT(run->state.meltRows, 0) << "pan";
        Preview(g, 21, 10, 100, 70, 2);
        EXPECT_GT(run->state.meltRows, 0) << "zoom";
        EXPECT_EQ(run->state.key.level, 1);
        Word(g, kWordEmbossMelt) = 7;
        Preview(g, 21, 10, 100, 70, 2);
        EXPECT_EQ(run->state.meltRows, 0) << "melt 6 and 7 are the same radius at level 1";
        Word(g, kWordEmbossMelt) = 9;
        Preview(g, 21, 10, 100, 70, 2);
        EXPECT_GT(run->state.meltRows, 0) << "melt";
        Word(g, kWordEmbossSource) = kEmbossSourceRed;
        Preview(g, 21, 10, 100, 70, 2);
        EXPECT_GT(run->state.meltRows, 0) << "source";
        EXPECT_EQ(result, 0);
    });
}

TEST_F(EmbossInTheDialogsPlace, AZoomedOutPreviewShowsTheReliefOfItsLevel) {
    InARun([&](FilterGlobals* g) {
        Preview(g, 0, 0, 1000, 1000, 3);
        ASSERT_EQ(result, 0);
        const HostFilterRecord* h = g->host;
        EXPECT_EQ(EmbossRunOf(g)->state.key.level, 1);
        EXPECT_EQ(RectWidth(h->outRect), 451 / 3);
        // A relief: the shown picture is no copy of the source and has both lit and shaded parts.
        int32_t differ = 0, low = 255, high = 0;
        for (int32_t y = 0; y < RectHeight(h->outRect); ++y)
            for (int32_t x = 0; x < RectWidth(h->outRect) * 3; ++x) {
                const int32_t out = static_cast<const uint8_t*>(h->outData)[int64_t(y) * h->outRowBytes + x];
                const int32_t in = static_cast<const uint8_t*>(h->inData)[int64_t(y) * h->inRowBytes + x];
                differ += out != in;
                low = std::min(low, out);
                high = std::max(high, out);
            }
        EXPECT_GT(differ, RectWidth(h->outRect) * RectHeight(h->outRect));
        EXPECT_LT(low, 40);
        EXPECT_GT(high, 215);
    });
}

TEST_F(EmbossInTheDialogsPlace, TheExportIsTheFinalRender) {
    const host::Document final = FinalRender();
    int32_t wrong = -1;
    InARun([&](FilterGlobals* g) {
        Preview(g, 10, 10, 200, 100, 2);
        ImageBuffer* capture = &ImagesOf(g->work)->exportImage;
        ASSERT_TRUE(CreateImageBuffer(capture, source.width, source.height, HostPixelFormat(g->host), 0, false));
        RenderTiledExportLayer(g, capture, nullptr);
        ASSERT_EQ(result, 0);
        wrong = 0;
        for (int32_t y = 0; y < source.height; ++y)
            for (int32_t x = 0; x < source.width; ++x) {
                int32_t c[4];
                GetPixel(x, y, capture, 0, &c[0], &c[1], &c[2], &c[3]);
                for (int32_t p = 0; p < 3; ++p) wrong += c[p] != int32_t(host::GetSample(final, x, y, p));
            }
        // The dialog's view is back: its preview renders from the planes of its own level again.
        Preview(g, 10, 10, 200, 100, 2);
        EXPECT_EQ(result, 0);
    });
    EXPECT_EQ(wrong, 0);
}

// A melt of radius 0 lights the store's colours: such a run never holds a plane or the melt's heights, while
// a melt holds both.
TEST_F(EmbossInTheDialogsPlace, OnlyAMeltMakesPlanes) {
    int64_t store = 0, plane = 0, heights = 0;
    ASSERT_EQ(TiledImageByteNeed(source.width, source.height, kPixelRGBA8, &store), kResultOk);
    ASSERT_EQ(TiledImageByteNeed(source.width, source.height, kPixelChannel16, &plane), kResultOk);
    ASSERT_EQ(TiledImageByteNeed(source.width, source.height, kPixelGrey8, &heights), kResultOk);
    for (int32_t melt : {0, 10}) {
        host.document = source;
        host.inputDescriptor = host::Descriptor{host::IntegerItem(FourCC("0006"), melt)};
        host.recording = host::Recording{};
        ASSERT_EQ(host::RunFilter(host).result, 0);
        if (melt == 0) EXPECT_LT(host.recording.peakBufferBytes, store + plane) << "no plane";
        else EXPECT_GT(host.recording.peakBufferBytes, store + plane + heights) << "a plane and the heights";
    }
}

}  // namespace
}  // namespace qf
