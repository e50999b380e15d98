// Render time per megapixel of each edge style on a 12-megapixel photograph, beside the nearest standard
// operation (OpenCV's float64 GaussianBlur followed by two Sobel derivatives) on the same image, and, given
// --baseline PLUGIN, beside an earlier build of the plug-in in the same process. Everything runs on one
// thread (OpenCV is told so); the document is made before timing; after a warm-up the contenders run in
// turn, several times, and the minimum and median of each are printed.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/cli_support.h"
#include "host/host.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kWidth = 4000, kHeight = 3000;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The photograph enlarged bilinearly to 4000 x 3000.
bool LoadTwelveMegapixels(const std::string& path, qf::host::Document* out) {
    qf::host::Document photo;
    std::string error;
    if (!qf::host::ReadImageFile(path, &photo, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    cv::Mat small(photo.height, photo.width, CV_8UC3);
    for (int32_t y = 0; y < photo.height; ++y)
        for (int32_t x = 0; x < photo.width; ++x)
            for (int32_t c = 0; c < 3; ++c)
                small.at<cv::Vec3b>(y, x)[c] =
                    uint8_t(qf::host::GetSample(photo, x, y, photo.colorPlanes == 3 ? c : 0));
    cv::Mat large;
    cv::resize(small, large, cv::Size(kWidth, kHeight), 0, 0, cv::INTER_LINEAR);
    *out = qf::host::MakeDocument(kWidth, kHeight, 3, 8);
    std::copy(large.data, large.data + size_t(kWidth) * kHeight * 3, out->pixels.begin());
    return true;
}

// Luminance as the edge filter samples it, Gaussian smoothing at the default sigma 2.0 and both derivatives.
void OpenCvPass(const cv::Mat& rgb, cv::Mat& grey, cv::Mat& smooth, cv::Mat& dx, cv::Mat& dy) {
    for (int32_t y = 0; y < rgb.rows; ++y) {
        const cv::Vec3b* in = rgb.ptr<cv::Vec3b>(y);
        double* o = grey.ptr<double>(y);
        for (int32_t x = 0; x < rgb.cols; ++x) o[x] = (299 * in[x][0] + 587 * in[x][1] + 114 * in[x][2]) * 0.001;
    }
    cv::GaussianBlur(grey, smooth, cv::Size(0, 0), 2.0, 2.0, cv::BORDER_REPLICATE);
    cv::Sobel(smooth, dx, CV_64F, 1, 0, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
    cv::Sobel(smooth, dy, CV_64F, 0, 1, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
}

struct Timings {
    std::vector<double> seconds;
    double Min() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double Median() const {
        std::vector<double> s = seconds;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

struct Contender {
    std::string name;
    qf::host::Host host;
};

// One run of a style; the document copy is made before the clock starts.
double RunStyle(Contender& c, const qf::host::Document& source, int32_t style, bool* failed) {
    const uint32_t code = qf::FourCC("ED00") + uint32_t(style / 10) * 256 + uint32_t(style % 10);
    c.host.document = source;
    c.host.inputDescriptor = qf::host::Descriptor{qf::host::EnumeratedItem(qf::FourCC("EDky"), qf::FourCC("EDty"), code)};
    c.host.recording = qf::host::Recording{};
    const Clock::time_point start = Clock::now();
    const qf::host::RunResult r = qf::host::RunFilter(c.host);
    const double seconds = Seconds(start, Clock::now());
    *failed = *failed || r.result != 0;
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    std::string photoPath = std::string(QF_TEST_DATA_DIR) + "/sample.png";
    std::string baseline;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--baseline" && i + 1 < argc) baseline = argv[++i];
        else photoPath = arg;
    }
    constexpr int kRuns = 3;
    cv::setNumThreads(1);
    qf::host::Document source;
    if (!LoadTwelveMegapixels(photoPath, &source)) return 1;
    const double megapixels = double(kWidth) * kHeight / 1e6;

    std::vector<std::unique_ptr<Contender>> contenders;
    auto open = [&](const std::string& name, const std::string& path) {
        auto c = std::make_unique<Contender>();
        c->name = name;
        std::string error;
        if (!qf::host::OpenPlugin(c->host, path, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        contenders.push_back(std::move(c));
        return true;
    };
    if (!baseline.empty() && !open("baseline", baseline)) return 1;
    if (!open("this build", std::string(QF_PLUGIN_DIR) + "/Sarnwick" + qf::host::PluginSuffix())) return 1;

    cv::Mat rgb(source.height, source.width, CV_8UC3, source.pixels.data());
    cv::Mat grey(source.height, source.width, CV_64F), smooth, dx, dy;
    OpenCvPass(rgb, grey, smooth, dx, dy);  // warm-up, and the output buffers made
    Timings reference;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        OpenCvPass(rgb, grey, smooth, dx, dy);
        reference.seconds.push_back(Seconds(start, Clock::now()));
    }
    std::printf("Sarnwick edge styles on %s enlarged to %d x %d (%.1f MP), 8-bit RGB, default settings, one thread,\n"
                "min / median of %d runs after a warm-up, contenders in turn\n",
                photoPath.c_str(), kWidth, kHeight, megapixels, kRuns);
    std::printf("OpenCV float64 GaussianBlur(sigma 2) + Sobel x and y: %.1f / %.1f ms/MP\n\n",
                reference.Min() * 1000 / megapixels, reference.Median() * 1000 / megapixels);
    std::printf("%-12s", "style");
    for (const auto& c : contenders) std::printf(" %21s", (c->name + " ms/MP").c_str());
    std::printf(" %10s%s\n", "x OpenCV", contenders.size() > 1 ? "   this / baseline" : "");

    const char* names[] = {"blurry", "thin/hard", "thin/soft", "chrome", "scribble", "halo", "tangled",
                           "splotchy", "racetrack", "zero", "antitangled", "checker", "thorny"};
    for (int32_t style = 1; style <= 13; ++style) {
        bool failed = false;
        std::vector<Timings> t(contenders.size());
        for (auto& c : contenders) RunStyle(*c, source, style, &failed);  // warm-up
        for (int run = 0; run < kRuns; ++run)
            for (size_t i = 0; i < contenders.size(); ++i) t[i].seconds.push_back(RunStyle(*contenders[i], source, style, &failed));
        if (failed) {
            std::printf("%-12s failed\n", names[style - 1]);
            continue;
        }
        std::printf("%-12s", names[style - 1]);
        for (const Timings& x : t)
            std::printf("      %6.1f / %6.1f", x.Min() * 1000 / megapixels, x.Median() * 1000 / megapixels);
        std::printf(" %10.2f", t.back().Min() / reference.Min());
        if (t.size() > 1) std::printf("   %6.2f", t.back().Min() / t.front().Min());
        std::printf("\n");
    }
    for (auto& c : contenders) qf::host::ClosePlugin(c->host);
    return 0;
}
