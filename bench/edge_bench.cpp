// The edge filter beside OpenCV on a 12-megapixel photograph, one thread each.
//
// Each edge style renders the whole image through the test host as a paint program would drive it; its time
// is the plug-in's own: the time inside the plug-in's entry point less the host's advance-state work
// (delivering input and writing output back, shown beside it). The peer does the nearest standard work on
// the same pixels: luminance, Gaussian blur at sigma 2, both Sobel derivatives and their magnitude, in
// float32, in float32 ending in an 8-bit RGB picture, and in float64. Our derivative pass alone (the
// smoothing and derivative planes of every tile, double precision) is measured beside OpenCV's float64 blur
// and Sobel. Given --baseline PLUGIN, an earlier build of the plug-in renders each style in the same rounds,
// so a change is measured before and after in one run. Every buffer of every side exists before timing;
// the contenders alternate round by round after a warm-up round.
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// The photograph enlarged to 4000 x 3000, 8-bit RGB.
bool LoadTwelveMegapixels(const std::string& path, qf::host::Document* out) {
    cv::Mat rgba, rgb;
    if (!qf::bench::LoadPhotograph(path, &rgba)) return false;
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    *out = qf::host::MakeDocument(kWidth, kHeight, 3, 8);
    std::copy(rgb.data, rgb.data + size_t(kWidth) * kHeight * 3, out->pixels.begin());
    return true;
}

// OpenCV's pipeline at one precision, every destination created up front.
struct OpenCvEdges {
    int32_t depth;  // CV_32F or CV_64F
    cv::Mat rgb, rgbFloat, grey, smooth, dx, dy, magnitude, magnitude8, picture8;
    cv::Mat weights;  // luminance weights for cv::transform (cvtColor has no float64 path)

