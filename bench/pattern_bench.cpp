// Quentrel on the test photograph enlarged to 12 megapixels with fine grain (8-bit RGB): at its defaults
// (3-fold, three mixers, their sharpening, the palette smoothed through its strip), then at the other
// symmetries the main job renders. Ours runs as `qfhost apply` runs it, the plug-in module driven by the test
// host; each case prints the three lines of bench_support.h (the plug-in's own time, the whole run through
// the host, the whole run on a new host after the freed memory went back to the system). The peer
// evaluates the same formula from the parameters the plug-in's run kept with OpenCV's vectorised array
// functions (cartToPolar, polarToCart, pow, and polarToCart again for the twelve mixer sines), row by row, into
// an 8-bit RGB picture through the palette (without the smoothing). Both sides give single-precision results:
// our lanes compute each function in double and round it, as the pattern defines it; OpenCV's functions are its
// own single-precision approximations. One thread each (QF_THREADS=1, OpenCV told so); then ours on all cores
// beside the peer cut into bands run by cv::parallel_for_. Last, our row kernels alone beside the peer and
// beside a plain loop of the same count of scalar sinf calls. The pictures exist before timing (on fresh
// memory the peer makes its output, as a new host copies its source); each side makes its rows in its run;
// after a warm-up round the contenders run in turn, and the minimum and median of several rounds are printed
// with their ratios.
//
// pattern_bench [--rounds N] [PHOTO]
#include <opencv2/core.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "filters/pattern/pattern_definition.h"
#include "filters/pattern/pattern_kernels.h"
#include "filters/pattern/pattern_palette.h"
#include "filters/pattern/pattern_parameters.h"
#include "filters/pattern/pattern_rows.h"
#include "ground/parameters.h"
#include "ground/records.h"
#include "image/kernel_table.h"
#include "image/run_images.h"
#include "platform/processor.h"
#include "tests/unit/shell_test_support.h"

namespace {

namespace bench = qf::bench;
namespace host = qf::host;

constexpr int32_t kWidth = bench::kPhotoWidth, kHeight = bench::kPhotoHeight;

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

// The same formula through OpenCV's array functions, row by row through rows made beforehand into an 8-bit RGB
// picture: the same zoom, fold, mirror, angles, twelve sines, sharpening powers, combination and palette lookup
// (without the smoothing). Its polar conversions are OpenCV's own approximations.
struct ThroughOpenCV {
    qf::PatternPlan plan;
    const qf::PaletteTables* palette;
    cv::Mat u0, vRow, u, v, r, angle, ones, a, b, arg, cosines, s[4], p0, p1, m, mag, pw, t, index, luts[3], planes[3];
    cv::Mat picture;  // kHeight x kWidth, 8-bit RGB; may be shared by the peers of several bands
    uint64_t checksum = 0;

    ThroughOpenCV(const qf::PatternPlan& p, const qf::PaletteTables& tables, cv::Mat into = {})
        : plan(p), palette(&tables), picture(into) {
        Prepare();
    }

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
        if (picture.empty()) picture.create(kHeight, kWidth, CV_8UC3);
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

    void operator()() { Rows(0, kHeight); }

