// The colour-wave mapping on the test photograph enlarged to 12 megapixels, one thread each side.
//
// Rows: our row mapper over every row of the image, with the three tables of the chosen settings, beside
//   - at 8 bits, OpenCV's LUT with the same three tables as one three-channel table;
//   - at 16 bits (samples 0..32768), a plain loop through one 65536-entry table per channel, the tables
//     holding our own 16-bit values, so both sides write the same picture.
// Glue "normal" is the default and plain table work; a glued mode (multiply) is timed beside the same peer to
// show what the glue step adds.
// Runs: the whole run of the plug-in's selectors through the test host (one host request and advance-state
// a row, the host copying rows in and out), beside a plain copy of the image through the same host, the same
// framework and the same row driver in the same process: only the rows differ (the filter's, or rows that
// copy each source row to the output in one block).
// Every buffer and table of both sides exists before timing; both sides run once to warm up, then in turn;
// the minimum and median of several runs are printed, and their ratios.
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ground/parameters.h"
#include "bench/bench_support.h"
#include "filters/colorwave/colorwave_render.h"
#include "filters/colorwave/colorwave_rows.h"
#include "filters/colorwave/colorwave_tables.h"
#include "run/dispatch.h"
#include "ground/filter_definition.h"
#include "run/row_render.h"
#include "tiled/tiled_store.h"

namespace qf::test {
PluginConfiguration& MutableTestPlugin();
}  // namespace qf::test

using namespace qf;

namespace {

constexpr int32_t kRuns = 9;
constexpr int32_t kWidth = bench::kPhotoWidth, kHeight = bench::kPhotoHeight;

// Five cycles of red, three of green, one of blue, each with its own phase, shift and amplitude.
void ChosenWords(int32_t* words) {
    const int32_t values[12] = {5, 25, -30, 60, 3, -73, 10, 85, 1, 40, 20, 70};
    for (int32_t i = 0; i < 12; ++i) words[kWordWaveRedCycles + i] = values[i];
}

struct Tables {
    uint8_t sine[kWaveChannels][kSineEntries];
    std::unique_ptr<uint16_t[][kDeepEntries]> deep{new uint16_t[kWaveChannels][kDeepEntries]};
    ColorWavePlan plan{};
    int32_t tent[256];

    Tables() {
        int32_t words[kParameterWords] = {};
        ChosenWords(words);
        PlanColorWaveRender(words, sine, deep.get(), &plan);
        FillGlueTentTable(tent);
    }

