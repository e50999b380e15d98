// Drellmoor on a 12-megapixel photograph beside the peer pipeline that makes the same kind of picture with
// OpenCV: grey from the colour, the median for the melt (medianBlur of the square that holds the melt's
// disc), the two 3 x 3 Sobel derivatives and, per pixel, the cosine between the light and the surface normal
// written into the three colour channels. Ours runs as a host runs it: the plug-in loaded by the test host,
// the whole render from Start to the last Continue, the host's row deliveries included. Both sides are
// single-threaded (OpenCV is told so) and light in single precision; every buffer and the document copy are
// made before the clock starts; after a warm-up of each the two run in turn, and the minimum and median of
// several runs are printed with their ratio.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "host/host.h"

namespace {

using qf::bench::kPhotoHeight;
using qf::bench::kPhotoWidth;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;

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

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

}  // namespace

int main(int argc, char** argv) {
    // [PHOTO] [--melt N]: another photograph, or one of the three cases alone (for a profiler).
    std::string path = std::string(QF_TEST_DATA_DIR) + "/sample.png";
    int32_t only = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--melt" && i + 1 < argc) only = std::atoi(argv[++i]);
        else path = arg;
    }
    cv::Mat rgba;
    if (!qf::bench::LoadPhotograph(path, &rgba)) return 1;
    cv::setNumThreads(1);  // the plug-in runs on the host's one calling thread
    cv::Mat rgb;
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    qf::host::Document source = qf::host::MakeDocument(kPhotoWidth, kPhotoHeight, 3, 8);
    std::copy(rgb.data, rgb.data + source.pixels.size(), source.pixels.begin());

    qf::host::Host host;
    std::string error;
    if (!qf::host::OpenPlugin(host, std::string(QF_PLUGIN_DIR) + "/Drellmoor" + qf::host::PluginSuffix(), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    host.options.maxSpace = 1 << 30;
    const PeerLight light = MakePeerLight();
    PeerBuffers buffers;
    cv::Mat peerOut(kPhotoHeight, kPhotoWidth, CV_8UC3);

    std::printf("Drellmoor on %s enlarged to %d x %d (12 MP), 8-bit RGB, grey source, creasing 0, unsparkle off,\n"
                "glue normal; one thread each, lighting in single precision; %d runs of each side in turn after a "
                "warm-up\n\n",
                path.c_str(), kPhotoWidth, kPhotoHeight, kRuns);
    qf::bench::PrintHeader("Drellmoor", "peer");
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
        auto ours = [&] {
            host.document = source;  // the copy before the clock
            host.inputDescriptor = keys;
            host.recording = qf::host::Recording{};
            const Clock::time_point start = Clock::now();
            failed = qf::host::RunFilter(host).result != 0 || failed;
            return Seconds(start, Clock::now());
        };
        auto theirs = [&] {
            const Clock::time_point start = Clock::now();
            PeerPipeline(rgb, c.melt, light, buffers, peerOut);
            return Seconds(start, Clock::now());
        };
        ours();
        theirs();
        std::vector<double> a, b;
        for (int run = 0; run < kRuns; ++run) {
            a.push_back(ours());
            b.push_back(theirs());
        }
        qf::bench::PrintRow(c.what, qf::bench::PairTiming{qf::bench::Summarise(a), qf::bench::Summarise(b)});
    }
    qf::host::ClosePlugin(host);
    std::printf(
        "\nratio = ours / peer (below 1: ours is faster). Ours is the whole render as the host drives it: the\n"
        "input loaded into the tiled store, the heights, the melt over a disc (a median within its bin), the\n"
        "3 x 3 lighting and the glue step, with the host's tile and row deliveries; the peer's melt is the\n"
        "8-bit median of a square.\n");
    return failed ? 1 : 0;
}