    void Rows(int32_t first, int32_t end) {
        const double fold = plan.symmetry == 2 ? 1.5 : plan.symmetry == 3 ? 2.0 : plan.symmetry == 4 ? 2.5 : 1.0;
        const double pi = plan.weave ? 3.141592653 * 0.5 : 3.141592653;
        for (int32_t y = first; y < end; ++y) {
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
            cv::Mat row = picture.row(y);
            cv::merge(planes, 3, row);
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

// The plan and palette of the parameters a plug-in's run kept.
struct KeptPattern {
    qf::FilterParameters parameters{};
    qf::PatternPlan plan;
    qf::PaletteTables palette{};

    explicit KeptPattern(const bench::HostRuns& runs) {
        const std::vector<uint8_t> block = runs.ParameterBlock();
        std::memcpy(&parameters, block.data(), std::min(block.size(), sizeof parameters));
        qf::PlanPattern(parameters.words, kWidth, kHeight, 1, 0, 0, &plan);
        qf::BuildPatternPalette(parameters.words, &palette);
    }
};

// Our row kernels alone at the defaults, beside the peer and a scalar sinf loop.
void KernelsAlone(int32_t rounds) {
    qf::test::ShellFixture f;
    qf::SetFilterDefaults(&f.globals);
    const int32_t* w = f.parameters.words;
    qf::BuildSincKernel(&qf::ImagesOf(f.work.get())->kernelTable);
    qf::PaletteTables palette{};
    qf::BuildPatternPalette(w, &palette);
    qf::PaletteStripLevels levels;
    qf::MakeStripLevels(palette, f.host.bufferProcs, &qf::ImagesOf(f.work.get())->kernelTable, &levels);
    if (levels.lastLevel < 0) return;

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
    ThroughOpenCV opencv(plain.plan, palette);
    ScalarSines sines;
    sines.args.resize(kWidth);
    for (int32_t x = 0; x < kWidth; ++x) sines.args[size_t(x)] = float(x) * 0.0007f - 1.4f;

    std::printf("\nour row kernels alone at the defaults, one thread, lanes %s\n",
                qf::platform::ProcessorHasAvx2() ? "AVX2" : "SSE2");
    const auto inTurn = [rounds](auto& ours, auto& peer) {
        return bench::TimeInTurn(rounds, std::ref(ours), std::ref(peer));
    };
    bench::PrintRow("  smoothed (the defaults) / peer, plain", inTurn(smoothed, opencv));
    bench::PrintRow("  plain palette / peer, plain", inTurn(plain, opencv));
    bench::PrintRow("  plain, positions on SSE2 / peer, plain", inTurn(baseline, opencv));
    bench::PrintRow("  plain palette / scalar sinf, 12 per pixel", inTurn(plain, sines));
    std::printf("  (checksums %llu %llu %llu %llu %g)\n", (unsigned long long)smoothed.checksum,
                (unsigned long long)plain.checksum, (unsigned long long)baseline.checksum,
                (unsigned long long)opencv.checksum, double(sines.sum));
}

}  // namespace

int main(int argc, char** argv) {
    const char* freedMemory = bench::ChooseFreedMemory();
    int32_t rounds = 5;
    std::string photo = std::string(QF_TEST_DATA_DIR) + "/sample.png";
    cv::Mat rgb;
    if (!bench::RoundsAndPhotograph(argc, argv, &rounds, &photo, &rgb)) return 1;
    const std::string plugin = std::string(QF_PLUGIN_DIR) + "/Quentrel" + host::PluginSuffix();
    const host::Document source = bench::PhotographDocument(rgb);

    struct Case {
        const char* name;
        host::Descriptor keys;
    };
    const auto symmetry = [](uint32_t code) {
        return host::Descriptor{host::EnumeratedItem(qf::FourCC("SYky"), qf::kSymmetryType, code)};
    };
    const Case cases[] = {{"defaults (3-fold)", {}},
                          {"2-fold", symmetry(qf::FourCC("SY01"))},
                          {"4-fold", symmetry(qf::FourCC("SY03"))},
                          {"5-fold", symmetry(qf::FourCC("SY04"))}};
    std::printf("Quentrel on %s enlarged to %d x %d with grain, 8-bit RGB; one thread each, single-precision\n"
                "results both sides; %d rounds after a warm-up; ms per run\n",
                photo.c_str(), kWidth, kHeight, rounds);
    std::printf("freed memory: %s\n", freedMemory);
    bench::PrintHeader("ours", "peer");
    for (const Case& c : cases) {
        bench::HostRuns runs(plugin, source, c.keys);
        if (!runs.Open()) return 1;
        runs.Run();  // the parameters its run keeps give the peer's plan
        const KeptPattern kept(runs);
        // The peer's rows are made in its run; its picture exists before, as the host's document does (on fresh
        // memory it is made in the run too).
        const cv::Mat picture(kHeight, kWidth, CV_8UC3);
        const auto peer = [&](int32_t first, int32_t end) { ThroughOpenCV(kept.plan, kept.palette, picture).Rows(first, end); };
        const bench::CaseTimings t = bench::TimeCase(rounds, runs, [&] { peer(0, kHeight); },
                                                     [&] { ThroughOpenCV(kept.plan, kept.palette)(); });
        bench::PrintCase(std::string(c.name) + " / OpenCV array functions", t, runs.Failed());
        if (&c != &cases[0]) continue;
        const bench::AllCoresTimings all = bench::TimeAllCores(rounds, runs, kHeight, peer);
        bench::PrintAllCores(std::string(c.name) + " / OpenCV array functions", all, runs.Failed());
    }
    KernelsAlone(rounds);
    return 0;
}
