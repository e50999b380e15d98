// The whole `qfhost apply` of each plug-in at its defaults on the photograph enlarged to 12 megapixels (or the
// size asked for) with fine grain, without reading or writing image files, at each thread count asked for
// (QF_THREADS). It builds natively (the .so modules) and for Windows (the .8bf modules, run under wine by
// scripts/wine-bench.sh), without OpenCV. For each count: the whole run on a host that ran before, the
// plug-in's own share of it and the host's (keeping the source, delivering input, writing output back), the
// counts in turn round by round after a warm-up round; then the whole run on fresh memory (a new host and a
// new document after the freed memory went back to the system, as every `qfhost apply` makes them), the counts
// in turn likewise. In ms per megapixel, minimum and median, with the speed beside the first count. The
// pictures of every count are compared with the first count's. A plug-in named with integer keys after it
// (Drellmoor:0006=50) runs with those keys instead of its defaults.
//
// apply_bench [--rounds N] [--threads 1,2,8] [--plugins Sarnwick,Quentrel,Drellmoor:0006=50] [--size 8000x6000]
//             [PHOTO]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_host.h"
#include "plugin_list.h"

namespace {

using qf::bench::Timings;

struct Count {
    int32_t threads;
    Timings whole, own, host, fresh;
    bool differs = false;
};

// "1,2,8" or "Sarnwick,Quentrel": the items of a comma-separated list.
std::vector<std::string> Items(const char* text) {
    std::vector<std::string> items;
    std::string item;
    for (const char* p = text;; ++p) {
        if (*p == ',' || *p == 0) {
            if (!item.empty()) items.push_back(item);
            item.clear();
            if (*p == 0) break;
        } else {
            item += *p;
        }
    }
    return items;
}

// "Drellmoor:0006=50": the plug-in's name, and its keys with their integer values.
std::string PluginName(const std::string& item) { return item.substr(0, item.find(':')); }
qf::host::Descriptor PluginKeys(const std::string& item) {
    qf::host::Descriptor keys;
    for (size_t at = item.find(':'); at != std::string::npos; at = item.find(':', at + 1)) {
        const std::string pair = item.substr(at + 1, item.find(':', at + 1) - at - 1);
        if (pair.size() < 6 || pair[4] != '=') continue;
        uint32_t key = 0;
        for (int32_t i = 0; i < 4; ++i) key = key << 8 | uint8_t(pair[size_t(i)]);
        keys.push_back(qf::host::IntegerItem(key, std::atoi(pair.c_str() + 5)));
    }
    return keys;
}

void DropWarmUp(Timings& t) {
    if (!t.seconds.empty()) t.seconds.erase(t.seconds.begin());
}

}  // namespace

