// Drellmoor on a 12-megapixel photograph with a camera's grain, beside the peer that does the same work with
// OpenCV (emboss_peer.h): at its shipped defaults first, then the named variants. Ours runs as qfhost apply
// runs it: the plug-in loaded by the test host, the whole render from the first selector to the last. Each
// case prints the three lines of bench_support.h: the plug-in's own time (inside its entry point less the
// host's advance-state work), the whole run through the test host, and the whole run on a new host after the
// freed memory went back to the system, each beside the peer's whole work from its input picture to its
// output picture, its working memory made in the run (the last after the freed memory went back too). Both
// sides light in single precision on the same number of threads; after a warm-up the contenders run in turn,
// and the minimum and median of the rounds are shown. Then each case on every core: ours beside the peer cut
// into as many bands of rows as there are cores, run by cv::parallel_for_, each band melting and deriving its
// rows and the rows its window reaches beyond them. Given --baseline PLUGIN, an earlier build renders each
// case in the same rounds, set beside this build's.
#include <opencv2/core.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/emboss_peer.h"
#include "host/host.h"

namespace {

namespace bench = qf::bench;
using bench::EmbossCase;

struct Table {
    std::string plugin, earlierPlugin;  // no earlier build when empty
    const qf::host::Document* document;
    const cv::Mat* rgb;
    int32_t rounds;
    int32_t only;  // the one case to run, -1 for all
};

// Every case, the defaults first.
std::vector<EmbossCase> Cases() {
    std::vector<EmbossCase> cases = {bench::kEmbossDefaults};
    cases.insert(cases.end(), std::begin(bench::kEmbossVariants), std::end(bench::kEmbossVariants));
    return cases;
}

// Every case, both sides on one thread.
bool RunCases(const Table& table) {
    std::printf("\none thread each\n");
    bench::PrintHeader("ours", "peer");
    const std::vector<EmbossCase> cases = Cases();
    bool failed = false;
    for (size_t n = 0; n < cases.size(); ++n) {
        if (table.only >= 0 && size_t(table.only) != n) continue;
        const qf::host::Descriptor keys = bench::EmbossCaseKeys(cases[n]);
        bench::HostRuns runs(table.plugin, *table.document, keys);
        std::unique_ptr<bench::HostRuns> earlier;
        if (!table.earlierPlugin.empty()) earlier = std::make_unique<bench::HostRuns>(table.earlierPlugin, *table.document, keys);
        if (!runs.Open() || (earlier && !earlier->Open())) return false;
        const bench::CaseTimings t = bench::TimeEmbossCase(table.rounds, runs, *table.rgb, cases[n], earlier.get());
        bench::PrintCase(cases[n].name, t, runs.Failed());
        failed = failed || runs.Failed() || (earlier && earlier->Failed());
    }
    return !failed;
}

// Every case on every core: ours beside the banded peer, each band with buffers of its own.
bool RunCasesOnAllCores(const Table& table) {
    std::printf("\nevery core, ours beside the peer in bands of rows\n");
    bench::PrintHeader("ours", "banded peer");
    const std::vector<EmbossCase> cases = Cases();
    bool failed = false;
    for (size_t n = 0; n < cases.size(); ++n) {
        if (table.only >= 0 && size_t(table.only) != n) continue;
        bench::HostRuns runs(table.plugin, *table.document, bench::EmbossCaseKeys(cases[n]));
        if (!runs.Open()) return false;
        const bench::AllCoresTimings t = bench::TimeEmbossAllCores(table.rounds, runs, *table.rgb, cases[n]);
        bench::PrintAllCores(cases[n].name, t, runs.Failed());
        failed = failed || runs.Failed();
    }
    return !failed;
}

}  // namespace

int main(int argc, char** argv) {
    // [--rounds N] [--case N] [--plugin PLUGIN] [--baseline EARLIER_PLUGIN] [PHOTO]: case N alone (0 the
    // defaults, 1.. the variants in order; for a profiler), another build, an earlier build beside it,
    // another photograph.
    Table table{std::string(QF_PLUGIN_DIR) + "/Drellmoor" + qf::host::PluginSuffix(), "", nullptr, nullptr, 5, -1};
    std::string path = std::string(QF_TEST_DATA_DIR) + "/sample.png";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (bench::TakeRounds(argc, argv, &i, &table.rounds)) continue;
        if (arg == "--case" && i + 1 < argc) table.only = std::atoi(argv[++i]);
        else if (arg == "--plugin" && i + 1 < argc) table.plugin = argv[++i];
        else if (arg == "--baseline" && i + 1 < argc) table.earlierPlugin = argv[++i];
        else path = arg;
    }
    const char* freedMemory = bench::ChooseFreedMemory();
    cv::Mat rgba, rgb;
    if (!bench::LoadPhotograph(path, &rgba)) return 1;
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    const qf::host::Document document = bench::PhotographDocument(rgb);
    table.document = &document;
    table.rgb = &rgb;

    std::printf("Drellmoor on %s enlarged to %d x %d (12 MP) with grain, 8-bit RGB; the light in single precision\n"
                "on both sides (OpenCV %s, its lighting in strips of %d rows); %d rounds in turn after a warm-up; ms per run\n",
                path.c_str(), bench::kPhotoWidth, bench::kPhotoHeight, CV_VERSION, bench::kPeerStripRows, table.rounds);
    std::printf("freed memory: %s\n", freedMemory);
    bench::PrintEmbossDefaults();
    const bool rendered = RunCases(table) && RunCasesOnAllCores(table);
    std::printf(
        "\nratio = ours / peer (below 1: ours is faster). Ours: the input loaded into the tiled store, the heights,\n"
        "the melt over a disc (a median within its bin), the fold, the 3 x 3 light and the glue step. The peer's\n"
        "melt is the 8-bit median of a square; it has no host, so its whole run is its computation, reading its\n"
        "input picture and writing its output picture.\n");
    return rendered ? 0 : 1;
}
