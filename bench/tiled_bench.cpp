// The tiled image store on a 12-megapixel photograph: first Drellmoor, the plug-in that uses the most of it,
// through the test host at its shipped defaults beside its OpenCV peer (emboss_peer.h, three lines as
// emboss_bench prints them, then on all cores beside the peer in bands of rows); then the store's pyramid
// beside OpenCV's pyrDown, its disc medians beside OpenCV's medianBlur with the nearest square window (also
// on all cores: a row a job as the melt runs them, beside medianBlur in bands of rows), and its pixel access,
// samples and pyramid beside the flat store's. Both sides of a row run in one process, in turn, one thread
// each unless the row says all cores.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/emboss_peer.h"
#include "bench_support.h"
#include "ground/rects.h"
#include "host/host.h"
#include "image/accessors.h"
#include "image/copies.h"
#include "image/image_buffer.h"
#include "image/kernel_table.h"
#include "image/pixel_address.h"
#include "image/pyramid.h"
#include "platform/jobs.h"
#include "tiled/median.h"
#include "tiled/tiled_store.h"

namespace {

using qf::bench::PrintRow;
using qf::bench::TimeInTurn;

int32_t gRounds = 5;
constexpr int32_t kWidth = qf::bench::kPhotoWidth, kHeight = qf::bench::kPhotoHeight;

// A buffer of either form, freed at the end of its scope.
struct Image {
    qf::ImageBuffer b{};
    Image(bool tiled, int32_t width, int32_t height, int32_t kind, qf::FilterKernelTable* kernels) {
        if (tiled)
            qf::InitTiledImageBuffer(&b, nullptr, kernels);
        else
            qf::InitImageBuffer(&b, nullptr, kernels);
        if (!qf::CreateImage(&b, width, height, kind, 0)) {
            std::fprintf(stderr, "not enough memory for a %d x %d image\n", width, height);
            std::exit(1);
        }
    }
    ~Image() { qf::FreeImageBuffer(&b); }
    qf::ImageBuffer* operator->() { return &b; }
};

// Level 0 from an OpenCV picture of the same pixel layout (memory order of each pixel).
void FillLevel0(qf::ImageBuffer* b, const cv::Mat& m) {
    for (int32_t y = 0; y < b->levelHeight[0]; ++y) {
        for (int32_t x = 0; x < b->rowLength[0];) {
            int32_t run;
            uint8_t* to = qf::RunBytes(b, 0, x, y, &run);
            std::memcpy(to, m.ptr(y) + size_t(x) * size_t(b->bytesPerPixel), size_t(run) * size_t(b->bytesPerPixel));
            x += run;
        }
    }
}

void PyramidAgainstPyrDown(const char* what, int32_t kind, const cv::Mat& picture) {
    Image tiled(true, kWidth, kHeight, kind, nullptr);
    FillLevel0(&tiled.b, picture);
    std::vector<cv::Mat> levels = qf::bench::PyrDownLevels(picture, tiled->lastLevel);
    const auto timing = TimeInTurn(
        gRounds, [&] { qf::RebuildPyramid(&tiled.b); }, [&] { qf::bench::PyrDownInto(levels); });
    PrintRow(what, timing);
}

// Every row of the photograph's grey into a 16-bit plane, from a one-channel tiled image as Drellmoor's melt
// reads its heights (bytes, or 16-bit values on the 16-bit scale), beside medianBlur of the same grey with the
// square window of side 2 r + 1.
void MedianAgainstMedianBlur(const char* what, int32_t radius, int32_t kind, const cv::Mat& grey) {
    Image source(true, kWidth, kHeight, kind, nullptr);
    Image plane(true, kWidth, kHeight, qf::kPixelChannel16, nullptr);
    FillLevel0(&source.b, grey);
    cv::Mat out(grey.size(), grey.type());
    const auto timing = TimeInTurn(
        gRounds,
        [&] {
            for (int32_t y = 0; y < kHeight; ++y) qf::MedianFilterRow(&source.b, &plane.b, 0, y, radius, 0, kWidth);
        },
        [&] { cv::medianBlur(grey, out, 2 * radius + 1); });
    PrintRow(what, timing);
}

// The same on every core: each row of ours a job of the platform's workers, as the melt runs its strips;
// medianBlur in as many bands of rows as there are cores, each band over its rows and the r rows beyond them
// into a buffer of its own, its rows then copied out.
void MedianOnAllCores(const char* what, int32_t radius, int32_t kind, const cv::Mat& grey) {
    Image source(true, kWidth, kHeight, kind, nullptr);
    Image plane(true, kWidth, kHeight, qf::kPixelChannel16, nullptr);
    FillLevel0(&source.b, grey);
    const int32_t threads = qf::bench::MachineThreads();
    cv::Mat out(grey.size(), grey.type());
    std::vector<cv::Mat> bands(static_cast<size_t>(threads));
    struct Rows {
        const qf::ImageBuffer* source;
        qf::ImageBuffer* plane;
        int32_t radius;
    } rows{&source.b, &plane.b, radius};
    cv::setNumThreads(threads);
    const auto timing = TimeInTurn(
        gRounds,
        [&] {
            qf::platform::RunJobs(kHeight, threads, [](void* context, int32_t y, int32_t) {
                const auto* r = static_cast<const Rows*>(context);
                qf::MedianFilterRow(r->source, r->plane, 0, y, r->radius, 0, kWidth);
            }, &rows);
        },
        [&] {
            cv::parallel_for_(cv::Range(0, threads), [&](const cv::Range& range) {
                for (int32_t b = range.start; b < range.end; ++b) {
                    const int32_t first = int32_t(int64_t(kHeight) * b / threads);
                    const int32_t end = int32_t(int64_t(kHeight) * (b + 1) / threads);
                    const int32_t top = std::max(first - radius, 0), bottom = std::min(end + radius, kHeight);
                    cv::medianBlur(grey.rowRange(top, bottom), bands[size_t(b)], 2 * radius + 1);
                    bands[size_t(b)].rowRange(first - top, end - top).copyTo(out.rowRange(first, end));
                }
            });
        });
    cv::setNumThreads(1);
    PrintRow(what, timing);
}

// Reads every pixel of level 0 and writes it back changed, through the single-pixel accessors.
void TouchEveryPixel(qf::ImageBuffer* b) {
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            int32_t c[4];
            qf::GetPixel(x, y, b, 0, &c[0], &c[1], &c[2], &c[3]);
            qf::SetPixel(x, y, b, 0, c[3], c[2], c[1], c[0]);
        }
    }
}

