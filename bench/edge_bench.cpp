// The edge filter beside OpenCV on a 12-megapixel photograph, one thread each.
//
// Every case renders the whole image through the test host as `qfhost apply` drives it: first the shipped
// defaults, then each of the 13 styles with the other defaults. The peer is OpenCV's nearest standard work on
// the same pixels in float32: luminance, Gaussian blur at sigma 2, both Sobel derivatives and their magnitude,
// written as an 8-bit RGB picture of the image's size. It works in strips of rows, each with the rows its
// filters read above and below, through working buffers it makes for the run, as ours works in bands of
// tiles; its input and output pictures exist before timing, as the host's document does (on fresh memory it
// makes its output, as a new host copies its source). Each case gives the three lines of bench_support.h: the
// plug-in's own time, the whole run through the host and the whole run on a new host after the freed memory
// went back to the system, each beside the peer's whole work (reading its input, writing its picture). Ours
// computes its derivatives in double precision and writes 8-bit RGB; the peer computes in float32. The
// contenders alternate round by round after a warm-up round; the report gives the minimum and the median of
// the rounds and their ratios. Given --baseline PLUGIN, an earlier build of the plug-in renders each case in
// the same rounds, so a change is measured before and after in one run. Then the defaults and a few styles on
// all cores: ours with every worker beside the same peer cut into as many bands of rows, run by
// cv::parallel_for_. The derivative pass alone follows, both sides on buffers made before timing.
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "filters/edge/gaussian.h"
#include "image/image_buffer.h"
#include "platform/processor.h"

namespace {

using qf::bench::Alternate;
using qf::bench::TimeOnce;
using qf::bench::Timings;

constexpr int32_t kWidth = qf::bench::kPhotoWidth, kHeight = qf::bench::kPhotoHeight;
constexpr double kSigma = 2.0;  // the default smoothing of 20 at sampling factor 1
constexpr int32_t kTileOutput = 256, kTileApron = 41, kTileSide = kTileOutput + 2 * kTileApron;

// OpenCV's pipeline at one precision, every destination created with it.
struct OpenCvEdges {
    int32_t depth;  // CV_32F or CV_64F
    cv::Mat rgb, rgbFloat, grey, smooth, dx, dy;
    cv::Mat weights;  // luminance weights for cv::transform (cvtColor has no float64 path)

    OpenCvEdges(const qf::host::Document& doc, int32_t d) : depth(d) {
        rgb = cv::Mat(doc.height, doc.width, CV_8UC3, const_cast<uint8_t*>(doc.pixels.data()));
        rgbFloat.create(doc.height, doc.width, CV_MAKETYPE(depth, 3));
        for (cv::Mat* m : {&grey, &smooth, &dx, &dy}) m->create(doc.height, doc.width, depth);
        weights = (cv::Mat_<double>(1, 3) << 0.299, 0.587, 0.114);
        weights.convertTo(weights, depth);
    }

