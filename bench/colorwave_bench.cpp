// Lussomer on the test photograph enlarged to 12 megapixels with fine grain: at its defaults, then at the named
// settings the main job applies (tests/data/lussomer_settings.txt), on 8-bit RGB, then at its defaults on
// 16-bit RGB. Ours runs as `qfhost apply` runs it, the plug-in module driven by the test host; each case prints
// the three lines of bench_support.h (the plug-in's own time, the whole run through the host, the whole run on
// a new host after the freed memory went back to the system). The peer maps the same pixels through the
// tables of the parameters the plug-in's run kept: at 8 bits OpenCV's LUT with the three tables as one
// three-channel table, at 16 bits a plain loop through one 65536-entry table per channel. With glue normal
// both sides make the same picture, which is checked; a glued case is ours with its glue beside the peer's
// mapping alone. Integer tables on both sides, one thread each (QF_THREADS=1, OpenCV told so); then ours on all
// cores beside the peer cut into bands run by cv::parallel_for_. The pictures exist before timing (the peer
// needs no other memory), except on fresh memory, where the peer makes its output; after a warm-up round the
// contenders run in turn, and the minimum and median of several rounds are printed with their ratios.
//
// colorwave_bench [--rounds N] [PHOTO]
#include <opencv2/core.hpp>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "filters/colorwave/colorwave_parameters.h"
#include "filters/colorwave/colorwave_rows.h"
#include "ground/records.h"

namespace {

namespace bench = qf::bench;
namespace host = qf::host;

struct NamedCase {
    std::string name;
    host::Descriptor keys;
};

// Lines of NAME KEY=VALUE ...; '#' starts a comment line. Keys are typed by the plug-in's terminology.
bool ReadNamedSettings(const std::string& path, const host::Aete& aete, std::vector<NamedCase>* out) {
    std::ifstream file(path);
    if (!file) return false;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        NamedCase c;
        words >> c.name;
        for (std::string pair; words >> pair;) {
            host::DescriptorItem item;
            std::string error;
            if (!host::ParseKeyValue(pair, &aete, &item, &error)) {
                std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
                return false;
            }
            c.keys.push_back(item);
        }
        out->push_back(c);
    }
    return true;
}

// The tables of the parameters the plug-in's last run kept.
struct Tables {
    uint8_t sine[qf::kWaveChannels][qf::kSineEntries];
    std::unique_ptr<uint16_t[][qf::kDeepEntries]> deep{new uint16_t[qf::kWaveChannels][qf::kDeepEntries]};
    bool glued = false;

    explicit Tables(const bench::HostRuns& runs) {
        qf::FilterParameters p{};
        const std::vector<uint8_t> block = runs.ParameterBlock();
        std::memcpy(&p, block.data(), std::min(block.size(), sizeof p));
        qf::ColorWavePlan plan;
        qf::PlanColorWaveRender(p.words, sine, deep.get(), &plan);
        glued = p.words[qf::kWordGlueMode] != qf::kGlueModeNormal;
    }
};

// OpenCV's LUT on the 8-bit picture.
struct Peer8 {
    cv::Mat rgb, lut, out;

    Peer8(const cv::Mat& picture, const Tables& t) : rgb(picture), lut(1, 256, CV_8UC3) {
        for (int32_t i = 0; i < 256; ++i)
            for (int32_t c = 0; c < 3; ++c) lut.at<cv::Vec3b>(0, i)[c] = t.sine[c][i];
        out.create(rgb.size(), CV_8UC3);
    }
    void Rows(int32_t first, int32_t end) {
        cv::Mat band = out.rowRange(first, end);
        cv::LUT(rgb.rowRange(first, end), lut, band);
    }
    void Run() { cv::LUT(rgb, lut, out); }
    void RunFresh() {
        cv::Mat fresh;
        cv::LUT(rgb, lut, fresh);
    }
    bool Same(const host::Document& ours) const {
        return std::memcmp(ours.pixels.data(), out.data, ours.pixels.size()) == 0;
    }
};

// One 65536-entry table per channel over the 16-bit picture, as the plug-in's tables give every sample value.
struct Peer16 {
    const std::vector<uint16_t>& in;
    std::vector<uint16_t> table[3], out;

