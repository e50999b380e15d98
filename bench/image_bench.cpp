// The image store's 2:1 pyramid build and filtered resampling beside OpenCV doing the same work on the same
// photograph: pyrDown down to the same last level, and resize with Lanczos weights to the same sizes. One
// thread each; every level and target of both sides exists before timing; ours and OpenCV alternate round
// by round after a warm-up round, and each is reported by its minimum and median time.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "ground/rects.h"
#include "image/accessors.h"
#include "image/copies.h"
#include "image/image_buffer.h"
#include "image/kernel_table.h"
#include "image/pyramid.h"

namespace {

constexpr int32_t kWidth = qf::bench::kPhotoWidth, kHeight = qf::bench::kPhotoHeight;
int32_t gRounds = 5;

// Level 0 of a buffer of the kind from an OpenCV picture of the same layout (memory order per channel).
void FillLevel0(qf::ImageBuffer* b, const cv::Mat& m) {
    const size_t rowBytes = size_t(b->rowLength[0]) * size_t(b->bytesPerPixel);
    for (int32_t y = 0; y < b->levelHeight[0]; ++y)
        std::memcpy(static_cast<uint8_t*>(b->levelPixels[0]) + rowBytes * size_t(y), m.ptr(y), rowBytes);
}

void PyramidRow(const char* what, int32_t kind, const cv::Mat& picture, qf::FilterKernelTable* kernels) {
    qf::ImageBuffer b{};
    qf::InitImageBuffer(&b, nullptr, kernels);
    if (!qf::CreateImage(&b, kWidth, kHeight, kind, 0)) {
        std::printf("%-44s (not enough memory)\n", what);
        return;
    }
    FillLevel0(&b, picture);
    std::vector<cv::Mat> levels = qf::bench::PyrDownLevels(picture, b.lastLevel);
    qf::bench::PrintRow(what, qf::bench::TimeInTurn(
                                  gRounds, [&] { qf::RebuildPyramid(&b); }, [&] { qf::bench::PyrDownInto(levels); }));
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
    qf::bench::PrintRow(what, qf::bench::TimeInTurn(
                                  gRounds, [&] { qf::ResampleImageBuffer(source, &target, &from, &to, 0.5f); },
                                  [&] { cv::resize(picture, out, out.size(), 0, 0, cv::INTER_LANCZOS4); }));
    qf::FreeImageBuffer(&target);
}

}  // namespace

int main(int argc, char** argv) {
    // image_bench [--rounds N] [PHOTO]
    std::string path = std::string(QF_TEST_DATA_DIR) + "/sample.png";
    for (int i = 1; i < argc; ++i)
        if (!qf::bench::TakeRounds(argc, argv, &i, &gRounds)) path = argv[i];
    cv::Mat rgba8;
    if (!qf::bench::LoadPhotograph(path, &rgba8)) return 1;
    cv::Mat rgba16, rgbaFloat;
    rgba8.convertTo(rgba16, CV_16UC4, 32768.0 / 255.0);
    rgba8.convertTo(rgbaFloat, CV_32FC4, 1.0 / 255.0);
    static qf::FilterKernelTable kernels;
    qf::InitFilterKernelTable(&kernels);
    cv::setNumThreads(1);  // the plug-ins run on the host's one calling thread

    std::printf("%s enlarged to %d x %d RGBA, one thread each (OpenCV %s, threads %d)\n", path.c_str(), kWidth,
                kHeight, CV_VERSION, cv::getNumThreads());
    std::printf("warm-up round, then %d rounds alternating ours and OpenCV\n\n", gRounds);
    qf::bench::PrintHeader("ours", "OpenCV");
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