int main(int argc, char** argv) {
    namespace bench = qf::bench;
    const char* freedMemory = bench::ChooseFreedMemory();
    int32_t rounds = 5, width = bench::kPhotoWidth, height = bench::kPhotoHeight;
    std::string photo = std::string(QF_TEST_DATA_DIR) + "/sample.png";
    std::vector<int32_t> threads = {1, bench::MachineThreads()};
    std::vector<std::string> plugins;
    for (const qf::PluginListing& plugin : qf::kPluginList) plugins.emplace_back(plugin.name);
    for (int i = 1; i < argc; ++i) {
        if (bench::TakeRounds(argc, argv, &i, &rounds)) continue;
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            threads.clear();
            for (const std::string& t : Items(argv[++i])) threads.push_back(std::max(1, std::atoi(t.c_str())));
        } else if (std::strcmp(argv[i], "--plugins") == 0 && i + 1 < argc) {
            plugins = Items(argv[++i]);
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 1 || height < 1 || width > 30000 ||
                height > 30000)
                return 2;
        } else {
            photo = argv[i];
        }
    }
    if (threads.empty() || plugins.empty()) return 2;

    std::vector<uint8_t> rgb;
    if (!bench::MakePhotograph(photo, width, height, &rgb)) return 1;
    const qf::host::Document source = bench::PhotographDocument(rgb.data(), width, height);
    rgb = {};
    const double megapixels = double(source.width) * source.height / 1e6;
    auto perMP = [&](double seconds) { return seconds * 1000 / megapixels; };

    std::printf("the whole qfhost apply of the %s modules at the defaults (or the keys named) on %s enlarged to\n"
                "%d x %d (%.1f MP) with grain, 8-bit RGB, without image files; %d rounds after a warm-up, thread counts\n"
                "in turn; %d logical processors; ms per megapixel, min / median\n",
                qf::host::PluginSuffix(), photo.c_str(), source.width, source.height, megapixels, rounds,
                int(bench::MachineThreads()));
    std::printf("freed memory: %s\n", freedMemory);
    for (const std::string& name : plugins) {
        bench::HostRuns runs(std::string(QF_PLUGIN_DIR) + "/" + PluginName(name) + qf::host::PluginSuffix(), source,
                             PluginKeys(name));
        if (!runs.Open()) return 1;
        std::vector<Count> counts;
        for (int32_t t : threads) {
            counts.emplace_back();
            counts.back().threads = t;
        }
        qf::host::Document reference;
        std::vector<bench::Contender> contenders;
        for (Count& c : counts) {
            contenders.push_back({&c.whole, [&, count = &c] {
                                      bench::UseThreads(count->threads);
                                      const bench::HostRuns::Seconds s = runs.Run();
                                      count->own.seconds.push_back(s.own);
                                      count->host.seconds.push_back(s.whole - s.own);
                                      if (reference.pixels.empty()) reference = runs.Picture();
                                      count->differs = count->differs || runs.Picture().pixels != reference.pixels;
                                      return s.whole;
                                  }});
        }
        bench::Alternate(rounds, contenders);
        // Apart from the warm runs: giving the freed memory back makes the next warm run fault its memory in.
        contenders.clear();
        for (Count& c : counts) {
            contenders.push_back({&c.fresh, [&runs, threads = c.threads] {
                                      bench::UseThreads(threads);
                                      return runs.RunFresh();
                                  }});
        }
        bench::Alternate(rounds, contenders);

        std::printf("\n%s%s\n", name.c_str(), runs.Failed() ? ": a run failed" : "");
        std::printf("%-8s %17s %17s %17s %17s %8s %8s\n", "threads", "whole run", "plug-in's own", "host",
                    "fresh memory", "speed", "fresh");
        const Count& first = counts.front();
        for (Count& c : counts) {
            DropWarmUp(c.own);
            DropWarmUp(c.host);
            std::printf("%-8d %8.2f /%7.2f %8.2f /%7.2f %8.2f /%7.2f %8.2f /%7.2f %7.2fx %7.2fx\n", int(c.threads),
                        perMP(c.whole.Min()), perMP(c.whole.Median()), perMP(c.own.Min()), perMP(c.own.Median()),
                        perMP(c.host.Min()), perMP(c.host.Median()), perMP(c.fresh.Min()), perMP(c.fresh.Median()),
                        first.whole.Median() / c.whole.Median(), first.fresh.Median() / c.fresh.Median());
        }
        std::printf("seconds per picture, median, whole run / fresh memory:");
        for (const Count& c : counts)
            std::printf("%s %d thread%s %.2f / %.2f", &c == &first ? "" : ";", int(c.threads), c.threads == 1 ? "" : "s",
                        c.whole.Median(), c.fresh.Median());
        std::printf("\n");
        bool same = true;
        for (const Count& c : counts) {
            if (c.differs) std::printf("the picture at %d threads differs from the first count's\n", int(c.threads));
            same = same && !c.differs;
        }
        if (same) std::printf("pictures identical at every count\n");
    }
    std::printf("\nspeed: the first count's median over this count's, for the whole run and on fresh memory. host: the\n"
                "host's delivery and writing back; fresh memory: a new host and document after the freed memory went\n"
                "back to the system, as a new qfhost process meets it.\n");
    return 0;
}