    Peer16(const std::vector<uint16_t>& samples, const Tables& t) : in(samples), out(samples.size()) {
        for (int32_t c = 0; c < 3; ++c) {
            table[c].resize(65536);
            for (int32_t v = 0; v < 65536; ++v) table[c][size_t(v)] = t.deep[c][v < qf::kDeepTop ? v : qf::kDeepTop];
        }
    }
    void Map(size_t first, size_t end, uint16_t* to) const {
        const uint16_t* r = table[0].data();
        const uint16_t* g = table[1].data();
        const uint16_t* b = table[2].data();
        for (size_t i = first; i < end; i += 3) {
            to[i] = r[in[i]];
            to[i + 1] = g[in[i + 1]];
            to[i + 2] = b[in[i + 2]];
        }
    }
    void Rows(int32_t first, int32_t end) {
        const size_t row = size_t(bench::kPhotoWidth) * 3;
        Map(size_t(first) * row, size_t(end) * row, out.data());
    }
    void Run() { Map(0, in.size(), out.data()); }
    // Kept until the next one is made, so the work is not dropped as unused.
    void RunFresh() {
        std::unique_ptr<uint16_t[]> fresh(new uint16_t[in.size()]);
        Map(0, in.size(), fresh.get());
        kept.swap(fresh);
    }
    std::unique_ptr<uint16_t[]> kept;
    bool Same(const host::Document& ours) const {
        return std::memcmp(ours.pixels.data(), out.data(), ours.pixels.size()) == 0;
    }
};

// One case: the three lines beside the peer, then whether the pictures agree.
template <typename Peer>
void RunCase(int32_t rounds, const std::string& name, bench::HostRuns& runs, Peer& peer, bool glued) {
    const bench::CaseTimings t = bench::TimeCase(rounds, runs, [&] { peer.Run(); }, [&] { peer.RunFresh(); });
    bench::PrintCase(name, t, runs.Failed());
    if (glued) std::printf("  (ours glues; the peer only maps)\n");
    else if (!peer.Same(runs.Picture())) std::printf("  (the two pictures differ)\n");
}

}  // namespace

int main(int argc, char** argv) {
    const char* freedMemory = bench::ChooseFreedMemory();
    int32_t rounds = 7;
    std::string photo = std::string(QF_TEST_DATA_DIR) + "/coffee.png";
    cv::Mat rgb;
    if (!bench::RoundsAndPhotograph(argc, argv, &rounds, &photo, &rgb)) return 1;
    const std::string plugin = std::string(QF_PLUGIN_DIR) + "/Lussomer" + host::PluginSuffix();
    const host::Document eight = bench::PhotographDocument(rgb);
    host::Aete aete;
    const std::vector<uint8_t> aeteBytes = host::ReadAeteResource(plugin);
    std::vector<NamedCase> cases = {{"defaults", {}}};
    if (!host::ParseAete(aeteBytes.data(), aeteBytes.size(), &aete) ||
        !ReadNamedSettings(std::string(QF_TEST_DATA_DIR) + "/lussomer_settings.txt", aete, &cases))
        return 1;

    std::printf("Lussomer on %s enlarged to %d x %d with grain; one thread each, integer tables both sides; %d rounds\n"
                "after a warm-up; ms per run\n",
                photo.c_str(), eight.width, eight.height, rounds);
    std::printf("freed memory: %s\n", freedMemory);
    bench::PrintHeader("ours", "peer");
    for (const NamedCase& c : cases) {
        bench::HostRuns runs(plugin, eight, c.keys);
        if (!runs.Open()) return 1;
        runs.Run();  // the parameters its run keeps give the peer's tables
        const Tables tables(runs);
        Peer8 peer(rgb, tables);
        RunCase(rounds, c.name + ", 8-bit RGB / OpenCV LUT", runs, peer, tables.glued);
        if (&c == &cases.front()) {
            const bench::AllCoresTimings all =
                bench::TimeAllCores(rounds, runs, eight.height, [&](int32_t first, int32_t end) { peer.Rows(first, end); });
            bench::PrintAllCores(c.name + ", 8-bit RGB / OpenCV LUT", all, runs.Failed());
        }
    }

    // 16 bits: the photograph spread over 0..32768, with a little of the next pixel for the low bits.
    host::Document sixteen = host::MakeDocument(eight.width, eight.height, 3, 16);
    std::vector<uint16_t> samples(size_t(eight.width) * eight.height * 3);
    for (int32_t y = 0; y < eight.height; ++y)
        for (int32_t x = 0; x < eight.width; ++x)
            for (int32_t c = 0; c < 3; ++c) {
                const int32_t v = rgb.at<cv::Vec3b>(y, x)[c] * 128 + rgb.at<cv::Vec3b>(y, (x + 1) % eight.width)[c] / 2;
                samples[(size_t(y) * eight.width + x) * 3 + c] = uint16_t(v < 32768 ? v : 32768);
            }
    std::memcpy(sixteen.pixels.data(), samples.data(), sixteen.pixels.size());
    bench::HostRuns runs(plugin, sixteen, {});
    if (!runs.Open()) return 1;
    runs.Run();
    const Tables tables(runs);
    Peer16 peer(samples, tables);
    RunCase(rounds, "defaults, 16-bit RGB / 65536-entry tables", runs, peer, tables.glued);
    return 0;
}
