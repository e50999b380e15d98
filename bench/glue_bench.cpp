// Throughput of the glue-and-store step beside a plain copy of the same pixels (the memory-bandwidth floor).
// Renders a 2048 x 1024 RGB image row by row into the host's output buffer, as the incremental renderers do,
// through StoreEffectPixel (the per-pixel contract, which re-reads the format on every call) and through a
// plan made once per row. Prints megapixels per second and the ratio of each to the copy.
#include <chrono>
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

    void GluePlannedRows(int32_t mode) {
        parameters.words[kWordGlueMode] = mode;
        for (int32_t y = 0; y < kHeight; ++y) {
            SetRow(y);
            GluePlan plan;
            PlanGlue(&globals, &plan);
            std::memcpy(scratch.data(), &effects[size_t(y) * kWidth], kWidth * sizeof(EffectColor));
            for (int32_t x = 0; x < kWidth; ++x) GlueStorePlanned(plan, x, y, &scratch[x]);
        }
    }

    void CopyRows() {
        for (int32_t y = 0; y < kHeight; ++y) {
            std::memcpy(out.data() + size_t(y) * host.outRowBytes, in.data() + size_t(y) * host.inRowBytes,
                        size_t(host.inRowBytes));
        }
    }
};

template <typename F>
double BestSeconds(F&& run, int repeats) {
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        auto start = std::chrono::steady_clock::now();
        run();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (s < best) best = s;
    }
    return best;
}

}  // namespace

int main() {
    const int32_t modes[] = {1, 2, 9, 12, 23, 39, 54};
    const double megapixels = double(kWidth) * kHeight / 1e6;
    std::printf("glue step, %d x %d RGB, host output row by row; best of several runs\n", kWidth, kHeight);
    std::printf("%-6s %-14s %12s %12s %12s %12s\n", "depth", "mode", "per-pixel", "ratio", "planned", "ratio");
    for (bool sixteen : {false, true}) {
        Bench b(sixteen);
        double copy = BestSeconds([&] { b.CopyRows(); }, 20);
        std::printf("%-6s %-14s %9.1f MP/s %12s\n", sixteen ? "16" : "8", "plain copy", megapixels / copy, "1.0");
        for (int32_t mode : modes) {
            double each = BestSeconds([&] { b.GlueEveryPixel(mode); }, 3);
            double planned = BestSeconds([&] { b.GluePlannedRows(mode); }, 3);
            std::printf("%-6s %-14s %9.1f MP/s %11.1fx %7.1f MP/s %11.1fx\n", sixteen ? "16" : "8", GlueModeName(mode),
                        megapixels / each, each / copy, megapixels / planned, planned / copy);
        }
    }
    return 0;
}
