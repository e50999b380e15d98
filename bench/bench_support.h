// What the OpenCV benchmarks share: the test photograph enlarged to 12 megapixels with fine noise, and rows of
// two pieces of work timed in turn (bench_timing.h), as the minimum and the median of several rounds.
#pragma once

#include <malloc.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "host/cli_support.h"
#include "host/host.h"

namespace qf::bench {

constexpr int32_t kPhotoWidth = 4000, kPhotoHeight = 3000;

// Grain of a camera sensor over an enlarged picture: each colour sample moves by -8..8 (the same sequence on
// every run), so an enlargement has the fine detail of a real 12-megapixel photograph, not smooth ramps that
// flatter edge detection, medians and branchy kernels.
inline void AddFineNoise(cv::Mat* rgba) {
    uint32_t state = 0x9e3779b9u;
    for (int32_t y = 0; y < rgba->rows; ++y) {
        cv::Vec4b* row = rgba->ptr<cv::Vec4b>(y);
        for (int32_t x = 0; x < rgba->cols; ++x)
            for (int32_t c = 0; c < 3; ++c) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                const int32_t v = int32_t(row[x][c]) + int32_t(state % 17) - 8;
                row[x][c] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
            }
    }
}

// The photograph enlarged bilinearly to 4000 x 3000 with fine noise, as RGBA with full alpha; made at run
// time, never stored.
inline bool LoadPhotograph(const std::string& path, cv::Mat* rgba) {
    host::Document photo;
    std::string error;
    if (!host::ReadImageFile(path, &photo, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    cv::Mat small(photo.height, photo.width, CV_8UC4);
    for (int32_t y = 0; y < photo.height; ++y)
        for (int32_t x = 0; x < photo.width; ++x) {
            for (int32_t c = 0; c < 3; ++c)
                small.at<cv::Vec4b>(y, x)[c] = uint8_t(host::GetSample(photo, x, y, photo.colorPlanes == 3 ? c : 0));
            small.at<cv::Vec4b>(y, x)[3] = 255;
        }
    cv::resize(small, *rgba, cv::Size(kPhotoWidth, kPhotoHeight), 0, 0, cv::INTER_LINEAR);
    AddFineNoise(rgba);
    return true;
}

// OpenCV's 2:1 pyramid of a picture, `count` levels below it, each of the size pyrDown gives; made before
// timing, so PyrDownInto writes into memory that exists.
inline std::vector<cv::Mat> PyrDownLevels(const cv::Mat& picture, int32_t count) {
    std::vector<cv::Mat> levels(size_t(count) + 1);
    levels[0] = picture;
    for (size_t l = 1; l < levels.size(); ++l)
        levels[l].create((levels[l - 1].rows + 1) / 2, (levels[l - 1].cols + 1) / 2, picture.type());
    return levels;
}

inline void PyrDownInto(std::vector<cv::Mat>& levels) {
    for (size_t l = 1; l < levels.size(); ++l)
        cv::pyrDown(levels[l - 1], levels[l], levels[l].size(), cv::BORDER_REPLICATE);
}

inline void PrintHeader(const char* ours, const char* theirs) {
    std::printf("%-46s %9s %9s %9s %9s %7s %7s\n", "work", ours, "", theirs, "", "ratio", "");
    std::printf("%-46s %9s %9s %9s %9s %7s %7s\n", "", "min ms", "median", "min ms", "median", "min", "median");
}

inline void PrintRow(const char* what, const PairTimings& t) {
    std::printf("%-46s %9.2f %9.2f %9.2f %9.2f %7.2f %7.2f\n", what, t.ours.Min() * 1000, t.ours.Median() * 1000,
                t.theirs.Min() * 1000, t.theirs.Median() * 1000, t.ours.Min() / t.theirs.Min(),
                t.ours.Median() / t.theirs.Median());
}

// Gives the memory the process has freed back to the system, so the next allocations are fresh pages that
// are mapped as they are first touched, as in a process that has just started.
inline void ReleaseFreedMemory() { malloc_trim(0); }

}  // namespace qf::bench
