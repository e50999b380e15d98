// The image store's 2:1 pyramid build and filtered resampling beside OpenCV doing the same work on the same
// photograph: pyrDown down to the same last level, and resize with Lanczos weights to the same sizes. One
// thread each; every level and target of both sides exists before timing; ours and OpenCV alternate round
// by round after a warm-up round, and each is reported by its best and median time.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_timing.h"

#include "host/cli_support.h"
#include "host/host.h"
#include "image/accessors.h"
#include "image/copies.h"
#include "image/image_buffer.h"
#include "image/kernel_table.h"
#include "image/pyramid.h"
#include "shell/rects.h"

namespace {

using qf::bench::Alternate;
using qf::bench::TimeOnce;
using qf::bench::Timings;

constexpr int32_t kWidth = 4000, kHeight = 3000;
int32_t gRounds = 5;

// The photograph enlarged bilinearly to 4000 x 3000, as RGBA with full alpha.
bool LoadPhotograph(const std::string& path, cv::Mat* rgba) {
    qf::host::Document photo;
    std::string error;
    if (!qf::host::ReadImageFile(path, &photo, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    cv::Mat small(photo.height, photo.width, CV_8UC4);
    for (int32_t y = 0; y < photo.height; ++y)
        for (int32_t x = 0; x < photo.width; ++x) {
            for (int32_t c = 0; c < 3; ++c)
                small.at<cv::Vec4b>(y, x)[c] = uint8_t(qf::host::GetSample(photo, x, y, photo.colorPlanes == 3 ? c : 0));
            small.at<cv::Vec4b>(y, x)[3] = 255;
        }
    cv::resize(small, *rgba, cv::Size(kWidth, kHeight), 0, 0, cv::INTER_LINEAR);
    return true;
}

// Level 0 of a buffer of the kind from an OpenCV picture of the same layout (memory order per channel).
void FillLevel0(qf::ImageBuffer* b, const cv::Mat& m) {
    const size_t rowBytes = size_t(b->rowLength[0]) * size_t(b->bytesPerPixel);
    for (int32_t y = 0; y < b->levelHeight[0]; ++y)
        std::memcpy(static_cast<uint8_t*>(b->levelPixels[0]) + rowBytes * size_t(y), m.ptr(y), rowBytes);
}

void Report(const char* what, const Timings& ours, const Timings& theirs) {
    std::printf("%-44s %8.2f / %8.2f %8.2f / %8.2f %7.2f\n", what, ours.Min() * 1000, ours.Median() * 1000,
                theirs.Min() * 1000, theirs.Median() * 1000, ours.Median() / theirs.Median());
}

void Race(const char* what, const std::function<void()>& ours, const std::function<void()>& theirs) {
    Timings a, b;
    Alternate(gRounds, {{&a, [&] { return TimeOnce(ours); }}, {&b, [&] { return TimeOnce(theirs); }}});
    Report(what, a, b);
}

void PyramidRow(const char* what, int32_t kind, const cv::Mat& picture, qf::FilterKernelTable* kernels) {
    qf::ImageBuffer b{};
    qf::InitImageBuffer(&b, nullptr, kernels);
    if (!qf::CreateImage(&b, kWidth, kHeight, kind, 0)) {
        std::printf("%-44s (not enough memory)\n", what);
        return;
    }
    FillLevel0(&b, picture);
    // OpenCV's levels, as many as ours, each of the size pyrDown gives.
    std::vector<cv::Mat> levels(size_t(b.lastLevel) + 1);
    levels[0] = picture;
    for (size_t l = 1; l < levels.size(); ++l)
        levels[l].create((levels[l - 1].rows + 1) / 2, (levels[l - 1].cols + 1) / 2, picture.type());
    Race(what, [&] { qf::RebuildPyramid(&b); },
         [&] {
             for (size_t l = 1; l < levels.size(); ++l)
                 cv::pyrDown(levels[l - 1], levels[l], levels[l].size(), cv::BORDER_REPLICATE);
         });
    qf::FreeImageBuffer(&b);
}

void ResampleRow(const char* what, int32_t width, int32_t height, qf::ImageBuffer* source, const cv::Mat& picture) {
    qf::ImageBuffer target{};
    qf::InitImageBufferLike(&target, source);
    if (!qf::CreateImage(&target, width, height, qf::kPixelRGBA8, 0)) return;
    qf::Rect16 from, to;
    qf::LevelRect(source, 0, &from);
    qf::LevelRect(&target, 0, &to);
    cv::Mat out(height, width, picture.type());
    Race(what, [&] { qf::ResampleImageBuffer(source, &target, &from, &to, 0.5f); },
         [&] { cv::resize(picture, out, out.size(), 0, 0, cv::INTER_LANCZOS4); });
    qf::FreeImageBuffer(&target);
}

}  // namespace

int main(int argc, char** argv) {
    // image_bench [ROUNDS [PHOTO]]
    gRounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string path = argc > 2 && *argv[2] ? argv[2] : std::string(QF_TEST_DATA_DIR) + "/sample.png";
    cv::Mat rgba8;
    if (!LoadPhotograph(path, &rgba8)) return 1;
    cv::Mat rgba16, rgbaFloat;
    rgba8.convertTo(rgba16, CV_16UC4, 32768.0 / 255.0);
    rgba8.convertTo(rgbaFloat, CV_32FC4, 1.0 / 255.0);
    static qf::FilterKernelTable kernels;
    qf::InitFilterKernelTable(&kernels);
    cv::setNumThreads(1);  // the plug-ins run on the host's one calling thread

    std::printf("%s enlarged to %d x %d RGBA, one thread each (OpenCV %s, threads %d)\n", path.c_str(), kWidth,
                kHeight, CV_VERSION, cv::getNumThreads());
    std::printf("warm-up round, then %d rounds alternating ours and OpenCV; ms, min / median\n\n", gRounds);
    std::printf("%-44s %19s %19s %7s\n", "work", "ours ms", "OpenCV ms", "ratio");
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
    std::printf("\nratio = median ours / median OpenCV (below 1: ours is faster). Our resample samples a prebuilt\n"
                "pyramid with a 5 x 5 filter and rebuilds the target's pyramid; OpenCV resizes with an 8 x 8 Lanczos\n"
                "window.\n");
    return 0;
}
