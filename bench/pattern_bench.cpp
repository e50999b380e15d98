// The pattern render on a 12-megapixel canvas (the defaults: 3-fold, three mixers, their sharpening) beside
// the same formula evaluated with OpenCV's vectorised array functions (cartToPolar, polarToCart, pow, and
// polarToCart again for the twelve mixer sines), and beside a plain loop of the same count of scalar sinf
// calls. Everything runs on one thread in single precision (our lanes compute each function in double and
// round it, as the pattern defines it; OpenCV's functions are its own single-precision approximations), one
// row at a time into rows made before the timing. Each line times ours and the peer in turn after a warm-up
// of both and prints the minimum and the median of the runs and their ratios.
#include <opencv2/core.hpp>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "ground/parameters.h"
#include "bench/bench_support.h"
#include "filters/pattern/pattern_definition.h"
#include "filters/pattern/pattern_kernels.h"
#include "filters/pattern/pattern_palette.h"
#include "filters/pattern/pattern_parameters.h"
#include "filters/pattern/pattern_rows.h"
#include "image/kernel_table.h"
#include "platform/processor.h"
#include "tests/unit/shell_test_support.h"

namespace {

constexpr int32_t kWidth = qf::bench::kPhotoWidth, kHeight = qf::bench::kPhotoHeight;
constexpr int kRuns = 7;

using PositionsKernel = void (*)(const qf::PatternPlan&, int32_t, int32_t, int32_t, float*);

// Our render: positions, then the palette colours (smoothed through the strip when the plan asks for it).
struct Ours {
    qf::PatternPlan plan;
    PositionsKernel positionsOf;
    const qf::PaletteTables* palette;
    const qf::PaletteStripLevels* strip;
    std::vector<float> positions, slots;
    std::vector<uint8_t> rgb;
    uint64_t checksum = 0;

    void operator()() {
        qf::ClearPositionRow(slots.data(), kWidth + 2);
        for (int32_t y = 0; y < kHeight; ++y) {
            positionsOf(plan, y, 0, kWidth, positions.data());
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

    void operator()() {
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

// Twelve scalar sinf calls of the C runtime per pixel on arguments of the same kind.
struct ScalarSines {
    std::vector<float> args;
    float sum = 0.0f;
    void operator()() {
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
    namespace bench = qf::bench;
    cv::setNumThreads(1);
    qf::test::ShellFixture f;
    qf::SetFilterDefaults(&f.globals);
    const int32_t* w = f.parameters.words;
    qf::BuildSincKernel(&f.work->images->kernelTable);
    qf::PaletteTables palette{};
    qf::BuildPatternPalette(w, &palette);
    qf::PaletteStripLevels levels;
    qf::MakeStripLevels(palette, f.host.bufferProcs, &f.work->images->kernelTable, &levels);
    if (levels.lastLevel < 0) return 1;

    const bool avx2 = qf::platform::ProcessorHasAvx2();
    Ours smoothed;
    qf::PlanPattern(w, kWidth, kHeight, 1, 0, 0, &smoothed.plan);
    smoothed.positionsOf = qf::PatternPositions;
    smoothed.palette = &palette;
    smoothed.strip = &levels;
    smoothed.positions.resize(kWidth);
    smoothed.slots.resize(kWidth + 2);
    smoothed.rgb.resize(size_t(kWidth) * 3);
    Ours plain = smoothed;
    plain.plan.smooth = false;
    Ours baseline = plain;
    baseline.positionsOf = qf::PatternPositionsSse2;

    ThroughOpenCV opencv;
    opencv.plan = plain.plan;
    opencv.palette = &palette;
    opencv.Prepare();

    ScalarSines sines;
    sines.args.resize(kWidth);
    for (int32_t x = 0; x < kWidth; ++x) sines.args[size_t(x)] = float(x) * 0.0007f - 1.4f;

    std::printf("pattern render, %d x %d, defaults (3-fold), one thread, single-precision results, %d runs; our "
                "lanes: %s\n",
                kWidth, kHeight, kRuns, avx2 ? "AVX2" : "SSE2");
    bench::PrintHeader("ours", "peer");
    const auto inTurn = [](auto& ours, auto& peer) { return bench::TimeInTurn(kRuns, std::ref(ours), std::ref(peer)); };
    bench::PrintRow("smoothed (the defaults) / OpenCV, plain", inTurn(smoothed, opencv));
    bench::PrintRow("plain palette / OpenCV, plain", inTurn(plain, opencv));
    bench::PrintRow("plain, positions on SSE2 / OpenCV, plain", inTurn(baseline, opencv));
    bench::PrintRow("plain palette / scalar sinf, 12 per pixel", inTurn(plain, sines));
    std::printf("(checksums %llu %llu %llu %llu %g)\n", (unsigned long long)smoothed.checksum,
                (unsigned long long)plain.checksum, (unsigned long long)baseline.checksum,
                (unsigned long long)opencv.checksum, double(sines.sum));
    return 0;
}
