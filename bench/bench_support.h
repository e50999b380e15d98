// What the OpenCV benchmarks share: the test photograph (bench_host.h) as an OpenCV picture, rows of two pieces
// of work timed in turn (bench_timing.h), as the minimum and the median of several rounds, and whole runs of a
// plug-in through the test host beside a peer.
//
// A case prints three lines, each a ratio of like work. The plug-in's own time (inside its entry point less
// the host's advance-state work) reads the rows delivered to it and writes its output rows; the peer reads its
// input picture and writes its output picture, so the peer's computation is set beside it. The whole run
// through the host adds the host's delivery and writing back; the peer has no host, so its whole run is the
// same work, input and output included. Both sides make the working memory they need inside the timed work
// and meet the same treatment of freed memory (ChooseFreedMemory); the pictures they read and write exist before
// the clock starts (the host's document, the peer's input and output), except on fresh memory, where a new
// host copies the document as its source and the peer makes its output picture.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_host.h"

namespace qf::bench {

// The rows of a strip of a peer that works in strips, as ours works in bands and strips: its working memory
// stays a small part of a whole image's, and the rows its filters read beyond a strip (1 for the light, 9 for
// the edge blur) add little work.
constexpr int32_t kPeerStripRows = 128;

// The photograph enlarged to 4000 x 3000 with fine grain (MakePhotograph), as RGBA with full alpha.
inline bool LoadPhotograph(const std::string& path, cv::Mat* rgba) {
    std::vector<uint8_t> rgb;
    if (!MakePhotograph(path, kPhotoWidth, kPhotoHeight, &rgb)) return false;
    cv::cvtColor(cv::Mat(kPhotoHeight, kPhotoWidth, CV_8UC3, rgb.data()), *rgba, cv::COLOR_RGB2RGBA);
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
    std::printf("%-50s %9s %9s %9s %9s %7s %7s\n", "work", ours, "", theirs, "", "ratio", "");
    std::printf("%-50s %9s %9s %9s %9s %7s %7s\n", "", "min ms", "median", "min ms", "median", "min", "median");
}

inline void PrintRow(const char* what, const PairTimings& t) {
    std::printf("%-50s %9.2f %9.2f %9.2f %9.2f %7.2f %7.2f\n", what, t.ours.Min() * 1000, t.ours.Median() * 1000,
                t.theirs.Min() * 1000, t.theirs.Median() * 1000, t.ours.Min() / t.theirs.Min(),
                t.ours.Median() / t.theirs.Median());
}

// ---------------------------------------------------------------------------------------------------
// Whole runs of a plug-in module through the test host beside a peer.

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
    return PhotographDocument(rgb.ptr<uint8_t>(0), rgb.cols, rgb.rows);
}

// The work timed, and the pages it met for the first time (minor faults), run by run.
struct Measured {
    Timings time;
    std::vector<double> pages;

    double MedianMegabytes() const {
        Timings t{pages};
        return t.Median() * 4096 / 1e6;
    }
};

// Work that returns its seconds, counting the pages it meets into `pages`.
inline std::function<double()> CountingPages(std::vector<double>* pages, std::function<double()> work) {
    return [pages, work = std::move(work)] {
        const int64_t before = PagesMet();
        const double seconds = work();
        pages->push_back(double(PagesMet() - before));
        return seconds;
    };
}

// Runs on the warm host as a contender: the plug-in's own times, the whole runs' into `whole`.
inline Contender WarmRuns(HostRuns& runs, Timings* own, Measured* whole) {
    return {own, CountingPages(&whole->pages, [&runs, whole] {
                const HostRuns::Seconds s = runs.Run();
                whole->time.seconds.push_back(s.whole);
                return s.own;
            })};
}

// One case through the host beside a peer doing the same work: the plug-in's own time, the whole run on the
// host that ran before and the whole run on a new host after the freed memory went back to the system; the
// peer as it comes and after the freed memory went back.
struct CaseTimings {
    Timings own;
    Measured whole, fresh, peer, peerFresh;
    Timings earlierOwn;  // an earlier build's, when one runs beside this one
    Measured earlierWhole;
};

