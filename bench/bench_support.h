// What the OpenCV benchmarks share: the test photograph enlarged to 12 megapixels with fine noise, rows of two
// pieces of work timed in turn (bench_timing.h), as the minimum and the median of several rounds, and whole runs
// of a plug-in through the test host beside a peer.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// ---------------------------------------------------------------------------------------------------
// Whole runs of a plug-in module through the test host.

// A benchmark's [--rounds N] [PHOTO]: the rounds, and the photograph (*photo when none is named) enlarged as
// LoadPhotograph makes it, in 8-bit RGB.
inline bool RoundsAndPhotograph(int argc, char** argv, int32_t* rounds, std::string* photo, cv::Mat* rgb) {
    for (int i = 1; i < argc; ++i) {
        if (!TakeRounds(argc, argv, &i, rounds)) *photo = argv[i];
    }
    cv::Mat rgba;
    if (!LoadPhotograph(*photo, &rgba)) return false;
    cv::cvtColor(rgba, *rgb, cv::COLOR_RGBA2RGB);
    return true;
}

// A document of an 8-bit RGB picture.
inline host::Document PhotographDocument(const cv::Mat& rgb) {
    host::Document doc = host::MakeDocument(rgb.cols, rgb.rows, 3, 8);
    for (int32_t y = 0; y < rgb.rows; ++y)
        std::copy(rgb.ptr<uint8_t>(y), rgb.ptr<uint8_t>(y) + size_t(rgb.cols) * 3,
                  doc.pixels.begin() + ptrdiff_t(y) * rgb.cols * 3);
    return doc;
}

// The workers the plug-ins' renders may use: every line names its count, whatever the shell's QF_THREADS.
inline void UseThreads(int32_t count) { setenv("QF_THREADS", std::to_string(count).c_str(), 1); }
inline int32_t MachineThreads() { return std::max(1, int32_t(std::thread::hardware_concurrency())); }

// The host as `qfhost apply` sets it up for a run without the dialog: unattended, the descriptor handed over,
// none of the tests' checking.
inline void SetUpAsCommandLine(host::Host& host, const host::Descriptor& keys) {
    host.options.checking = false;
    host.options.realWindow = true;
    host.options.watchDialogs = true;
    host.options.playInfo = kPlayDialogDontDisplay;
    host.inputDescriptor = keys;
}

inline void ReturnFreedMemory();  // below, with KeepFreedMemory

// A plug-in module rendering the same document with the same descriptor, run after run.
class HostRuns {
public:
    HostRuns(std::string plugin, const host::Document& source, host::Descriptor keys)
        : plugin_(std::move(plugin)), source_(source), keys_(std::move(keys)) {}
    ~HostRuns() { host::ClosePlugin(host_); }

    bool Open() { return OpenAs(host_); }

    // A whole run on the host that ran before, the document copied into its pixels before the clock starts:
    // the run's wall time and the plug-in's own (inside its entry point less the host's advance-state work).
    struct Seconds {
        double whole, own;
    };
    Seconds Run() {
        host_.document = source_;
        SetUpAsCommandLine(host_, keys_);
        const Clock::time_point start = Clock::now();
        failed_ = host::RunFilter(host_).result != 0 || failed_;
        const double whole = SecondsSince(start);
        return {whole, host_.recording.pluginSeconds - host_.recording.advanceSeconds};
    }

    // A whole run on fresh memory, as every `qfhost apply` makes it: a new host opens the plug-in and renders a
    // new copy of the document (made before the clock starts, as reading the file makes it).
    double RunFresh() {
        host::Document document = source_;
        ReturnFreedMemory();
        const Clock::time_point start = Clock::now();
        auto fresh = std::make_unique<host::Host>();
        failed_ = !OpenAs(*fresh) || failed_;
        fresh->document = std::move(document);
        failed_ = host::RunFilter(*fresh).result != 0 || failed_;
        const double seconds = SecondsSince(start);
        fresh.reset();  // as the command ends: not counted
        return seconds;
    }

