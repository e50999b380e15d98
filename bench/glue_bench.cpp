// Throughput of the glue-and-store step beside a plain copy of the same pixels (the memory-bandwidth floor).
// Renders a 2048 x 1024 RGB image row by row into the host's output buffer, as the incremental renderers do,
// three ways: StoreEffectPixel (the per-pixel contract, which re-reads the format on every call), a plan made
// once per row with the per-pixel step, and the row's glue and store chosen once (GlueStoreSpan). One thread;
// every buffer is made before timing; after a warm-up the four ways run in turn, several times, and the
// minimum and median of each are printed, in megapixels per second and as a ratio to the copy.
#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>
#include <cstdio>
#include <cstring>
#include <vector>

#include "blend/glue.h"
#include "tests/unit/shell_test_support.h"

using namespace qf;

namespace {

constexpr int32_t kWidth = 2048;
constexpr int32_t kHeight = 1024;
constexpr int32_t kPlanes = 3;

struct Bench : test::ShellFixture {
    int32_t unit;
    std::vector<uint8_t> in, out;
    std::vector<EffectColor> effects, scratch;

    explicit Bench(bool sixteen) {
        unit = sixteen ? 2 : 1;
        host.imageMode = sixteen ? kModeRGB48 : kModeRGB;
        host.depth = sixteen ? 16 : 8;
        host.planes = kPlanes;
        host.inLoPlane = 0;
        host.inHiPlane = kPlanes - 1;
        host.outLayerPlanes = kPlanes;
        host.outRect = Rect16{0, 0, 1, int16_t(kWidth)};
        host.inRowBytes = kWidth * kPlanes * unit;
        host.outRowBytes = host.inRowBytes;
        in.resize(size_t(kHeight) * host.inRowBytes);
        out.resize(in.size());
        uint32_t state = 12345;
        for (uint8_t& b : in) {
            state = state * 1664525u + 1013904223u;
            b = uint8_t(state >> 24);
        }
        if (sixteen) {
            // Keep 16-bit samples inside 0..32768.
            for (size_t i = 1; i < in.size(); i += 2) in[i] &= 0x7F;
        }
        effects.resize(size_t(kWidth) * kHeight);
        for (size_t i = 0; i < effects.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            float r = float(state >> 8 & 0xFFFF) / 65535.0f;
            effects[i] = EffectColor{r, 1.0f - r, r * 0.5f + 0.25f, 1.0f};
        }
        scratch.resize(kWidth);
        globals.workBottom = kHeight - 1;
        globals.workRight = kWidth - 1;
        BuildGlueTables(&globals);
    }

    void SetRow(int32_t y) {
        host.inData = in.data() + size_t(y) * host.inRowBytes;
        host.outData = out.data() + size_t(y) * host.outRowBytes;
    }

    void GlueEveryPixel(int32_t mode) {
        parameters.words[kWordGlueMode] = mode;
        for (int32_t y = 0; y < kHeight; ++y) {
            SetRow(y);
            std::memcpy(scratch.data(), &effects[size_t(y) * kWidth], kWidth * sizeof(EffectColor));
            for (int32_t x = 0; x < kWidth; ++x) StoreEffectPixel(x, y, &scratch[x], &globals);
        }
    }

    // Every row with a plan made for it, stored by store(plan, y, effects).
    template <typename Store>
    void PlannedRows(int32_t mode, Store store) {
        parameters.words[kWordGlueMode] = mode;
        for (int32_t y = 0; y < kHeight; ++y) {
            SetRow(y);
            GluePlan plan;
            PlanGlue(&globals, &plan);
            std::memcpy(scratch.data(), &effects[size_t(y) * kWidth], kWidth * sizeof(EffectColor));
            store(plan, y, scratch.data());
        }
    }

    void GluePlannedRows(int32_t mode) {
        PlannedRows(mode, [](const GluePlan& plan, int32_t y, EffectColor* e) {
            for (int32_t x = 0; x < kWidth; ++x) GlueStorePlanned(plan, x, y, &e[x]);
        });
    }

    void GlueSpanRows(int32_t mode) {
        PlannedRows(mode, [](const GluePlan& plan, int32_t y, EffectColor* e) { GlueStoreSpan(plan, 0, y, e, kWidth); });
    }

    void CopyRows() {
        for (int32_t y = 0; y < kHeight; ++y) {
            std::memcpy(out.data() + size_t(y) * host.outRowBytes, in.data() + size_t(y) * host.inRowBytes,
                        size_t(host.inRowBytes));
        }
    }
};

double Seconds(const std::function<void()>& run) {
    auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Timings {
    std::vector<double> seconds;
    double Min() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double Median() {
        std::sort(seconds.begin(), seconds.end());
        return seconds[seconds.size() / 2];
    }
};

}  // namespace

int main() {
    const int32_t modes[] = {1, 2, 9, 12, 23, 39, 54};
    constexpr int kRuns = 5;
    const double megapixels = double(kWidth) * kHeight / 1e6;
    std::printf("glue step, %d x %d RGB, host output row by row, one thread; min / median of %d runs, MP/s\n",
                kWidth, kHeight, kRuns);
    std::printf("%-6s %-13s %19s %19s %19s %9s\n", "depth", "mode", "per-pixel", "planned per pixel", "span",
                "span gain");
    for (bool sixteen : {false, true}) {
        Bench b(sixteen);
        for (int32_t mode : modes) {
            const std::function<void()> ways[4] = {[&] { b.GlueEveryPixel(mode); }, [&] { b.GluePlannedRows(mode); },
                                                   [&] { b.GlueSpanRows(mode); }, [&] { b.CopyRows(); }};
            for (const auto& way : ways) way();  // warm-up
            Timings t[4];
            for (int run = 0; run < kRuns; ++run)
                for (int w = 0; w < 4; ++w) t[w].seconds.push_back(Seconds(ways[w]));
            auto rate = [&](Timings& x) { return std::pair{megapixels / x.Min(), megapixels / x.Median()}; };
            const auto each = rate(t[0]), planned = rate(t[1]), span = rate(t[2]), copy = rate(t[3]);
            std::printf("%-6s %-13s %8.1f / %8.1f %8.1f / %8.1f %8.1f / %8.1f %8.1fx   (copy %.0f MP/s)\n",
                        sixteen ? "16" : "8", GlueModeName(mode), each.first, each.second, planned.first,
                        planned.second, span.first, span.second, planned.first > 0 ? span.first / planned.first : 0.0,
                        copy.first);
        }
    }
    return 0;
}
