// Throughput of the glue-and-store step beside its floor, a copy of the same pixel format from main memory.
// Renders a 2048 x 1024 RGB image row by row into the host's output buffer, as the incremental renderers do,
// three ways: StoreEffectPixel (the per-pixel contract, which re-reads the format on every call), a plan made
// once per row with the per-pixel step, and the row's glue and store chosen once (GlueStoreSpan). Host input
// and output are flushed from the caches before every glue run, so the glue reads and writes main memory like
// the floor; the floor copies rows of the same width through two buffers each twice the last-level cache, so
// no row of one pass is cached in the next. One thread; every buffer is made before timing; the floor and
// the three ways alternate round by round after a warm-up round; megapixels per second, minimum and median,
// and the median time of each over the floor's.
#include <emmintrin.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "bench/bench_timing.h"
#include "blend/glue.h"
#include "tests/unit/shell_test_support.h"

using namespace qf;
using qf::bench::Alternate;
using qf::bench::TimeOnce;
using qf::bench::Timings;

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

    // The host's pixels leave every cache, as a large document's would be.
    void Flush() {
        for (const std::vector<uint8_t>* v : {&in, &out})
            for (size_t i = 0; i < v->size(); i += 64) _mm_clflush(v->data() + i);
        _mm_mfence();
    }
};

// Rows of one image width copied through buffers far larger than the last-level cache.
struct MainMemoryCopy {
    std::vector<uint8_t> from, to;
    size_t rowBytes;
    size_t rows;

    MainMemoryCopy(size_t bytes, size_t rowLength) : rowBytes(rowLength), rows(bytes / rowLength) {
        from.assign(rows * rowBytes, 0x5A);
        to.assign(rows * rowBytes, 0);
    }
    void Run() {
        for (size_t y = 0; y < rows; ++y) std::memcpy(&to[y * rowBytes], &from[y * rowBytes], rowBytes);
    }
};

// Twice the last-level cache per buffer, at least 256 MiB.
size_t FloorBufferBytes(size_t* cache) {
    const int64_t reported = sysconf(_SC_LEVEL3_CACHE_SIZE);
    *cache = reported > 0 ? size_t(reported) : 0;
    return std::max<size_t>(2 * *cache, size_t(256) << 20);
}

}  // namespace

int main(int argc, char** argv) {
    // glue_bench [--rounds N]
    int32_t rounds = 5;
    for (int i = 1; i < argc; ++i) qf::bench::TakeRounds(argc, argv, &i, &rounds);
    const int32_t modes[] = {1, 2, 9, 12, 23, 39, 54};
    const double megapixels = double(kWidth) * kHeight / 1e6;
    size_t cache = 0;
    const size_t floorBytes = FloorBufferBytes(&cache);
    std::printf("glue step, %d x %d RGB, host output row by row, one thread; warm-up round, then %d rounds\n",
                kWidth, kHeight, rounds);
    std::printf("floor: copy of rows of the same width through 2 x %zu MiB (last-level cache %zu MiB)\n",
                floorBytes >> 20, cache >> 20);
    std::printf("MP/s, min / median; x floor: median time over the floor's\n\n");
    std::printf("%-6s %-13s %19s %6s %19s %6s %19s %6s\n", "depth", "mode", "per-pixel", "x", "planned per pixel",
                "x", "span", "x");
    for (bool sixteen : {false, true}) {
        Bench b(sixteen);
        MainMemoryCopy copy(floorBytes, size_t(b.host.inRowBytes));
        const double floorMegapixels = double(copy.rows) * kWidth / 1e6;
        constexpr size_t kWays = 3;
        const size_t n = std::size(modes);
        Timings floor;
        std::vector<Timings> t(n * kWays);
        std::vector<qf::bench::Contender> contenders{{&floor, [&] { return TimeOnce([&] { copy.Run(); }); }}};
        for (size_t i = 0; i < n; ++i) {
            const int32_t mode = modes[i];
            const std::function<void()> ways[kWays] = {[&b, mode] { b.GlueEveryPixel(mode); },
                                                       [&b, mode] { b.GluePlannedRows(mode); },
                                                       [&b, mode] { b.GlueSpanRows(mode); }};
            for (size_t w = 0; w < kWays; ++w)
                contenders.push_back({&t[i * kWays + w], [&b, way = ways[w]] {
                                          b.Flush();
                                          return TimeOnce(way);
                                      }});
        }
        Alternate(rounds, contenders);
        // The floor's time for the glue's megapixels.
        const double floorMedian = floor.Median() * megapixels / floorMegapixels;
        const char* depth = sixteen ? "16" : "8";
        std::printf("%-6s %-13s %8.1f / %8.1f %6s\n", depth, "floor copy", floorMegapixels / floor.Min(),
                    floorMegapixels / floor.Median(), "1.0");
        for (size_t i = 0; i < n; ++i) {
            std::printf("%-6s %-13s", depth, GlueModeName(modes[i]));
            for (size_t w = 0; w < kWays; ++w) {
                const Timings& x = t[i * kWays + w];
                std::printf(" %8.1f / %8.1f %5.1fx", megapixels / x.Min(), megapixels / x.Median(),
                            x.Median() / floorMedian);
            }
            std::printf("\n");
        }
    }
    return 0;
}
