// Lussomer's exports through the test host, the export commands run where the dialog would: the PSD document
// and the memory dots' pictures are rendered over the whole image at factor 1, whatever the dialog's zoom.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dialog/export_commands.h"
#include "filters/colorwave/colorwave_parameters.h"
#include "ground/parameters.h"
#include "image/accessors.h"
#include "presets/export_descriptor.h"
#include "presets/jpeg_streams.h"
#include "presets/preset_pages.h"
#include "presets/run_files.h"
#include "run/render_plumbing.h"
#include "tests/exports/export_folder.h"
#include "tests/exports/plugin_run.h"
#include "tests/exports/psd_checks.h"

namespace qf {
namespace {

// Strong waves on every channel, so that the rendered picture is far from its source.
const std::pair<int16_t, int32_t> kWaves[] = {
    {WaveCyclesWord(0), 5},   {WavePhaseWord(0), 25},  {WaveShiftWord(0), -30}, {WaveAmplitudeWord(0), 60},
    {WaveCyclesWord(1), 3},   {WavePhaseWord(1), -73}, {WaveShiftWord(1), 10},  {WaveAmplitudeWord(1), 85},
    {WaveCyclesWord(2), 2},   {WavePhaseWord(2), 40},  {WaveShiftWord(2), 20},  {WaveAmplitudeWord(2), 70},
};

void SetWaves(FilterGlobals* g) {
    for (auto [word, value] : kWaves) Word(g, word) = value;
}

// The samples of the first three channels in which two documents of one size differ.
int64_t SamplesApart(const host::Document& a, const host::Document& b) {
    int64_t apart = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            for (int32_t p = 0; p < 3; ++p) apart += host::GetSample(a, x, y, p) != host::GetSample(b, x, y, p);
    return apart;
}

struct LussomerExport : test::ExportFolderTest {
    test::PluginRun lussomer;
    host::Host& host = lussomer.host;
};

TEST_F(LussomerExport, ThePsdHoldsTheRenderedImageAtFullSizeWhateverTheZoom) {
    for (int32_t depth : {8, 16}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        host.document = test::EdgePicture(300, 200, depth);
        const host::Document source = host.document;
        const std::string path = PathOf(depth == 8 ? "eight.psd" : "sixteen.psd");
        ResultCode exported = -1;
        bool viewBack = false;
        const host::RunResult run = lussomer.Run([&](FilterGlobals* g) {
            SetWaves(g);
            exported = test::ExportPsdFromZoomedPreview(g, path, &viewBack);
        });
        ASSERT_EQ(run.result, 0);
        EXPECT_EQ(exported, kResultOk);
        EXPECT_TRUE(viewBack) << "the dialog's zoomed preview request, target and result are as they were";
        EXPECT_EQ(host::LiveBufferCount(host), 0);
        EXPECT_GT(SamplesApart(source, host.document), 300 * 200) << "the waves changed the picture";
        test::ExpectPsdHoldsImage(path, host.document);
    }
}

TEST_F(LussomerExport, TheMemoryDotsRenderTheWholeImageAtFactorOne) {
    host.document = test::EdgePicture(300, 200, 8);
    // The memory dots' render, its picture's kind, taken while the preview shows a zoomed-out, panned view.
    host::Document dotRender = host.document;
    ResultCode rendered = -1, exported = -1;
    lussomer.Run([&](FilterGlobals* g) {
        SetWaves(g);
        test::ZoomPreview(g, 3);
        Word(g, kWordPreviewOffsetX) = 60;
        Word(g, kWordPreviewOffsetY) = 30;
        ExportDescriptor d;
        DescribeExport(g, &d);
        rendered = RenderExportImage(g, kPixelRGBA8, &d, RenderExportLayer);
        ImageBuffer* image = &ImagesOf(g->work)->exportImage;
        if (rendered == kResultOk && image->rowLength[0] >= 300 && image->levelHeight[0] >= 200)
            for (int32_t y = 0; y < 200; ++y)
                for (int32_t x = 0; x < 300; ++x) {
                    int32_t c[4];
                    GetPixel(x, y, image, 0, &c[0], &c[1], &c[2], &c[3]);
                    for (int32_t p = 0; p < 3; ++p) host::SetSample(dotRender, x, y, p, c[p]);
                }
        FreeImageBuffer(image);

        // The page of two dots holding the waves and the defaults.
        ASSERT_EQ(SaveMemoryDotFile(g, 1), kResultOk);
        const FilterParameters waves = *Parameters(g);
        SetFilterDefaults(g);
        ASSERT_EQ(SaveMemoryDotFile(g, 4), kResultOk);
        *Parameters(g) = waves;
        g->work->memoryDots.states[1] = g->work->memoryDots.states[4] = 1;
        exported = ExportPageToPath(g, nullptr, PathOf("dots.html").c_str(), nullptr);
    });
    ASSERT_EQ(rendered, kResultOk);
    EXPECT_EQ(SamplesApart(dotRender, host.document), 0) << "the render of the whole image the run rendered";
    ASSERT_EQ(exported, kResultOk);
    EXPECT_EQ(FolderNames("web_images"), (std::vector<std::string>{"bottom.gif", "dot 2.jpg", "dot 5.jpg", "left.gif",
                                                                  "right.gif", "top.gif"}));
    for (const char* name : {"web_images/dot 2.jpg", "web_images/dot 5.jpg"}) {
        const FileSpec picture = In(name);
        int32_t w = 0, h = 0, c = 0;
        EXPECT_EQ(ReadJpegFileDimensions(&picture, &w, &h, &c), kResultOk);
        EXPECT_EQ(w, 300);
        EXPECT_EQ(h, 200);
    }
    EXPECT_NE(test::ReadWholeFile(PathOf("web_images/dot 2.jpg")), test::ReadWholeFile(PathOf("web_images/dot 5.jpg")));
}

}  // namespace
}  // namespace qf