    // The host render of an RGB image without transparency.
    GluePlan Glue(GlueDepth depth, int32_t mode) const {
        GluePlan g{};
        g.depth = depth;
        g.maximum = depth == kGlueDepth8 ? 255 : 32768;
        g.scale = float(g.maximum);
        g.inverseMaximum = float(1.0 / g.maximum);
        g.glueMode = mode;
        g.target = kTargetHost;
        g.threeChannel = true;
        g.inputStride = g.outputStride = 3;
        g.alphaIndex = 3;
        g.tentTable = tent;
        return g;
    }
};

void EightBit(const cv::Mat& rgba, const Tables& t) {
    cv::Mat rgb;
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    cv::Mat lut(1, 256, CV_8UC3), theirs(kHeight, kWidth, CV_8UC3);
    for (int32_t i = 0; i < 256; ++i)
        for (int32_t c = 0; c < 3; ++c) lut.at<cv::Vec3b>(0, i)[c] = t.sine[c][i];
    std::vector<uint8_t> ours(size_t(kWidth) * kHeight * 3);
    const int64_t rowBytes = int64_t(kWidth) * 3;
    for (int32_t mode : {1, 9}) {
        const GluePlan glue = t.Glue(kGlueDepth8, mode);
        const bench::PairTimings timing = bench::TimeInTurn(
            kRuns,
            [&] {
                for (int32_t y = 0; y < kHeight; ++y)
                    MapColorWaveRow8(t.plan, glue, y, rgb.ptr<uint8_t>(y), ours.data() + y * rowBytes, kWidth);
            },
            [&] { cv::LUT(rgb, lut, theirs); });
        bench::PrintRow(mode == 1 ? "8-bit RGB, glue normal / LUT" : "8-bit RGB, glue multiply / LUT", timing);
        if (mode == 1 && std::memcmp(ours.data(), theirs.data, ours.size()) != 0)
            std::printf("  (the two 8-bit pictures differ)\n");
    }
}

void SixteenBit(const cv::Mat& rgba, const Tables& t) {
    const size_t samples = size_t(kWidth) * kHeight * 3;
    std::vector<uint16_t> in(samples), ours(samples), theirs(samples);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            for (int32_t c = 0; c < 3; ++c) {
                // The 8-bit photograph spread over 0..32768, with a little of the next pixel for the low bits.
                const int32_t v = rgba.at<cv::Vec4b>(y, x)[c] * 128 + rgba.at<cv::Vec4b>(y, (x + 1) % kWidth)[c] / 2;
                in[(size_t(y) * kWidth + x) * 3 + c] = uint16_t(v < 32768 ? v : 32768);
            }
    std::vector<uint16_t> table[3];
    for (int32_t c = 0; c < 3; ++c) {
        table[c].assign(65536, uint16_t(0));
        for (int32_t v = 0; v < 65536; ++v) table[c][size_t(v)] = t.deep[c][size_t(v < kDeepTop ? v : kDeepTop)];
    }
    const int64_t rowSamples = int64_t(kWidth) * 3;
    for (int32_t mode : {1, 9}) {
        const GluePlan glue = t.Glue(kGlueDepth16, mode);
        const bench::PairTimings timing = bench::TimeInTurn(
            kRuns,
            [&] {
                for (int32_t y = 0; y < kHeight; ++y)
                    MapColorWaveRow16(t.plan, glue, y, reinterpret_cast<const uint8_t*>(in.data() + y * rowSamples),
                                      reinterpret_cast<uint8_t*>(ours.data() + y * rowSamples), kWidth);
            },
            [&] {
                const uint16_t* r = table[0].data();
                const uint16_t* g = table[1].data();
                const uint16_t* b = table[2].data();
                for (size_t i = 0; i < samples; i += 3) {
                    theirs[i] = r[in[i]];
                    theirs[i + 1] = g[in[i + 1]];
                    theirs[i + 2] = b[in[i + 2]];
                }
            });
        bench::PrintRow(mode == 1 ? "16-bit RGB, glue normal / 65536-entry tables" : "16-bit RGB, glue multiply / tables",
                        timing);
        if (mode == 1 && ours != theirs) std::printf("  (the two 16-bit pictures differ)\n");
    }
}

// The plain copy: each source row to the output in one block.
void CopyRow(void*, const RowUnit& unit) {
    if (unit.output == nullptr) return;
    const size_t pixel = size_t(unit.glue.inputStride) * size_t(RowSampleBytes(unit.glue.depth));
    std::memcpy(unit.output, unit.input, pixel * size_t(unit.columns));
}
const RowRenderer kCopyRows = {nullptr, nullptr, CopyRow, nullptr, nullptr, nullptr};

// The plug-in's configuration with the given rows; the same in every other respect.
void UseRows(const RowRenderer* rows) {
    PluginConfiguration& plugin = test::MutableTestPlugin();
    plugin.productName = "Lussomer";
    plugin.settingsExtension = ".q3t";
    plugin.filter = {.parameters = &kColorWaveTable, .rows = rows, .runRecord = {int32_t(sizeof(ColorWaveRun))}};
}

void WholeRuns(const cv::Mat& rgba) {
    int32_t words[kParameterWords] = {};
    ChosenWords(words);
    host::Descriptor keys;
    for (int32_t i = 0; i < 12; ++i) {
        char key[5];
        std::snprintf(key, sizeof key, "%04d", int(i));
        keys.push_back(host::IntegerItem(FourCC(*reinterpret_cast<const char(*)[5]>(key)), words[81 + i]));
    }
    for (int32_t depth : {8, 16}) {
        host::Host host;
        host::UseEntryPoint(host, DispatchSelector);
        host.document = host::MakeDocument(kWidth, kHeight, 3, depth);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                for (int32_t c = 0; c < 3; ++c)
                    host::SetSample(host.document, x, y, c, rgba.at<cv::Vec4b>(y, x)[c] * (depth == 8 ? 1 : 128));
        host.inputDescriptor = keys;
        bool failed = false;
        auto run = [&](const RowRenderer* rows) {
            return [&host, &failed, rows] {
                UseRows(rows);
                failed = failed || host::RunFilter(host).result != 0;
            };
        };
        const bench::PairTimings timing = bench::TimeInTurn(kRuns, run(&kColorWaveRows), run(&kCopyRows));
        bench::PrintRow(depth == 8 ? "8-bit RGB run through the host / plain copy" : "16-bit RGB run through the host / copy",
                        timing);
        if (failed) std::printf("  (a run failed)\n");
        host::ClosePlugin(host);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string photo = argc > 1 && argv[1][0] ? argv[1] : std::string(QF_TEST_DATA_DIR) + "/coffee.png";
    cv::setNumThreads(1);  // the plug-ins run on the host's one calling thread
    cv::Mat rgba;
    if (!bench::LoadPhotograph(photo, &rgba)) return 1;
    std::printf("colour-wave mapping, %d x %d, one thread each, %d runs after a warm-up\n", kWidth, kHeight, kRuns);
    const Tables tables;
    bench::PrintHeader("ours", "peer");
    EightBit(rgba, tables);
    SixteenBit(rgba, tables);
    WholeRuns(rgba);
    return 0;
}
