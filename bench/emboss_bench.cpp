// Drellmoor on a 12-megapixel photograph with a camera's grain, beside the peer that does the same work with
// OpenCV (emboss_peer.h): at its shipped defaults first, then the named variants. Ours runs as a host runs
// it: the plug-in loaded by the test host, the whole render from the first selector to the last. Each case
// prints three lines: the plug-in's own time (inside its entry point less the host's advance-state work)
// beside the peer on buffers made before the clock; the whole run through the test host beside the same;
// the whole run on a new host and document with the C library's freed memory given back, beside the peer
// making its buffers in the timed work. The first two run on a host whose freed memory the C library keeps,
// as a paint program keeps what it hands its plug-ins; the third meets pages the system must still provide. Both sides run on one thread (OpenCV is told so) and light in single
// precision; after a warm-up the contenders run in turn, and the minimum and median of the rounds are shown.
// Given --baseline PLUGIN, an earlier build renders each case's whole run in the same rounds, set beside
// this build's.
#include <opencv2/core.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/emboss_peer.h"
#include "host/host.h"

namespace {

using qf::bench::CaseTimings;
using qf::bench::EmbossCase;

struct Table {
    qf::host::Host* host;
    qf::host::Host* earlier;  // null unless an earlier build renders beside this one
    std::string plugin;
    const qf::host::Document* document;
    const cv::Mat* rgb;
    int32_t rounds;
    int32_t only;  // the one case to run, -1 for all
};

// Every case with both sides on the given number of threads, the defaults first.
bool RunCases(const Table& table, int32_t threads) {
    cv::setNumThreads(threads);
    std::printf("\n%d thread%s each\n", threads, threads == 1 ? "" : "s");
    qf::bench::PrintCaseHeader();
    std::vector<EmbossCase> cases = {qf::bench::kEmbossDefaults};
    cases.insert(cases.end(), std::begin(qf::bench::kEmbossVariants), std::end(qf::bench::kEmbossVariants));
    bool failed = false;
    for (size_t n = 0; n < cases.size(); ++n) {
        if (table.only >= 0 && size_t(table.only) != n) continue;
        qf::bench::Timings before;
        const CaseTimings t = qf::bench::TimeEmbossCase(*table.host, table.plugin, *table.document, *table.rgb,
                                                        cases[n], table.rounds, &failed, table.earlier, &before);
        qf::bench::PrintCase(cases[n].name, t);
        if (table.earlier) qf::bench::PrintCaseLine("the earlier build's whole run / this", before, t.whole);
    }
    return !failed;
}

}  // namespace

int main(int argc, char** argv) {
    // [--rounds N] [--case N] [--plugin PLUGIN] [--baseline EARLIER_PLUGIN] [PHOTO]: case N alone (0 the
    // defaults, 1.. the variants in order; for a profiler), another build, an earlier build beside it,
    // another photograph.
    int32_t rounds = 5;
    std::string path = std::string(QF_TEST_DATA_DIR) + "/sample.png";
    std::string plugin = std::string(QF_PLUGIN_DIR) + "/Drellmoor" + qf::host::PluginSuffix();
    std::string earlierPlugin;
    int32_t only = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (qf::bench::TakeRounds(argc, argv, &i, &rounds)) continue;
        if (arg == "--case" && i + 1 < argc) only = std::atoi(argv[++i]);
        else if (arg == "--plugin" && i + 1 < argc) plugin = argv[++i];
        else if (arg == "--baseline" && i + 1 < argc) earlierPlugin = argv[++i];
        else path = arg;
    }
    cv::Mat rgba, rgb;
    if (!qf::bench::LoadPhotograph(path, &rgba)) return 1;
    qf::host::Document document;
    qf::bench::MakeEmbossDocument(rgba, &document, &rgb);
    qf::bench::KeepFreedMemory();

    qf::host::Host host, earlier;
    if (!qf::bench::OpenBenchPlugin(host, plugin)) return 1;
    const bool compare = !earlierPlugin.empty();
    if (compare && !qf::bench::OpenBenchPlugin(earlier, earlierPlugin)) return 1;

    std::printf("Drellmoor on %s enlarged to %d x %d (12 MP) with grain, 8-bit RGB; the light in single precision\n"
                "on both sides (OpenCV %s); %d rounds in turn after a warm-up\n",
                path.c_str(), qf::bench::kPhotoWidth, qf::bench::kPhotoHeight, CV_VERSION, rounds);
    qf::bench::PrintEmbossDefaults();
    const Table table{&host, compare ? &earlier : nullptr, plugin, &document, &rgb, rounds, only};
    const bool rendered = RunCases(table, 1);
    qf::host::ClosePlugin(host);
    if (compare) qf::host::ClosePlugin(earlier);
    std::printf(
        "\nms; ratio = ours / peer (below 1: ours is faster); the earlier build's line sets it beside this build's\n"
        "whole run. Ours: the input loaded into the tiled store, the heights, the melt over a disc (a median\n"
        "within its bin), the fold, the 3 x 3 light and the glue step. The peer's melt is the 8-bit median of a\n"
        "square; it has no host, so its whole run is its own work.\n");
    return rendered ? 0 : 1;
}