    OpenCvEdges(const qf::host::Document& doc, int32_t d) : depth(d) {
        rgb = cv::Mat(doc.height, doc.width, CV_8UC3, const_cast<uint8_t*>(doc.pixels.data()));
        rgbFloat.create(doc.height, doc.width, CV_MAKETYPE(depth, 3));
        for (cv::Mat* m : {&grey, &smooth, &dx, &dy, &magnitude}) m->create(doc.height, doc.width, depth);
        magnitude8.create(doc.height, doc.width, CV_8U);
        picture8.create(doc.height, doc.width, CV_8UC3);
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
    void Edges() {
        Luminance();
        BlurAndSobel();
        cv::magnitude(dx, dy, magnitude);
    }
    void EdgesToRgb8() {
        Edges();
        magnitude.convertTo(magnitude8, CV_8U);
        cv::cvtColor(magnitude8, picture8, cv::COLOR_GRAY2RGB);
    }
};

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

struct Row {
    Timings ours, host, earlier, f32, f32Rgb8, f64;
};

// One whole render of a style through the test host: the plug-in's own seconds; the host's advance-state
// seconds go to `host` when given.
double RenderStyle(qf::host::Host& host, const qf::host::Document& source, uint32_t code, bool* failed,
                   Timings* hostTimings) {
    host.document = source;  // same size each time: a copy into the existing pixels
    host.inputDescriptor =
        qf::host::Descriptor{qf::host::EnumeratedItem(qf::FourCC("EDky"), qf::FourCC("EDty"), code)};
    const qf::host::RunResult r = qf::host::RunFilter(host);
    *failed = *failed || r.result != 0;
    if (hostTimings) hostTimings->seconds.push_back(host.recording.advanceSeconds);
    return host.recording.pluginSeconds - host.recording.advanceSeconds;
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

bool Open(qf::host::Host& host, const std::string& path) {
    std::string error;
    if (qf::host::OpenPlugin(host, path, &error)) return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // edge_bench [--rounds N] [--plugin PLUGIN] [--baseline EARLIER_PLUGIN] [--styles 1,5,...] [PHOTO]
    int32_t rounds = 5;
    std::string photoPath = std::string(QF_TEST_DATA_DIR) + "/sample.png";
    std::string plugin = std::string(QF_PLUGIN_DIR) + "/Sarnwick" + qf::host::PluginSuffix();
    std::string earlierPlugin;
    std::vector<int32_t> styles = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (qf::bench::TakeRounds(argc, argv, &i, &rounds)) continue;
        if (arg == "--plugin" && i + 1 < argc) plugin = argv[++i];
        else if (arg == "--baseline" && i + 1 < argc) earlierPlugin = argv[++i];
        else if (arg == "--styles" && i + 1 < argc) styles = StyleList(argv[++i]);
        else photoPath = arg;
    }
    cv::setNumThreads(1);  // the plug-ins run on the host's one calling thread

    qf::host::Document source;
    if (!LoadTwelveMegapixels(photoPath, &source)) return 1;
    const double megapixels = double(kWidth) * kHeight / 1e6;
    auto perMP = [&](double seconds) { return seconds * 1000 / megapixels; };

    OpenCvEdges cv32(source, CV_32F), cv64(source, CV_64F);
    OurDerivativePass pass;
    if (!pass.Prepare(source)) {
        std::fprintf(stderr, "not enough memory for the tile images\n");
        return 1;
    }
    qf::host::Host host, earlier;
    if (!Open(host, plugin)) return 1;
    const bool compare = !earlierPlugin.empty();
    if (compare && !Open(earlier, earlierPlugin)) return 1;

    std::printf("Sarnwick on %s enlarged to %d x %d (%.1f MP), 8-bit RGB, default settings\n", photoPath.c_str(),
                kWidth, kHeight, megapixels);
    std::printf("one thread each: ours computes in double precision; OpenCV %s (threads %d, CPU %s)\n",
                CV_VERSION, cv::getNumThreads(), cv::getCPUFeaturesLine().c_str());
    std::printf("warm-up round, then %d rounds alternating ours and OpenCV; ms per megapixel, min / median;\n"
                "ratios are medians (ours / OpenCV)\n\n", rounds);

    // The derivative pass alone.
    Timings ourPass, ourBaseline, blurSobel64, lumBlurSobel64, blurSobel32;
    cv32.Luminance();
    cv64.Luminance();
    Alternate(rounds, {{&ourPass, [&] { return TimeOnce([&] { pass.Run(); }); }},
                       {&ourBaseline, [&] { return TimeOnce([&] { pass.RunBaseline(); }); }},
                       {&blurSobel64, [&] { return TimeOnce([&] { cv64.BlurAndSobel(); }); }},
                       {&lumBlurSobel64, [&] { return TimeOnce([&] { cv64.Luminance(), cv64.BlurAndSobel(); }); }},
                       {&blurSobel32, [&] { return TimeOnce([&] { cv32.BlurAndSobel(); }); }}});
    auto passRow = [&](const char* what, const Timings& t) {
        std::printf("%-58s %7.2f / %7.2f %9.2f\n", what, perMP(t.Min()), perMP(t.Median()),
                    ourPass.Median() / t.Median());
    };
    std::printf("%-58s %17s %9s\n", "derivative pass", "ms/MP", "ours / it");
    passRow(qf::platform::ProcessorHasAvx2() ? "ours: luminance, smoothing, derivatives (double), AVX2"
                                             : "ours: luminance, smoothing, derivatives (double), SSE2",
            ourPass);
    passRow("ours on the SSE2 baseline", ourBaseline);
    passRow("OpenCV float64 GaussianBlur + Sobel x, y", blurSobel64);
    passRow("OpenCV float64 luminance + GaussianBlur + Sobel x, y", lumBlurSobel64);
    passRow("OpenCV float32 GaussianBlur + Sobel x, y", blurSobel32);
    std::printf("(ours covers every tile with its apron: %d x %d smoothing entries per %d x %d output)\n\n",
                kTileSide - 40, kTileSide - 40, kTileOutput, kTileOutput);

    // Every style, each beside the three OpenCV pipelines.
    const char* names[] = {"blurry", "thin/hard", "thin/soft", "chrome", "scribble", "halo", "tangled",
                           "splotchy", "racetrack", "zero", "antitangled", "checker", "thorny"};
    std::printf("%-12s %17s %8s | %17s %6s | %17s %6s | %17s %6s", "style", "ours ms/MP", "host", "OpenCV f32", "x",
                "f32 -> RGB8", "x", "OpenCV f64", "x");
    if (compare) std::printf(" | %17s %6s", "earlier build", "x");
    std::printf("\n");
    for (const int32_t style : styles) {
        const uint32_t code = qf::FourCC("ED00") + uint32_t(style / 10) * 256 + uint32_t(style % 10);
        Row row;
        bool failed = false;
        std::vector<qf::bench::Contender> contenders = {
            {&row.ours, [&] { return RenderStyle(host, source, code, &failed, &row.host); }},
            {&row.f32, [&] { return TimeOnce([&] { cv32.Edges(); }); }},
            {&row.f32Rgb8, [&] { return TimeOnce([&] { cv32.EdgesToRgb8(); }); }},
            {&row.f64, [&] { return TimeOnce([&] { cv64.Edges(); }); }}};
        if (compare)
            contenders.push_back({&row.earlier, [&] { return RenderStyle(earlier, source, code, &failed, nullptr); }});
        Alternate(rounds, contenders);
        row.host.seconds.erase(row.host.seconds.begin());  // the warm-up's
        if (failed) {
            std::printf("%-12s failed\n", names[style - 1]);
            continue;
        }
        const double m = row.ours.Median();
        std::printf("%-12s %7.1f / %7.1f %8.1f | %7.2f / %7.2f %6.1f | %7.2f / %7.2f %6.1f | %7.2f / %7.2f %6.1f",
                    names[style - 1], perMP(row.ours.Min()), perMP(m), perMP(row.host.Median()), perMP(row.f32.Min()),
                    perMP(row.f32.Median()), m / row.f32.Median(), perMP(row.f32Rgb8.Min()),
                    perMP(row.f32Rgb8.Median()), m / row.f32Rgb8.Median(), perMP(row.f64.Min()),
                    perMP(row.f64.Median()), m / row.f64.Median());
        if (compare)
            std::printf(" | %7.1f / %7.1f %6.2f", perMP(row.earlier.Min()), perMP(row.earlier.Median()),
                        m / row.earlier.Median());
        std::printf("\n");
    }
    std::printf("\nhost: the test host's advance-state work per run (median), not counted in ours\n");
    qf::host::ClosePlugin(host);
    if (compare) qf::host::ClosePlugin(earlier);
    return 0;
}
