// Drellmoor on a 12-megapixel photograph beside the peer pipeline that makes the same kind of picture with
// OpenCV: grey from the colour, the median for the melt (medianBlur of the square that holds the melt's
// disc), the two 3 x 3 Sobel derivatives and, per pixel, the cosine between the light and the surface normal
// written into the three colour channels. Ours runs as a host runs it: the plug-in loaded by the test host,
// the whole render from Start to the last Continue; its time is the plug-in's own, the time inside its entry
// point less the host's advance-state work (delivering input, writing output back), which is shown beside it.
// Both sides are single-threaded (OpenCV is told so) and light in single precision; every buffer and the
// document copy are made before the clock starts; after a warm-up of each the two run in turn, and the
// minimum and median of several runs are printed with their ratio. Given --baseline PLUGIN, an earlier build
// of the plug-in renders each case in the same rounds, so a change is measured before and after in one run.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "host/host.h"

using qf::bench::Timings;

namespace {

using qf::bench::kPhotoHeight;
using qf::bench::kPhotoWidth;

constexpr int32_t kRuns = 5;

// The light of the default height (elevation 29 degrees), the angle 45 and a relief of 25 (depth 31).
struct PeerLight {
    float lx, ly, lzk, k2;
};

PeerLight MakePeerLight() {
    const double pi = 3.141592653, e = 29.0 / 180.0 * pi, a = 315.0 / 180.0 * pi;
    const double k = 1530.0 / 31.0;
    return PeerLight{float(std::cos(a) * std::cos(e) * 255.9), float(-std::sin(a) * std::cos(e) * 255.9),
                     float(std::sin(e) * 255.9 * k), float(k * k)};
}

struct PeerBuffers {
    cv::Mat grey, melted, dx, dy;
};

// Grey, median, derivatives and the lit picture, into out (8-bit, three channels).
void PeerPipeline(const cv::Mat& rgb, int32_t radius, const PeerLight& light, PeerBuffers& b, cv::Mat& out) {
    cv::cvtColor(rgb, b.grey, cv::COLOR_RGB2GRAY);
    const cv::Mat* heights = &b.grey;
    if (radius > 0) {
        cv::medianBlur(b.grey, b.melted, 2 * radius + 1);
        heights = &b.melted;
    }
    cv::Sobel(*heights, b.dx, CV_32F, 1, 0, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
    cv::Sobel(*heights, b.dy, CV_32F, 0, 1, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
    for (int32_t y = 0; y < rgb.rows; ++y) {
        const float* gx = b.dx.ptr<float>(y);
        const float* gy = b.dy.ptr<float>(y);
        uint8_t* o = out.ptr<uint8_t>(y);
        for (int32_t x = 0; x < rgb.cols; ++x) {
            // The normal (-gx, -gy, K): a rise to the right faces left.
            const float n = -light.lx * gx[x] - light.ly * gy[x] + light.lzk;
            const float lit = n > 0.0f ? n / std::sqrt(gx[x] * gx[x] + gy[x] * gy[x] + light.k2) : 0.0f;
            const uint8_t v = uint8_t(lit < 255.0f ? lit : 255.0f);
            o[3 * x] = o[3 * x + 1] = o[3 * x + 2] = v;
        }
    }
}

bool Open(qf::host::Host& host, const std::string& path) {
    std::string error;
    if (qf::host::OpenPlugin(host, path, &error)) {
        host.options.maxSpace = 1 << 30;
        return true;
    }
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

// One whole render through the test host: the plug-in's own seconds; the host's advance-state seconds go to
// `hostTimings` when given.
double RenderOnce(qf::host::Host& host, const qf::host::Document& source, const qf::host::Descriptor& keys,
                  bool* failed, Timings* hostTimings) {
    host.document = source;  // same size each time: a copy into the existing pixels
    host.inputDescriptor = keys;
    host.recording = qf::host::Recording{};
    *failed = qf::host::RunFilter(host).result != 0 || *failed;
    if (hostTimings) hostTimings->seconds.push_back(host.recording.advanceSeconds);
    return host.recording.pluginSeconds - host.recording.advanceSeconds;
}

}  // namespace

int main(int argc, char** argv) {
    // [--rounds N] [--melt N] [--plugin PLUGIN] [--baseline EARLIER_PLUGIN] [PHOTO]: one of the three cases
    // alone (for a profiler), another build, an earlier build beside it, another photograph.
    int32_t rounds = 5;
    std::string path = std::string(QF_TEST_DATA_DIR) + "/sample.png";
    std::string plugin = std::string(QF_PLUGIN_DIR) + "/Drellmoor" + qf::host::PluginSuffix();
    std::string earlierPlugin;
    int32_t only = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (qf::bench::TakeRounds(argc, argv, &i, &rounds)) continue;
        if (arg == "--melt" && i + 1 < argc) only = std::atoi(argv[++i]);
        else if (arg == "--plugin" && i + 1 < argc) plugin = argv[++i];
        else if (arg == "--baseline" && i + 1 < argc) earlierPlugin = argv[++i];
        else path = arg;
    }
    cv::Mat rgba;
    if (!qf::bench::LoadPhotograph(path, &rgba)) return 1;
    cv::setNumThreads(1);  // the plug-in runs on the host's one calling thread
    cv::Mat rgb;
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    qf::host::Document source = qf::host::MakeDocument(kPhotoWidth, kPhotoHeight, 3, 8);
    std::copy(rgb.data, rgb.data + source.pixels.size(), source.pixels.begin());

    qf::host::Host host, earlier;
    if (!Open(host, plugin)) return 1;
    const bool compare = !earlierPlugin.empty();
    if (compare && !Open(earlier, earlierPlugin)) return 1;
    const PeerLight light = MakePeerLight();
    PeerBuffers buffers;
    cv::Mat peerOut(kPhotoHeight, kPhotoWidth, CV_8UC3);

    std::printf("Drellmoor on %s enlarged to %d x %d (12 MP), 8-bit RGB, grey source, creasing 0, unsparkle off,\n"
                "glue normal; one thread each, lighting in single precision; %d runs of each side in turn after a "
                "warm-up\n\n",
                path.c_str(), kPhotoWidth, kPhotoHeight, rounds);
    std::printf("%-36s %17s %7s | %17s | %13s", "work", "ours min / median", "host", "peer min / median",
                "ratio min/med");
    if (compare) std::printf(" | %17s %6s", "earlier build", "x");
    std::printf("\n");
    const struct { const char* what; int32_t melt; } cases[] = {
        {"melt 0 / cvtColor + Sobel + light", 0},
        {"melt 10 / + medianBlur 21 x 21", 10},
        {"melt 50 / + medianBlur 101 x 101", 50},
    };
    bool failed = false;
    for (const auto& c : cases) {
        if (only >= 0 && c.melt != only) continue;
        const qf::host::Descriptor keys = {
            qf::host::IntegerItem(qf::FourCC("0002"), 0), qf::host::IntegerItem(qf::FourCC("0006"), c.melt),
            qf::host::EnumeratedItem(qf::FourCC("GLUE"), qf::FourCC("GLty"), qf::FourCC("GL01"))};
        Timings ours, hostTimes, theirs, before;
        std::vector<qf::bench::Contender> contenders = {
            {&ours, [&] { return RenderOnce(host, source, keys, &failed, &hostTimes); }},
            {&theirs, [&] { return qf::bench::TimeOnce([&] { PeerPipeline(rgb, c.melt, light, buffers, peerOut); }); }}};
        if (compare)
            contenders.push_back({&before, [&] { return RenderOnce(earlier, source, keys, &failed, nullptr); }});
        qf::bench::Alternate(rounds, contenders);
        hostTimes.seconds.erase(hostTimes.seconds.begin());  // the warm-up's
        std::printf("%-36s %7.1f / %7.1f %7.1f | %7.1f / %7.1f | %5.2f / %5.2f", c.what, ours.Min() * 1000,
                    ours.Median() * 1000, hostTimes.Median() * 1000, theirs.Min() * 1000, theirs.Median() * 1000,
                    ours.Min() / theirs.Min(), ours.Median() / theirs.Median());
        if (compare)
            std::printf(" | %7.1f / %7.1f %6.2f", before.Min() * 1000, before.Median() * 1000,
                        ours.Median() / before.Median());
        std::printf("\n");
    }
    qf::host::ClosePlugin(host);
    if (compare) qf::host::ClosePlugin(earlier);
    std::printf(
        "\nms; ratio = ours / peer (below 1: ours is faster); host: the test host's advance-state work per run\n"
        "(median), not counted in ours. Ours is the whole render as the host drives it: the input loaded into\n"
        "the tiled store, the heights, the melt over a disc (a median within its bin), the 3 x 3 lighting and\n"
        "the glue step; the peer's melt is the 8-bit median of a square.%s\n",
        compare ? " earlier build: x = ours / earlier (medians)." : "");
    return failed ? 1 : 0;
}