    void Luminance() {
        rgb.convertTo(rgbFloat, depth);
        if (depth == CV_32F) cv::cvtColor(rgbFloat, grey, cv::COLOR_RGB2GRAY);
        else cv::transform(rgbFloat, grey, weights);
    }
    void BlurAndSobel() {
        cv::GaussianBlur(grey, smooth, cv::Size(0, 0), kSigma, kSigma, cv::BORDER_REPLICATE);
        cv::Sobel(smooth, dx, depth, 1, 0, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
        cv::Sobel(smooth, dy, depth, 0, 1, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
    }
};

// The float32 pipeline on a strip of rows, with the rows its filters read above and below, into the strip's
// rows of an 8-bit RGB picture of the whole image; its buffers are made by the first strip and kept for the next.
struct StripEdges {
    StripEdges(const cv::Mat* source, cv::Mat* picture) : rgb(source), picture8(picture) {}
    const cv::Mat* rgb;
    cv::Mat* picture8;
    cv::Mat rgbFloat, grey, smooth, dx, dy, magnitude, magnitude8;

    void Rows(int32_t first, int32_t end) {
        constexpr int32_t kHalo = 9;  // the blur at sigma 2 reads 8 rows either way, the Sobel one more
        const int32_t top = std::max(0, first - kHalo), bottom = std::min(rgb->rows, end + kHalo);
        rgb->rowRange(top, bottom).convertTo(rgbFloat, CV_32F);
        cv::cvtColor(rgbFloat, grey, cv::COLOR_RGB2GRAY);
        cv::GaussianBlur(grey, smooth, cv::Size(0, 0), kSigma, kSigma, cv::BORDER_REPLICATE);
        cv::Sobel(smooth, dx, CV_32F, 1, 0, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
        cv::Sobel(smooth, dy, CV_32F, 0, 1, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
        cv::magnitude(dx, dy, magnitude);
        magnitude.rowRange(first - top, end - top).convertTo(magnitude8, CV_8U);
        cv::Mat out = picture8->rowRange(first, end);
        cv::cvtColor(magnitude8, out, cv::COLOR_GRAY2RGB);
    }
};

// The peer's whole work on rows [first, end): strips through working buffers made for the run.
void PeerEdges(const cv::Mat& rgb, cv::Mat& picture, int32_t first, int32_t end) {
    StripEdges strip(&rgb, &picture);
    for (int32_t y = first; y < end; y += qf::bench::kPeerStripRows) strip.Rows(y, std::min(end, y + qf::bench::kPeerStripRows));
}

// Our derivative pass over every tile of the image, as the tiled render cuts it: tile images of 338 x 338
// with a 41-pixel apron of repeated edges, made before timing; the planes are reused from tile to tile.
struct OurDerivativePass {
    std::vector<qf::ImageBuffer> tiles;
    std::vector<double> vertical, horizontal, dx, dy;
    qf::GaussianTables tables{};
    qf::DerivativePlanes planes{};

    bool Prepare(const qf::host::Document& doc) {
        const int32_t across = (doc.width + kTileOutput - 1) / kTileOutput;
        const int32_t down = (doc.height + kTileOutput - 1) / kTileOutput;
        tiles.resize(size_t(across) * down);
        for (int32_t ty = 0; ty < down; ++ty) {
            for (int32_t tx = 0; tx < across; ++tx) {
                qf::ImageBuffer& t = tiles[size_t(ty) * across + tx];
                qf::InitImageBuffer(&t, nullptr, nullptr);
                if (!qf::CreatePlainImage(&t, kTileSide, kTileSide, qf::kPixelRGBA8, 0)) return false;
                uint8_t* p = static_cast<uint8_t*>(t.levelPixels[0]);
                for (int32_t y = 0; y < kTileSide; ++y) {
                    const int32_t sy = std::clamp(ty * kTileOutput - kTileApron + y, 0, doc.height - 1);
                    for (int32_t x = 0; x < kTileSide; ++x, p += 4) {
                        const int32_t sx = std::clamp(tx * kTileOutput - kTileApron + x, 0, doc.width - 1);
                        const uint8_t* s = &doc.pixels[(size_t(sy) * doc.width + sx) * 3];
                        p[0] = s[0];
                        p[1] = s[1];
                        p[2] = s[2];
                        p[3] = 255;
                    }
                }
            }
        }
        const size_t n1 = size_t(kTileSide - 40), n2 = size_t(kTileSide - 80);
        vertical.assign(n1 * n1, 0.0);
        horizontal.assign(n1 * n1, 0.0);
        dx.assign(n2 * n2, 0.0);
        dy.assign(n2 * n2, 0.0);
        planes = qf::DerivativePlanes{vertical.data(), horizontal.data(), dx.data(), dy.data()};
        qf::BuildGaussianTables(kSigma, &tables);
        return true;
    }
    void Run() {
        for (const qf::ImageBuffer& t : tiles) qf::ComputeDerivatives(qf::kLuminanceChannel, tables, planes, &t);
    }
    // What a processor without AVX2 runs.
    void RunBaseline() {
        for (const qf::ImageBuffer& t : tiles) qf::ComputeDerivativesSse2(qf::kLuminanceChannel, tables, planes, &t);
    }
    ~OurDerivativePass() {
        for (qf::ImageBuffer& t : tiles) qf::FreeImageBuffer(&t);
    }
};

// A case: no descriptor (the shipped defaults), or one that names the style.
struct Case {
    std::string name;
    std::optional<qf::host::Descriptor> descriptor;
};

qf::host::Descriptor StyleDescriptor(int32_t style) {
    const uint32_t code = qf::FourCC("ED00") + uint32_t(style / 10) * 256 + uint32_t(style % 10);
    return qf::host::Descriptor{qf::host::EnumeratedItem(qf::FourCC("EDky"), qf::FourCC("EDty"), code)};
}

// "1,5,13": the styles 1..13 named, in that order.
std::vector<int32_t> StyleList(const char* text) {
    std::vector<int32_t> styles;
    for (const char* p = text; *p;) {
        char* end;
        const int32_t style = int32_t(std::strtol(p, &end, 10));
        if (end == p) break;
        if (style >= 1 && style <= 13) styles.push_back(style);
        p = *end == ',' ? end + 1 : end;
    }
    return styles;
}

}  // namespace

int main(int argc, char** argv) {
    namespace bench = qf::bench;
    const char* freedMemory = bench::ChooseFreedMemory();
    // edge_bench [--rounds N] [--plugin PLUGIN] [--baseline EARLIER_PLUGIN] [--styles 1,5,...] [--no-defaults]
    //            [PHOTO]
    int32_t rounds = 5;
    std::string photoPath = std::string(QF_TEST_DATA_DIR) + "/sample.png";
    std::string plugin = std::string(QF_PLUGIN_DIR) + "/Sarnwick" + qf::host::PluginSuffix();
    std::string earlierPlugin;
    std::vector<int32_t> styles = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    bool defaults = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (bench::TakeRounds(argc, argv, &i, &rounds)) continue;
        if (arg == "--plugin" && i + 1 < argc) plugin = argv[++i];
        else if (arg == "--baseline" && i + 1 < argc) earlierPlugin = argv[++i];
        else if (arg == "--styles" && i + 1 < argc) styles = StyleList(argv[++i]);
        else if (arg == "--no-defaults") defaults = false;
        else photoPath = arg;
    }
    bench::UseThreads(1);
    cv::setNumThreads(1);

    cv::Mat rgba, rgb;
    if (!bench::LoadPhotograph(photoPath, &rgba)) return 1;
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    const qf::host::Document source = bench::PhotographDocument(rgb);
    cv::Mat picture(kHeight, kWidth, CV_8UC3);  // the peer's output, as the host's document is ours
    const double megapixels = double(kWidth) * kHeight / 1e6;

    std::printf("Sarnwick on %s enlarged to %d x %d (%.1f MP) with fine grain, 8-bit RGB\n", photoPath.c_str(),
                kWidth, kHeight, megapixels);
    std::printf("freed memory: %s\n", freedMemory);
    std::printf("ours computes its derivatives in double precision and writes 8-bit RGB; OpenCV %s computes in float32\n"
                "in strips of %d rows (CPU %s)\n",
                CV_VERSION, qf::bench::kPeerStripRows, cv::getCPUFeaturesLine().c_str());
    std::printf("warm-up round, then %d rounds alternating ours and OpenCV; ms per run, min and median; ratios ours /\n"
                "OpenCV of the minima and of the medians\n\none thread each\n", rounds);
    bench::PrintHeader("ours", "OpenCV float32");

    std::vector<Case> cases;
    if (defaults) cases.push_back({"defaults (thin/soft)", std::nullopt});
    const char* names[] = {"blurry", "thin/hard", "thin/soft", "chrome", "scribble", "halo", "tangled",
                           "splotchy", "racetrack", "zero", "antitangled", "checker", "thorny"};
    for (const int32_t style : styles) cases.push_back({names[style - 1], StyleDescriptor(style)});

    bool failed = false;
    for (const Case& c : cases) {
        const qf::host::Descriptor keys = c.descriptor.value_or(qf::host::Descriptor{});
        bench::HostRuns runs(plugin, source, keys);
        std::unique_ptr<bench::HostRuns> earlier;
        if (!earlierPlugin.empty()) earlier = std::make_unique<bench::HostRuns>(earlierPlugin, source, keys);
        if (!runs.Open() || (earlier && !earlier->Open())) return 1;
        const bench::CaseTimings t =
            bench::TimeCase(rounds, runs, [&] { PeerEdges(rgb, picture, 0, kHeight); },
                            [&] {
                                cv::Mat made(kHeight, kWidth, CV_8UC3);
                                PeerEdges(rgb, made, 0, kHeight);
                            },
                            earlier.get());
        bench::PrintCase(c.name + " / OpenCV float32", t, runs.Failed() || (earlier && earlier->Failed()));
        failed = failed || runs.Failed() || (earlier && earlier->Failed());
    }
    // All cores: the defaults and a style of each kind (the other canvas style, the plain magnitude, the angle).
    std::printf("\nall cores, ours and the OpenCV float32 pipeline in bands of rows on the same number of threads\n");
    bench::PrintHeader("ours", "OpenCV float32");
    std::vector<Case> allCores;
    if (defaults) allCores.push_back(cases.front());
    for (const int32_t style : {5, 1, 4})
        if (std::find(styles.begin(), styles.end(), style) != styles.end())
            allCores.push_back({names[style - 1], StyleDescriptor(style)});
    for (const Case& c : allCores) {
        bench::HostRuns runs(plugin, source, c.descriptor.value_or(qf::host::Descriptor{}));
        if (!runs.Open()) return 1;
        const bench::AllCoresTimings all = bench::TimeAllCores(
            rounds, runs, kHeight, [&](int32_t first, int32_t end) { PeerEdges(rgb, picture, first, end); });
        bench::PrintAllCores(c.name + " / OpenCV float32 in bands", all, runs.Failed());
        failed = failed || runs.Failed();
    }
    std::printf("\n");

    OpenCvEdges cv32(source, CV_32F), cv64(source, CV_64F);
    OurDerivativePass pass;
    if (!pass.Prepare(source)) {
        std::fprintf(stderr, "not enough memory for the tile images\n");
        return 1;
    }
    auto perMP = [&](double seconds) { return seconds * 1000 / megapixels; };
    // The derivative pass alone: from 8-bit colour to both derivatives on each side.
    Timings ourPass, ourBaseline, lumBlurSobel64, lumBlurSobel32;
    Alternate(rounds, {{&ourPass, [&] { return TimeOnce([&] { pass.Run(); }); }},
                       {&ourBaseline, [&] { return TimeOnce([&] { pass.RunBaseline(); }); }},
                       {&lumBlurSobel64, [&] { return TimeOnce([&] { cv64.Luminance(), cv64.BlurAndSobel(); }); }},
                       {&lumBlurSobel32, [&] { return TimeOnce([&] { cv32.Luminance(), cv32.BlurAndSobel(); }); }}});
    auto passRow = [&](const char* what, const Timings& t) {
        std::printf("%-58s %7.2f / %7.2f %9.2f\n", what, perMP(t.Min()), perMP(t.Median()),
                    ourPass.Median() / t.Median());
    };
    std::printf("%-58s %17s %9s\n", "the derivative pass alone", "ms/MP min / med", "ours / it");
    passRow(qf::platform::ProcessorHasAvx2() ? "ours: luminance, smoothing, derivatives (double), AVX2"
                                             : "ours: luminance, smoothing, derivatives (double), SSE2",
            ourPass);
    passRow("ours on the SSE2 baseline", ourBaseline);
    passRow("OpenCV float64 luminance + GaussianBlur + Sobel x, y", lumBlurSobel64);
    passRow("OpenCV float32 luminance + GaussianBlur + Sobel x, y", lumBlurSobel32);
    std::printf("(ours covers every tile with its apron: %d x %d derivative entries per %d x %d output)\n",
                kTileSide - 80, kTileSide - 80, kTileOutput, kTileOutput);
    return failed ? 1 : 0;
}
