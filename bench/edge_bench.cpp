// Render time per megapixel of each edge style on a 12-megapixel photograph, beside the nearest standard
// operation (OpenCV's float64 GaussianBlur followed by two Sobel derivatives) on the same image.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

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
double OpenCvSeconds(const qf::host::Document& doc) {
    cv::Mat rgb(doc.height, doc.width, CV_8UC3, const_cast<uint8_t*>(doc.pixels.data()));
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        const Clock::time_point start = Clock::now();
        cv::Mat grey(doc.height, doc.width, CV_64F);
        for (int32_t y = 0; y < doc.height; ++y) {
            const cv::Vec3b* in = rgb.ptr<cv::Vec3b>(y);
            double* o = grey.ptr<double>(y);
            for (int32_t x = 0; x < doc.width; ++x) o[x] = (299 * in[x][0] + 587 * in[x][1] + 114 * in[x][2]) * 0.001;
        }
        cv::Mat smooth, dx, dy;
        cv::GaussianBlur(grey, smooth, cv::Size(0, 0), 2.0, 2.0, cv::BORDER_REPLICATE);
        cv::Sobel(smooth, dx, CV_64F, 1, 0, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
        cv::Sobel(smooth, dy, CV_64F, 0, 1, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
        best = std::min(best, Seconds(start, Clock::now()));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string photoPath = argc > 1 ? argv[1] : std::string(QF_TEST_DATA_DIR) + "/sample.png";
    const std::string plugin = std::string(QF_PLUGIN_DIR) + "/Sarnwick" + qf::host::PluginSuffix();
    qf::host::Document source;
    if (!LoadTwelveMegapixels(photoPath, &source)) return 1;
    const double megapixels = double(kWidth) * kHeight / 1e6;

    const double reference = OpenCvSeconds(source);
    std::printf("Sarnwick edge styles on %s enlarged to %d x %d (%.1f MP), 8-bit RGB, default settings\n",
                photoPath.c_str(), kWidth, kHeight, megapixels);
    std::printf("OpenCV float64 GaussianBlur(sigma 2) + Sobel x and y: %.1f ms/MP\n\n", reference * 1000 / megapixels);
    std::printf("%-12s %12s %10s\n", "style", "ms/MP", "x OpenCV");

    qf::host::Host host;
    std::string error;
    if (!qf::host::OpenPlugin(host, plugin, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const char* names[] = {"blurry", "thin/hard", "thin/soft", "chrome", "scribble", "halo", "tangled",
                           "splotchy", "racetrack", "zero", "antitangled", "checker", "thorny"};
    for (int32_t style = 1; style <= 13; ++style) {
        const uint32_t code = qf::FourCC("ED00") + uint32_t(style / 10) * 256 + uint32_t(style % 10);
        host.document = source;
        host.inputDescriptor = qf::host::Descriptor{
            qf::host::EnumeratedItem(qf::FourCC("EDky"), qf::FourCC("EDty"), code)};
        host.recording = qf::host::Recording{};
        const Clock::time_point start = Clock::now();
        const qf::host::RunResult r = qf::host::RunFilter(host);
        const double seconds = Seconds(start, Clock::now());
        if (r.result != 0) std::printf("%-12s failed with %d\n", names[style - 1], r.result);
        else std::printf("%-12s %12.1f %10.2f\n", names[style - 1], seconds * 1000 / megapixels, seconds / reference);
    }
    qf::host::ClosePlugin(host);
    return 0;
}