void TouchRGBA8(qf::ImageBuffer* b) {
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            int32_t c[4];
            qf::GetPixelRGBA8(x, y, b, 0, &c[0], &c[1], &c[2], &c[3]);
            qf::SetPixelRGBA8(x, y, b, 0, 255 - c[0], c[1], c[2], c[3]);
        }
    }
}

template <typename Work>
void TiledAgainstFlat(const char* what, int32_t kind, const cv::Mat& picture, qf::FilterKernelTable* kernels,
                      Work work) {
    Image tiled(true, kWidth, kHeight, kind, kernels);
    Image flat(false, kWidth, kHeight, kind, kernels);
    FillLevel0(&tiled.b, picture);
    FillLevel0(&flat.b, picture);
    qf::RebuildPyramid(&tiled.b);
    qf::RebuildPyramid(&flat.b);
    const auto timing = TimeInTurn(gRounds, [&] { work(&tiled.b); }, [&] { work(&flat.b); });
    PrintRow(what, timing);
}

void ResampleThird(qf::ImageBuffer* source) {
    static Image target(false, 1333, 1000, qf::kPixelRGBA8, source->kernelTable);
    qf::Rect16 from, to;
    qf::LevelRect(source, 0, &from);
    qf::LevelRect(&target.b, 0, &to);
    qf::ResampleImageBuffer(source, &target.b, &from, &to, 0.5f);
}

}  // namespace

