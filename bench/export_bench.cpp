// The PSD export end to end: Sarnwick's export command on the 12-megapixel photograph (the render of the effect
// over the whole image through the host's callbacks, then the document written to a file), with ImageMagick's
// PSD writer (MagickCore, uncompressed) writing an image of the same size and depth to a file in the same
// folder beside it for scale. The two do unlike work (ours renders, then writes a layer and a composite), so
// no ratio is given; formats_bench sets the two writers side by side. Both in this process, in turn, after a
// warm-up of each; every buffer is made before timing; one thread each; 8-bit samples.
#include <magick/MagickCore.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "dialog/export_commands.h"
#include "tests/exports/plugin_run.h"

namespace {

constexpr int kRuns = 5;

}  // namespace

int main(int argc, char** argv) {
    cv::Mat rgba;
    if (!qf::bench::LoadPhotograph(std::string(QF_TEST_DATA_DIR) + "/astronaut.png", &rgba)) return 1;
    char folder[] = "/tmp/qf export bench XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    const std::string ours = std::string(folder) + "/ours.psd", theirs = std::string(folder) + "/magick.psd";

    qf::test::PluginRun sarnwick;
    qf::host::Document& doc = sarnwick.host.document;
    doc = qf::host::MakeDocument(qf::bench::kPhotoWidth, qf::bench::kPhotoHeight, 3, 8);
    for (int32_t y = 0; y < doc.height; ++y)
        for (int32_t x = 0; x < doc.width; ++x)
            for (int32_t c = 0; c < 3; ++c) qf::host::SetSample(doc, x, y, c, rgba.at<cv::Vec4b>(y, x)[c]);

    MagickCoreGenesis(argc > 0 ? argv[0] : "export_bench", MagickFalse);
    SetMagickResourceLimit(ThreadResource, 1);  // one thread, as ours
    ExceptionInfo* exception = AcquireExceptionInfo();
    Image* magick = ConstituteImage(size_t(rgba.cols), size_t(rgba.rows), "RGBA", CharPixel, rgba.data, exception);
    ImageInfo* info = AcquireImageInfo();
    if (magick == nullptr) {
        std::printf("ImageMagick could not take the pixels\n");
        return 1;
    }
    magick->depth = 8;
    magick->compression = NoCompression;
    info->compression = NoCompression;
    std::snprintf(magick->filename, sizeof magick->filename, "%s", theirs.c_str());

    bool ok = true;
    qf::bench::PairTimings timing;
    // The export runs where the dialog would, on the run's own records; the dialog then cancels.
    sarnwick.Run(
        [&](qf::FilterGlobals* g) {
            timing = qf::bench::TimeInTurn(
                kRuns, [&] { ok = ok && qf::ExportToPath(g, nullptr, ours.c_str(), qf::kExportPsd) == qf::kResultOk; },
                [&] { ok = ok && WriteImage(info, magick) == MagickTrue; });
        },
        true);
    std::error_code e1, e2;
    std::printf("Sarnwick's default effect, 4000 x 3000, 8 bits per channel; one thread each\n");
    std::printf("ours: render and write, %llu bytes (layer and composite); ImageMagick: write only, %llu bytes%s\n",
                (unsigned long long)std::filesystem::file_size(ours, e1),
                (unsigned long long)std::filesystem::file_size(theirs, e2), ok ? "" : " (a run FAILED)");
    std::printf("%-44s min %8.1f ms, median %8.1f ms\n", "ours: render and PSD export, end to end", timing.ours.Min() * 1000,
                timing.ours.Median() * 1000);
    std::printf("%-44s min %8.1f ms, median %8.1f ms\n", "ImageMagick: PSD write of the same size", timing.theirs.Min() * 1000,
                timing.theirs.Median() * 1000);

    DestroyImageInfo(info);
    DestroyImage(magick);
    DestroyExceptionInfo(exception);
    MagickCoreTerminus();
    const std::string cleanup = std::string("rm -rf '") + folder + "'";
    (void)!std::system(cleanup.c_str());
    return ok ? 0 : 1;
}
