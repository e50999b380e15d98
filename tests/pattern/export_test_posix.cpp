// Quentrel's exports through the test host, the commands run where its dialog would run them with the
// preview zoomed out: the PSD file holds the image the run rendered, and the JPEG picture and the memory
// dots' pictures the pattern over the whole image at sampling factor 1; none of them touches the symmetry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "dialog/export_commands.h"
#include "filters/pattern/pattern_parameters.h"
#include "presets/run_files.h"
#include "tests/exports/export_folder.h"
#include "tests/exports/plugin_run.h"
#include "tests/exports/psd_checks.h"

namespace qf {
namespace {

constexpr int32_t kWidth = 300, kHeight = 200;  // a memory dot's picture is the image itself at this size

struct QuentrelExport : test::ExportFolderTest {
    test::PluginRun quentrel;
    host::Host& host = quentrel.host;

    // The final render of the picture with the symmetry, the dialog left alone.
    host::Document FinalRender(int32_t symmetry, int32_t depth) {
        host.document = test::EdgePicture(kWidth, kHeight, depth);
        quentrel.Run([symmetry](FilterGlobals* g) { Word(g, kWordPatternSymmetry) = symmetry; });
        return host.document;
    }
};

// Mean of the absolute differences of the colour samples of an 8-bit RGB document and a JPEG picture; a
// picture that does not decode or has another size is as far as can be.
double MeanDifference(const host::Document& doc, const std::string& jpeg) {
    constexpr double kFar = 1e9;
    ImageBuffer picture;
    if (!test::DecodeJpegFile(jpeg, &picture)) return kFar;
    const bool sameSize = picture.rowLength[0] == doc.width && picture.levelHeight[0] == doc.height;
    double sum = 0;
    for (int32_t y = 0; sameSize && y < doc.height; ++y)
        for (int32_t x = 0; x < doc.width; ++x) {
            int32_t c[4];
            GetPixelRGBA8(x, y, &picture, 0, &c[0], &c[1], &c[2], &c[3]);
            for (int32_t p = 0; p < 3; ++p) sum += std::abs(c[p] - int32_t(host::GetSample(doc, x, y, p)));
        }
    FreeImageBuffer(&picture);
    return sameSize ? sum / (3.0 * doc.width * doc.height) : kFar;
}

TEST_F(QuentrelExport, ThePsdHoldsTheRenderedImageWhateverTheZoomAndTheSymmetryStays) {
    for (int32_t depth : {8, 16}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        host.document = test::EdgePicture(kWidth, kHeight, depth);
        const std::string path = PathOf("result.psd");
        ResultCode exported = -1;
        bool viewBack = false;
        int32_t symmetryAfter = 0;
        const host::RunResult run = quentrel.Run([&](FilterGlobals* g) {
            // 5-fold: the word the framework's export keeps at 3 elsewhere would make it 4-fold.
            Word(g, kWordPatternSymmetry) = 4;
            exported = test::ExportPsdFromZoomedPreview(g, path, &viewBack);
            symmetryAfter = Word(g, kWordPatternSymmetry);
        });
        ASSERT_EQ(run.result, 0);
        EXPECT_EQ(exported, kResultOk);
        EXPECT_TRUE(viewBack) << "the dialog's zoomed preview request, target and result are as they were";
        EXPECT_EQ(symmetryAfter, 4);
        EXPECT_EQ(host::LiveBufferCount(host), 0);
        ASSERT_TRUE(host.recordedDescriptor.has_value());
        EXPECT_EQ(host::FindItem(*host.recordedDescriptor, FourCC("SYky"))->enumValue, FourCC("SY04"));
        EXPECT_EQ(host.document.width, kWidth);
        EXPECT_EQ(host.document.height, kHeight);
        test::ExpectPsdHoldsImage(path, host.document);
    }
}

TEST_F(QuentrelExport, TheJpegAndTheMemoryDotsPictureTheWholePatternAtFactorOne) {
    const host::Document fiveFold = FinalRender(4, 8), twoFold = FinalRender(1, 8);
    ASSERT_NE(fiveFold.pixels, twoFold.pixels);
    host.document = test::EdgePicture(kWidth, kHeight, 8);
    ResultCode jpeg = -1, page = -1;
    FilterParameters before = {}, after = {};
    quentrel.Run([&](FilterGlobals* g) {
        test::ZoomPreview(g, 3);
        // Dot 2 holds the 5-fold pattern, dot 7 the 2-fold one; the dialog shows the 5-fold one.
        for (int32_t slot : {1, 6}) {
            Word(g, kWordPatternSymmetry) = slot == 1 ? 4 : 1;
            ASSERT_EQ(SaveMemoryDotFile(g, slot), kResultOk);
            g->work->memoryDots.states[slot] = 1;
        }
        Word(g, kWordPatternSymmetry) = 4;
        before = *Parameters(g);
        jpeg = ExportToPath(g, nullptr, PathOf("result.jpg").c_str(), kExportJpeg);
        page = ExportPageToPath(g, nullptr, PathOf("dots.html").c_str(), nullptr);
        after = *Parameters(g);
    });
    ASSERT_EQ(jpeg, kResultOk);
    ASSERT_EQ(page, kResultOk);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the dialog's words are as they were";
    // Each picture is its pattern within the JPEG's loss, and far from the other pattern.
    const struct { const char* picture; const host::Document& same; const host::Document& other; } cases[] = {
        {"result.jpg", fiveFold, twoFold},
        {"web_images/dot 2.jpg", fiveFold, twoFold},
        {"web_images/dot 7.jpg", twoFold, fiveFold},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        const double same = MeanDifference(c.same, PathOf(c.picture));
        const double other = MeanDifference(c.other, PathOf(c.picture));
        EXPECT_LT(same, 6.0);
        EXPECT_GT(other, 4 * same);
    }
}

}  // namespace
}  // namespace qf