int main(int argc, char** argv) {
    // tiled_bench [--rounds N] [PHOTO]
    std::string path = std::string(QF_TEST_DATA_DIR) + "/sample.png";
    for (int i = 1; i < argc; ++i)
        if (!qf::bench::TakeRounds(argc, argv, &i, &gRounds)) path = argv[i];
    const char* freedMemory = qf::bench::ChooseFreedMemory();
    cv::Mat rgba8;
    if (!qf::bench::LoadPhotograph(path, &rgba8)) return 1;
    cv::setNumThreads(1);  // the plug-ins run on the host's one calling thread
    cv::Mat rgba16, rgbaFloat, grey8, grey16;
    rgba8.convertTo(rgba16, CV_16UC4, 32768.0 / 255.0);
    rgba8.convertTo(rgbaFloat, CV_32FC4, 1.0 / 255.0);
    cv::cvtColor(rgba8, grey8, cv::COLOR_RGBA2GRAY);
    grey8.convertTo(grey16, CV_16UC1, 128.0);
    static qf::FilterKernelTable kernels;
    qf::InitFilterKernelTable(&kernels);

    std::printf("%s enlarged to %d x %d with grain; %d rounds of each side in turn after a warm-up; one thread\n"
                "each (OpenCV %s, threads %d)\n",
                path.c_str(), kWidth, kHeight, gRounds, CV_VERSION, cv::getNumThreads());
    std::printf("freed memory: %s\n\n", freedMemory);

    // The plug-in first, as a user meets the store.
    {
        cv::Mat rgb;
        cv::cvtColor(rgba8, rgb, cv::COLOR_RGBA2RGB);
        const qf::host::Document document = qf::bench::PhotographDocument(rgb);
        qf::bench::HostRuns runs(std::string(QF_PLUGIN_DIR) + "/Drellmoor" + qf::host::PluginSuffix(), document,
                                 qf::bench::EmbossCaseKeys(qf::bench::kEmbossDefaults));
        if (!runs.Open()) return 1;
        qf::bench::PrintEmbossDefaults();
        qf::bench::PrintHeader("ours", "peer");
        const qf::bench::CaseTimings t =
            qf::bench::TimeEmbossCase(gRounds, runs, rgb, qf::bench::kEmbossDefaults);
        qf::bench::PrintCase(qf::bench::kEmbossDefaults.name, t, runs.Failed());
        const qf::bench::AllCoresTimings all =
            qf::bench::TimeEmbossAllCores(gRounds, runs, rgb, qf::bench::kEmbossDefaults);
        qf::bench::PrintAllCores(qf::bench::kEmbossDefaults.name, all, runs.Failed());
        if (runs.Failed()) return 1;
        std::printf("\n");
    }
    std::printf("The tiled store beside OpenCV (the same element type on both sides)\n");
    qf::bench::PrintHeader("tiled", "OpenCV");
    PyramidAgainstPyrDown("pyramid, RGBA 8-bit (pyrDown per level)", qf::kPixelRGBA8, rgba8);
    PyramidAgainstPyrDown("pyramid, RGBA 16-bit (pyrDown per level)", qf::kPixelRGBA16, rgba16);
    PyramidAgainstPyrDown("pyramid, RGBA float (pyrDown per level)", qf::kPixelRGBAFloat, rgbaFloat);
    MedianAgainstMedianBlur("median r 1, 8-bit (medianBlur 3 x 3)", 1, qf::kPixelGrey8, grey8);
    MedianAgainstMedianBlur("median r 5, 8-bit (medianBlur 11 x 11)", 5, qf::kPixelGrey8, grey8);
    MedianAgainstMedianBlur("median r 20, 8-bit (medianBlur 41 x 41)", 20, qf::kPixelGrey8, grey8);
    MedianAgainstMedianBlur("median r 1, 16-bit (medianBlur 3 x 3)", 1, qf::kPixelChannel16, grey16);
    std::printf("on all %d cores, ours a row a job, medianBlur in bands of rows\n", int(qf::bench::MachineThreads()));
    MedianOnAllCores("median r 1, 8-bit (medianBlur 3 x 3)", 1, qf::kPixelGrey8, grey8);
    MedianOnAllCores("median r 20, 8-bit (medianBlur 41 x 41)", 20, qf::kPixelGrey8, grey8);
    MedianOnAllCores("median r 50, 8-bit (medianBlur 101 x 101)", 50, qf::kPixelGrey8, grey8);

    std::printf("\nThe tiled store beside the flat store (the same work on the same pixels)\n");
    qf::bench::PrintHeader("tiled", "flat");
    TiledAgainstFlat("pixel access, RGBA 8-bit (Get/SetPixelRGBA8)", qf::kPixelRGBA8, rgba8, &kernels, TouchRGBA8);
    TiledAgainstFlat("pixel access, RGBA 16-bit (Get/SetPixel)", qf::kPixelRGBA16, rgba16, &kernels, TouchEveryPixel);
    TiledAgainstFlat("pyramid, RGBA 8-bit", qf::kPixelRGBA8, rgba8, &kernels, qf::RebuildPyramid);
    TiledAgainstFlat("filtered resample to 1333 x 1000, RGBA 8-bit", qf::kPixelRGBA8, rgba8, &kernels, ResampleThird);
    std::printf(
        "\nratio = ours / theirs (below 1: ours is faster). The medians read one-channel images as Drellmoor's\n"
        "melt does and write 16-bit values interpolated within their bin over a disc window; medianBlur writes the\n"
        "8- or 16-bit median of a square.\n");
    return 0;
}
