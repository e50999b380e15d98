// What the OpenCV benchmarks share: the test photograph enlarged to 12 megapixels with fine noise, and rows of
// two pieces of work timed in turn (bench_timing.h), as the minimum and the median of several rounds.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "bench/bench_timing.h"
#include "host/cli_support.h"
#include "host/host.h"
#include "shell/parameter_table.h"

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

// ---- Plug-in runs through the test host

// Has the C library keep freed blocks (up to its largest heap block) for the next allocations instead of giving
// them back to the system, as a paint program keeps the memory it hands its plug-ins: a run that follows
// another meets memory that is already there. Called once, before anything is timed.
inline void KeepFreedMemory() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

// Gives what the C library keeps of freed memory back to the system, so that the next allocations meet pages
// the system has yet to provide, as the first run in a new process does.
inline void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// An enumerated row's item of a value (1-based), as a descriptor item.
inline host::DescriptorItem EnumeratedDefault(const ParameterTable& table, const ParameterRow& row, int32_t value) {
    uint32_t code = 0;
    ValueToEnumCode(table.enumerations, value, row.termType, &code);
    return host::EnumeratedItem(row.key, row.termType, code);
}

// Every scripted row of a parameter table at its shipped default, as a recorded descriptor.
inline host::Descriptor DefaultsDescriptor(const ParameterTable& table) {
    host::Descriptor keys;
    for (const ParameterRow& row : table.rows) {
        if (row.script == ScriptKind::Integer) keys.push_back(host::IntegerItem(row.key, row.factory));
        else if (row.script == ScriptKind::Boolean) keys.push_back(host::BooleanItem(row.key, row.factory != 0));
        else if (row.script == ScriptKind::Enumerated) keys.push_back(EnumeratedDefault(table, row, row.factory));
    }
    return keys;
}

// The descriptor with one key's value replaced (an enumerated key takes the code of that value).
inline host::Descriptor WithValue(const ParameterTable& table, host::Descriptor keys, uint32_t key, int32_t value) {
    for (const ParameterRow& row : table.rows) {
        if (row.key != key) continue;
        for (host::DescriptorItem& item : keys) {
            if (item.key != key) continue;
            if (row.script == ScriptKind::Enumerated) item = EnumeratedDefault(table, row, value);
            else item.integer = value;
        }
    }
    return keys;
}

// One run through the test host: the plug-in's own seconds (inside its entry point less the host's
// advance-state work) and the whole run's (from the first selector to the last, the host's work included).
struct HostRunSeconds {
    double own = 0, whole = 0;
};

// A run of the document on a host that has run before; the document copy is made before the clock starts.
inline HostRunSeconds TimeHostRun(host::Host& host, const host::Document& source, const host::Descriptor& keys,
                                  bool* failed) {
    host.document = source;  // same size each time: a copy into the existing pixels
    host.inputDescriptor = keys;
    host.recording = host::Recording{};
    const Clock::time_point start = Clock::now();
    *failed = host::RunFilter(host).result != 0 || *failed;
    const double whole = SecondsSince(start);
    return {host.recording.pluginSeconds - host.recording.advanceSeconds, whole};
}

// Opens a plug-in module in a host whose allowance holds a 12-megapixel render.
inline bool OpenBenchPlugin(host::Host& host, const std::string& path) {
    std::string error;
    if (host::OpenPlugin(host, path, &error)) {
        host.options.maxSpace = 1 << 30;
        return true;
    }
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

// The same run on fresh memory: a new host with a new document, the C library's freed memory given back
// before the clock starts, so nothing of an earlier run is warm.
inline HostRunSeconds TimeFreshHostRun(const std::string& plugin, const host::Document& source,
                                       const host::Descriptor& keys, bool* failed) {
    host::Host host;
    if (!OpenBenchPlugin(host, plugin)) {
        *failed = true;
        return {};
    }
    host.document = source;
    ReturnFreedMemory();
    const HostRunSeconds t = TimeHostRun(host, host.document, keys, failed);
    host::ClosePlugin(host);
    return t;
}

// The three lines of a case, ours beside the peer's: the plug-in's own time against the peer's work on
// buffers made before, the whole run through the host against the same, and the whole run on fresh memory
// against the peer making its buffers in the timed work.
struct CaseTimings {
    Timings own, whole, fresh;
    Timings peer, peerFresh;
};

inline void PrintCaseLine(const char* what, const Timings& ours, const Timings& peer) {
    std::printf("  %-40s %8.1f / %8.1f | %8.1f / %8.1f | %5.2f / %5.2f\n", what, ours.Min() * 1000,
                ours.Median() * 1000, peer.Min() * 1000, peer.Median() * 1000, ours.Min() / peer.Min(),
                ours.Median() / peer.Median());
}

inline void PrintCaseHeader() {
    std::printf("%-42s %19s | %19s | %13s\n", "case, line", "ours min / median", "peer min / median",
                "ratio min/med");
}

inline void PrintCase(const char* what, const CaseTimings& t) {
    std::printf("%s\n", what);
    PrintCaseLine("the plug-in's own time", t.own, t.peer);
    PrintCaseLine("the whole run through the test host", t.whole, t.peer);
    PrintCaseLine("the whole run on fresh memory", t.fresh, t.peerFresh);
}

}  // namespace qf::bench
