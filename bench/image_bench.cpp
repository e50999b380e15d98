// The image store's 2:1 pyramid build and filtered resampling beside OpenCV doing the same work on the same
// photograph: pyrDown down to the same last level, and resize with Lanczos weights to the same sizes.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench_support.h"
#include "image/accessors.h"
#include "image/copies.h"
#include "image/image_buffer.h"
#include "image/kernel_table.h"
#include "image/pyramid.h"
#include "shell/rects.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kWidth = qf::bench::kPhotoWidth, kHeight = qf::bench::kPhotoHeight;
constexpr int kRuns = 5;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

template <typename Work>
double Best(Work work) {
    double best = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        work();
        best = std::min(best, Seconds(start, Clock::now()));
    }
    return best;
}

// Level 0 of a buffer of the kind from an OpenCV picture of the same layout (memory order per channel).
void FillLevel0(qf::ImageBuffer* b, const cv::Mat& m) {
    const size_t rowBytes = size_t(b->rowLength[0]) * size_t(b->bytesPerPixel);
    for (int32_t y = 0; y < b->levelHeight[0]; ++y)
        std::memcpy(static_cast<uint8_t*>(b->levelPixels[0]) + rowBytes * size_t(y), m.ptr(y), rowBytes);
}

void Report(const char* what, double ours, double theirs) {
    std::printf("%-44s %10.2f %10.2f %9.2f\n", what, ours * 1000, theirs * 1000, ours / theirs);
}

void PyramidRow(const char* what, int32_t kind, const cv::Mat& picture, qf::FilterKernelTable* kernels) {
    qf::ImageBuffer b{};
    qf::InitImageBuffer(&b, nullptr, kernels);
    if (!qf::CreateImage(&b, kWidth, kHeight, kind, 0)) {
        std::printf("%-44s (not enough memory)\n", what);
        return;
    }
    FillLevel0(&b, picture);
    const double ours = Best([&] { qf::RebuildPyramid(&b); });
    const int32_t levels = b.lastLevel;
    const double theirs = Best([&] {
        cv::Mat level = picture, next;
        for (int32_t l = 0; l < levels; ++l) {
            cv::pyrDown(level, next, cv::Size((level.cols + 1) / 2, (level.rows + 1) / 2), cv::BORDER_REPLICATE);
            level = next;
        }
    });
    Report(what, ours, theirs);
    qf::FreeImageBuffer(&b);
}

void ResampleRow(const char* what, int32_t width, int32_t height, qf::ImageBuffer* source, const cv::Mat& picture) {
    qf::ImageBuffer target{};
    qf::InitImageBufferLike(&target, source);
    if (!qf::CreateImage(&target, width, height, qf::kPixelRGBA8, 0)) return;
    qf::Rect16 from, to;
    qf::LevelRect(source, 0, &from);
    qf::LevelRect(&target, 0, &to);
    const double ours = Best([&] { qf::ResampleImageBuffer(source, &target, &from, &to, 0.5f); });
    const double theirs = Best([&] {
        cv::Mat out;
        cv::resize(picture, out, cv::Size(width, height), 0, 0, cv::INTER_LANCZOS4);
    });
    Report(what, ours, theirs);
    qf::FreeImageBuffer(&target);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : std::string(QF_TEST_DATA_DIR) + "/sample.png";
    cv::Mat rgba8;
    if (!qf::bench::LoadPhotograph(path, &rgba8)) return 1;
    cv::Mat rgba16, rgbaFloat;
    rgba8.convertTo(rgba16, CV_16UC4, 32768.0 / 255.0);
    rgba8.convertTo(rgbaFloat, CV_32FC4, 1.0 / 255.0);
    static qf::FilterKernelTable kernels;
    qf::InitFilterKernelTable(&kernels);
    cv::setNumThreads(1);  // the plug-ins run on the host's one calling thread

    std::printf("%s enlarged to %d x %d RGBA, best of %d runs, OpenCV on one thread\n\n", path.c_str(), kWidth,
                kHeight, kRuns);
    std::printf("%-44s %10s %10s %9s\n", "work", "ours ms", "OpenCV ms", "ratio");
    PyramidRow("pyramid, RGBA 8-bit (pyrDown per level)", qf::kPixelRGBA8, rgba8, &kernels);
    PyramidRow("pyramid, RGBA 16-bit (pyrDown per level)", qf::kPixelRGBA16, rgba16, &kernels);
    PyramidRow("pyramid, RGBA float (pyrDown per level)", qf::kPixelRGBAFloat, rgbaFloat, &kernels);

    qf::ImageBuffer source{};
    qf::InitImageBuffer(&source, nullptr, &kernels);
    if (!qf::CreateImage(&source, kWidth, kHeight, qf::kPixelRGBA8, 0)) return 1;
    FillLevel0(&source, rgba8);
    qf::RebuildPyramid(&source);
    ResampleRow("resample to 1333 x 1000 (resize, Lanczos)", 1333, 1000, &source, rgba8);
    ResampleRow("resample to 500 x 375 (resize, Lanczos)", 500, 375, &source, rgba8);
    ResampleRow("thumbnail 128 x 128 (resize, Lanczos)", 128, 128, &source, rgba8);
    qf::FreeImageBuffer(&source);
    std::printf("\nratio = ours / OpenCV (below 1: ours is faster). Our resample samples a prebuilt pyramid with a\n"
                "5 x 5 filter and rebuilds the target's pyramid; OpenCV resizes with an 8 x 8 Lanczos window.\n");
    return 0;
}
