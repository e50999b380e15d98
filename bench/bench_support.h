// What the benchmarks share: the test photograph enlarged to 12 megapixels, and timings of two pieces of
// work taken in turn, after a warm-up of each, as the minimum and the median of several runs.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "host/cli_support.h"
#include "host/host.h"

namespace qf::bench {

constexpr int32_t kPhotoWidth = 4000, kPhotoHeight = 3000;

// The photograph enlarged bilinearly to 4000 x 3000, as RGBA with full alpha; made at run time, never
// stored.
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
    return true;
}

struct Timing {
    double min, median;  // seconds
};

struct PairTiming {
    Timing ours, theirs;
};

inline Timing Summarise(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return Timing{runs.front(), runs[runs.size() / 2]};
}

// Both pieces of work once to warm up, then runs of each in turn, so that neither gets a quieter machine.
template <typename Ours, typename Theirs>
PairTiming TimeInTurn(int runs, Ours ours, Theirs theirs) {
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](auto work) {
        const Clock::time_point start = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    ours();
    theirs();
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        a.push_back(seconds(ours));
        b.push_back(seconds(theirs));
    }
    return PairTiming{Summarise(a), Summarise(b)};
}

inline void PrintHeader(const char* ours, const char* theirs) {
    std::printf("%-46s %9s %9s %9s %9s %7s %7s\n", "work", ours, "", theirs, "", "ratio", "");
    std::printf("%-46s %9s %9s %9s %9s %7s %7s\n", "", "min ms", "median", "min ms", "median", "min", "median");
}

inline void PrintRow(const char* what, const PairTiming& t) {
    std::printf("%-46s %9.2f %9.2f %9.2f %9.2f %7.2f %7.2f\n", what, t.ours.min * 1000, t.ours.median * 1000,
                t.theirs.min * 1000, t.theirs.median * 1000, t.ours.min / t.theirs.min,
                t.ours.median / t.theirs.median);
}

}  // namespace qf::bench