// On one thread each, after a warm-up round: `rounds` rounds of a run on the warm host, the peer and an
// earlier build's run on its warm host when one is given, in turn; then `rounds` rounds of a fresh run and the
// fresh peer after the freed memory went back, in turn. The fresh runs come apart from the warm ones: giving
// the freed memory back makes whichever warm run comes next fault its memory in again. The peer makes its
// working memory itself; the fresh peer makes its output picture too, as a new host makes its copy of the
// source.
inline CaseTimings TimeCase(int32_t rounds, HostRuns& runs, const std::function<void()>& peer,
                            const std::function<void()>& peerFresh, HostRuns* earlier = nullptr) {
    UseThreads(1);
    cv::setNumThreads(1);
    CaseTimings t;
    std::vector<Contender> warm = {WarmRuns(runs, &t.own, &t.whole),
                                   {&t.peer.time, CountingPages(&t.peer.pages, [&] { return TimeOnce(peer); })}};
    if (earlier != nullptr) warm.push_back(WarmRuns(*earlier, &t.earlierOwn, &t.earlierWhole));
    Alternate(rounds, warm);
    Alternate(rounds, {{&t.fresh.time, CountingPages(&t.fresh.pages, [&] { return runs.RunFresh(); })},
                       {&t.peerFresh.time, CountingPages(&t.peerFresh.pages, [&] {
                            ReturnFreedMemory();
                            return TimeOnce(peerFresh);
                        })}});
    // The warm-up's.
    for (Measured* m : {&t.whole, &t.fresh, &t.peer, &t.peerFresh, &t.earlierWhole})
        if (!m->pages.empty()) m->pages.erase(m->pages.begin());
    for (Timings* w : {&t.whole.time, &t.earlierWhole.time})
        if (!w->seconds.empty()) w->seconds.erase(w->seconds.begin());
    return t;
}

inline void PrintCase(const std::string& name, const CaseTimings& t, bool failed) {
    std::printf("%s%s\n", name.c_str(), failed ? ": a run failed" : "");
    PrintRow("  plug-in's own / peer", {t.own, t.peer.time});
    PrintRow("  whole run through the host / peer", {t.whole.time, t.peer.time});
    PrintRow("  whole run, new host, memory returned / peer, too", {t.fresh.time, t.peerFresh.time});
    std::printf("  (memory met fresh per run, median MB: ours %.0f, on a new host %.0f; peer %.0f, %.0f)\n",
                t.whole.MedianMegabytes(), t.fresh.MedianMegabytes(), t.peer.MedianMegabytes(),
                t.peerFresh.MedianMegabytes());
    if (t.earlierOwn.seconds.empty()) return;
    PrintRow("  the earlier build's own / this build's", {t.earlierOwn, t.own});
    PrintRow("  the earlier build's whole run / this build's", {t.earlierWhole.time, t.whole.time});
}

// Ours on every core beside the peer cut into as many bands of rows, run by cv::parallel_for_ on every core.
struct AllCoresTimings {
    int32_t threads;
    Timings own;
    Measured whole, peer;
};

// band(first, end) does the peer's work on rows [first, end) of `rows`, making the working memory of its band;
// the bands are as many as the cores.
inline AllCoresTimings TimeAllCores(int32_t rounds, HostRuns& runs, int32_t rows,
                                    const std::function<void(int32_t, int32_t)>& band) {
    AllCoresTimings t{MachineThreads(), {}, {}, {}};
    UseThreads(t.threads);
    cv::setNumThreads(t.threads);
    const auto banded = [&] {
        cv::parallel_for_(cv::Range(0, t.threads), [&](const cv::Range& r) {
            for (int32_t b = r.start; b < r.end; ++b)
                band(int32_t(int64_t(rows) * b / t.threads), int32_t(int64_t(rows) * (b + 1) / t.threads));
        });
    };
    Alternate(rounds, {WarmRuns(runs, &t.own, &t.whole),
                       {&t.peer.time, CountingPages(&t.peer.pages, [&] { return TimeOnce(banded); })}});
    for (Measured* m : {&t.whole, &t.peer}) m->pages.erase(m->pages.begin());  // the warm-up's
    t.whole.time.seconds.erase(t.whole.time.seconds.begin());
    UseThreads(1);
    cv::setNumThreads(1);
    return t;
}

inline void PrintAllCores(const std::string& name, const AllCoresTimings& t, bool failed) {
    std::printf("%s, all %d cores%s\n", name.c_str(), int(t.threads), failed ? ": a run failed" : "");
    PrintRow("  plug-in's own / banded peer", {t.own, t.peer.time});
    PrintRow("  whole run through the host / banded peer", {t.whole.time, t.peer.time});
    std::printf("  (memory met fresh per run, median MB: ours %.0f; peer %.0f)\n", t.whole.MedianMegabytes(),
                t.peer.MedianMegabytes());
}

}  // namespace qf::bench
