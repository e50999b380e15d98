// The pattern render on a 12-megapixel canvas beside the same formula evaluated with OpenCV's vectorised
// array functions (cartToPolar, polarToCart, pow, and polarToCart again for the twelve mixer sines), and
// beside a plain loop of the same count of scalar sinf calls. All single-threaded, single precision, one
// row at a time with every buffer made before the timing; rounds alternate between the three, after a
// warm-up round; the minimum and the median of the rounds are printed, and their ratios.
#include <opencv2/core.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "filters/pattern/pattern_definition.h"
#include "filters/pattern/pattern_palette.h"
#include "filters/pattern/pattern_parameters.h"
#include "filters/pattern/pattern_rows.h"
#include "image/kernel_table.h"
#include "tests/unit/shell_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kWidth = 4000, kHeight = 3000;
constexpr int kRounds = 7;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Timings {
    std::vector<double> runs;
    double Min() const { return *std::min_element(runs.begin(), runs.end()); }
    double Median() const {
        std::vector<double> s = runs;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

// Our render: positions, then the palette colours (smoothed through the strip when the words ask for it).
struct Ours {
    qf::PatternPlan plan;
    const qf::PaletteTables* palette;
    const qf::ImageBuffer* strip;
    std::vector<float> positions, slots;
    std::vector<uint8_t> rgb;
    uint64_t checksum = 0;

    void Run() {
        qf::ClearPositionRow(slots.data(), kWidth + 2);
        for (int32_t y = 0; y < kHeight; ++y) {
            qf::PatternPositions(plan, y, 0, kWidth, positions.data());
            float left = qf::NoPosition();
            qf::PatternColours(plan, *palette, strip, positions.data(), slots.data(), kWidth, rgb.data(), &left);
            checksum += rgb[size_t(y % kWidth) * 3];
        }
    }
};

// The same formula through OpenCV's array functions, row by row into rows made beforehand: the same zoom,
// fold, mirror, angles, twelve sines, sharpening powers, combination and palette lookup (without the
// smoothing). Its polar conversions are OpenCV's own approximations.
struct ThroughOpenCV {
    qf::PatternPlan plan;
    const qf::PaletteTables* palette;
    cv::Mat u0, vRow, u, v, r, angle, ones, a, b, arg, cosines, s[4], p0, p1, m, mag, pw, t, index, luts[3], planes[3];
    uint64_t checksum = 0;

    void Prepare() {
        // atan2(u, v) + pi is the angle of (-v, -u): the columns hold -u.
        u0.create(1, kWidth, CV_32F);
        for (int32_t x = 0; x < kWidth; ++x)
            u0.at<float>(0, x) = -float((double(float(2 * x + 1) / float(2 * kWidth)) - 0.5) * 2.0) * plan.zoom;
        ones = cv::Mat::ones(1, kWidth, CV_32F);
        for (cv::Mat* row : {&vRow, &u, &v, &r, &angle, &a, &b, &arg, &cosines, &s[0], &s[1], &s[2], &s[3], &p0, &p1,
                             &m, &mag, &pw, &t})
            row->create(1, kWidth, CV_32F);
        index.create(1, kWidth, CV_8U);
        for (int32_t c = 0; c < 3; ++c) {
            luts[c] = cv::Mat(1, 256, CV_8U, const_cast<uint8_t*>(palette->tables[c])).clone();
            planes[c].create(1, kWidth, CV_8U);
        }
    }

    void Sine(const cv::Mat& x, float k, cv::Mat& out) {
        x.convertTo(arg, -1, k);
        cv::polarToCart(ones, arg, cosines, out);
    }

    void Sharpen(cv::Mat& x, float e) {
        cv::absdiff(x, cv::Scalar::all(0), mag);
        cv::pow(mag, e, pw);
        cv::multiply(x, pw, x);
    }

    void Run() {
        const double fold = plan.symmetry == 2 ? 1.5 : plan.symmetry == 3 ? 2.0 : plan.symmetry == 4 ? 2.5 : 1.0;
        const double pi = plan.weave ? 3.141592653 * 0.5 : 3.141592653;
        for (int32_t y = 0; y < kHeight; ++y) {
            float vy = float((double(float(2 * y + 1) / float(2 * kHeight)) - 0.5) * 2.0);
            if (plan.aspect) vy *= plan.aspectScale;
            vRow.setTo(cv::Scalar::all(-vy * plan.zoom));
            cv::cartToPolar(vRow, u0, r, angle);
            angle.convertTo(angle, -1, fold);
            cv::polarToCart(r, angle, u, v);
            if (plan.mirror) {
                cv::absdiff(u, cv::Scalar::all(0), u);
                cv::absdiff(v, cv::Scalar::all(0), v);
            }
            u.convertTo(a, -1, pi);
            v.convertTo(b, -1, pi);
            t.setTo(cv::Scalar::all(0));
            for (int32_t i = 0; i < 3; ++i) {
                const qf::PatternMixer& mx = plan.mixers[i];
                if (!mx.active) continue;
                Sine(b, mx.d, s[0]);
                Sine(a, mx.c, s[1]);
                Sine(a, mx.d, s[2]);
                Sine(b, mx.c, s[3]);
                if (!plan.weave || i == 2) {
                    cv::multiply(s[0], s[1], p0);
                    if (!plan.weave) {
                        cv::multiply(s[2], s[3], p1);
                        cv::addWeighted(p0, 0.5, p1, 0.5, 0.0, m);
                    } else {
                        cv::add(p0, s[2], p0);
                        cv::add(p0, s[3], p0);
                        p0.convertTo(m, -1, 0.25);
                    }
                } else {
                    cv::add(s[0], s[1], p0);
                    cv::add(p0, s[2], p0);
                    cv::add(p0, s[3], p0);
                    p0.convertTo(m, -1, 0.25);
                }
                if (mx.exponent != 0.0f) Sharpen(m, mx.exponent);
                cv::scaleAdd(m, mx.weight, t, t);
            }
            t.convertTo(t, -1, 1.0 / 3.0);
            if (plan.exponent != 0.0f) Sharpen(t, plan.exponent);
            t.convertTo(index, CV_8U, 127.5, 127.5);
            for (int32_t c = 0; c < 3; ++c) cv::LUT(index, luts[c], planes[c]);
            checksum += planes[0].at<uint8_t>(0, y % kWidth);
        }
    }
};

// Twelve scalar sinf calls per pixel on arguments of the same kind.
struct ScalarSines {
    std::vector<float> args;
    float sum = 0.0f;
    void Run() {
        for (int32_t y = 0; y < kHeight; ++y) {
            const float b = float(y) * 0.001f;
            for (int32_t x = 0; x < kWidth; ++x) {
                float acc = 0.0f;
                for (int32_t k = 0; k < 12; ++k) acc += std::sin(args[size_t(x)] * float(k + 1) + b);
                sum += acc * 1e-9f;
            }
        }
    }
};

}  // namespace

int main() {
    cv::setNumThreads(1);
    qf::test::ShellFixture f;
    qf::SetPatternDefaultParameters(&f.globals);
    const int32_t* w = f.parameters.words;
    qf::BuildSincKernel(&f.work->kernelTable);
    qf::PaletteTables palette{};
    qf::BuildPatternPalette(w, &palette);
    qf::ImageBuffer strip{};
    if (!qf::CreatePaletteStrip(&strip, &f.globals, &f.work->kernelTable)) return 1;
    qf::FillPaletteStrip(palette, &strip);

    Ours ours;
    qf::PlanPattern(w, kWidth, kHeight, 1, 0, 0, &ours.plan);
    ours.palette = &palette;
    ours.strip = &strip;
    ours.positions.resize(kWidth);
    ours.slots.resize(kWidth + 2);
    ours.rgb.resize(size_t(kWidth) * 3);
    Ours plain = ours;
    plain.plan.smooth = false;

    ThroughOpenCV opencv;
    opencv.plan = plain.plan;
    opencv.palette = &palette;
    opencv.Prepare();

    ScalarSines sines;
    sines.args.resize(kWidth);
    for (int32_t x = 0; x < kWidth; ++x) sines.args[size_t(x)] = float(x) * 0.0007f - 1.4f;

    Timings tOurs, tPlain, tOpenCV, tSines;
    for (int round = 0; round <= kRounds; ++round) {
        auto time = [&](auto& work, Timings& into) {
            const Clock::time_point start = Clock::now();
            work.Run();
            const double s = Seconds(start, Clock::now());
            if (round > 0) into.runs.push_back(s);  // round 0 warms up
        };
        time(ours, tOurs);
        time(plain, tPlain);
        time(opencv, tOpenCV);
        time(sines, tSines);
    }
    std::printf("pattern render, %d x %d, defaults (3-fold), one thread, single precision, %d rounds\n", kWidth,
                kHeight, kRounds);
    std::printf("%-40s %10s %10s\n", "", "min ms", "median ms");
    auto line = [](const char* what, const Timings& t) {
        std::printf("%-40s %10.1f %10.1f\n", what, t.Min() * 1000, t.Median() * 1000);
    };
    line("ours, smoothed (the defaults)", tOurs);
    line("ours, plain palette", tPlain);
    line("OpenCV array functions, plain palette", tOpenCV);
    line("scalar sinf, 12 calls per pixel", tSines);
    std::printf("ratios (ours plain / peer, below 1 is faster): OpenCV %.2f (median %.2f), scalar sinf %.2f (median %.2f)\n",
                tPlain.Min() / tOpenCV.Min(), tPlain.Median() / tOpenCV.Median(), tPlain.Min() / tSines.Min(),
                tPlain.Median() / tSines.Median());
    std::printf("(checksums %llu %llu %llu %g)\n", (unsigned long long)ours.checksum,
                (unsigned long long)plain.checksum, (unsigned long long)opencv.checksum, double(sines.sum));
    qf::FreeImageBuffer(&strip);
    return 0;
}