    bool Failed() const { return failed_; }
    // The picture of the last Run, and the parameter block the plug-in kept (its words first).
    const host::Document& Picture() const { return host_.document; }
    std::vector<uint8_t> ParameterBlock() const { return host::ParameterBlock(host_); }

private:
    bool OpenAs(host::Host& host) {
        std::string error;
        if (!host::OpenPlugin(host, plugin_, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        SetUpAsCommandLine(host, keys_);
        return true;
    }

    std::string plugin_;
    const host::Document& source_;
    host::Descriptor keys_;
    host::Host host_;
    bool failed_ = false;
};

// Runs on the warm host as a contender: the plug-in's own times, the whole runs' into `whole`.
inline Contender WarmRuns(HostRuns& runs, Timings* own, Timings* whole) {
    return {own, [&runs, whole] {
                const HostRuns::Seconds s = runs.Run();
                whole->seconds.push_back(s.whole);
                return s.own;
            }};
}

// One case through the host beside a peer doing the same work: the plug-in's own time, the whole run and the
// whole run on fresh memory, each beside the peer (the last beside the peer making its buffers anew).
struct CaseTimings {
    Timings own, whole, fresh, peer, peerFresh;
};

// On one thread each: a warm-up round, then `rounds` rounds of the four in turn: a run on the warm host, the
// peer, a fresh run, the peer on fresh memory.
inline CaseTimings TimeCase(int32_t rounds, HostRuns& runs, const std::function<void()>& peer,
                            const std::function<void()>& peerFresh) {
    UseThreads(1);
    cv::setNumThreads(1);
    CaseTimings t;
    Alternate(rounds, {WarmRuns(runs, &t.own, &t.whole),
                       {&t.peer, [&] { return TimeOnce(peer); }},
                       {&t.fresh, [&] { return runs.RunFresh(); }},
                       {&t.peerFresh, [&] { return TimeOnce(peerFresh); }}});
    t.whole.seconds.erase(t.whole.seconds.begin());  // the warm-up's
    return t;
}

inline void PrintCase(const std::string& name, const CaseTimings& t, bool failed) {
    std::printf("%s%s\n", name.c_str(), failed ? ": a run failed" : "");
    PrintRow("  plug-in's own / peer", {t.own, t.peer});
    PrintRow("  whole run through the host / peer", {t.whole, t.peer});
    PrintRow("  whole run on fresh memory / peer, fresh", {t.fresh, t.peerFresh});
}

// Ours on every core beside the peer cut into as many bands of rows, run by cv::parallel_for_ on every core.
struct AllCoresTimings {
    int32_t threads;
    Timings own, whole, peer;
};

// band(index, first, end) does the peer's work on rows [first, end) of `rows`; the bands are as many as the
// cores, and a band's index may choose its scratch.
inline AllCoresTimings TimeAllCores(int32_t rounds, HostRuns& runs, int32_t rows,
                                    const std::function<void(int32_t, int32_t, int32_t)>& band) {
    AllCoresTimings t{MachineThreads(), {}, {}, {}};
    UseThreads(t.threads);
    cv::setNumThreads(t.threads);
    const auto banded = [&] {
        cv::parallel_for_(cv::Range(0, t.threads), [&](const cv::Range& r) {
            for (int32_t b = r.start; b < r.end; ++b)
                band(b, int32_t(int64_t(rows) * b / t.threads), int32_t(int64_t(rows) * (b + 1) / t.threads));
        });
    };
    Alternate(rounds, {WarmRuns(runs, &t.own, &t.whole), {&t.peer, [&] { return TimeOnce(banded); }}});
    t.whole.seconds.erase(t.whole.seconds.begin());  // the warm-up's
    UseThreads(1);
    cv::setNumThreads(1);
    return t;
}

inline void PrintAllCores(const std::string& name, const AllCoresTimings& t, bool failed) {
    std::printf("%s, all %d cores%s\n", name.c_str(), int(t.threads), failed ? ": a run failed" : "");
    PrintRow("  plug-in's own / banded peer", {t.own, t.peer});
    PrintRow("  whole run through the host / banded peer", {t.whole, t.peer});
}

// ---------------------------------------------------------------------------------------------------
// Warm and fresh memory for whole runs.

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

}  // namespace qf::bench
