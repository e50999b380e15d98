// Fuzz target of the host-record checks: a record from the bytes (image mode, depth, plane count, filter case,
// transparency index, rectangles, plane ranges, row and column bytes). Whatever the checks accept is delivered
// in buffers of exactly the bytes the record describes, starting at an odd address when the bytes say so, and
// read and written the way the framework's renders do: the tile pass's import and stores, the row renderers'
// span step, the preview's span step. The sanitizers report any byte touched outside the buffers and any
// misaligned access.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "blend/glue.h"
#include "ground/host_record_check.h"
#include "ground/rects.h"
#include "image/import.h"
#include "tests/unit/shell_test_support.h"

namespace {

using namespace qf;

void Check(bool condition) {
    if (!condition) std::abort();
}

// Mostly values a host sends, sometimes anything.
int16_t Mode(FuzzedDataProvider& in) {
    static constexpr int16_t kModes[] = {0, 1, 2, 3, 7, 10, 11, 16, 17};
    return in.ConsumeBool() ? in.PickValueInArray(kModes) : in.ConsumeIntegral<int16_t>();
}
int32_t Depth(FuzzedDataProvider& in) {
    static constexpr int32_t kDepths[] = {0, 1, 8, 16, 32};
    return in.ConsumeBool() ? in.PickValueInArray(kDepths) : in.ConsumeIntegral<int32_t>();
}
int16_t Small(FuzzedDataProvider& in, int16_t low, int16_t high) {
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<int16_t>(low, high) : in.ConsumeIntegral<int16_t>();
}
Rect16 SmallRect(FuzzedDataProvider& in) {
    const int16_t top = in.ConsumeIntegralInRange<int16_t>(-4, 40);
    const int16_t left = in.ConsumeIntegralInRange<int16_t>(-4, 40);
    return Rect16{top, left, int16_t(top + in.ConsumeIntegralInRange<int16_t>(-2, 24)),
                  int16_t(left + in.ConsumeIntegralInRange<int16_t>(-2, 24))};
}
// Row bytes near what a row of the rectangle needs at some sample size, or anything.
int32_t RowBytes(FuzzedDataProvider& in, const Rect16& r, int32_t planes) {
    if (!in.ConsumeBool()) return in.ConsumeIntegral<int32_t>();
    const int32_t sample = in.PickValueInArray({1, 2, 4});
    return std::max(0, RectWidth(r)) * std::max(0, planes) * sample + in.ConsumeIntegralInRange<int32_t>(-3, 5);
}

// A delivered buffer of rows x rowBytes bytes, filled from the input, that ends where the sanitizer's red zone
// begins; offset 1 starts it at an odd address.
struct Delivered {
    std::unique_ptr<uint8_t[]> block;
    uint8_t* data = nullptr;

    void Make(FuzzedDataProvider& in, const Rect16& r, int32_t rowBytes, bool odd) {
        if (RectIsEmpty(&r)) return;
        const size_t bytes = size_t(RectHeight(r)) * size_t(rowBytes);
        const size_t offset = odd ? 1 : 0;
        block.reset(new uint8_t[bytes + offset]);
        data = block.get() + offset;
        const std::vector<uint8_t> fill = in.ConsumeBytes<uint8_t>(bytes);
        std::memset(data, 0x5A, bytes);
        if (!fill.empty()) std::memcpy(data, fill.data(), fill.size());
    }
};

// The tile pass: the grown square imported from the delivered input, then the output area stored row by row
// through the span store the plan picks, as the edge filter's kernel frame addresses it.
void TilePass(FuzzedDataProvider& in, test::ShellFixture& f) {
    HostFilterRecord& h = f.host;
    const int32_t side = in.ConsumeIntegralInRange<int32_t>(1, 48);
    const int32_t apron = in.ConsumeIntegralInRange<int32_t>(0, (side - 1) / 2);
    const int16_t top = in.ConsumeIntegralInRange<int16_t>(-8, 40), left = in.ConsumeIntegralInRange<int16_t>(-8, 40);
    const Rect16 grown{top, left, int16_t(top + side), int16_t(left + side)};
    ImageBuffer square;
    InitImageBuffer(&square, f.host.bufferProcs, &ImagesOf(f.work.get())->kernelTable);
    Check(CreatePlainImage(&square, side, side, HostPixelFormat(&f.host), 0));
    ImportHostRect(&f.host, &square, &grown);
    FreeImageBuffer(&square);

    GluePlan plan;
    PlanGlue(&f.globals, &plan);
    const int32_t rows = std::min(RectHeight(h.outRect), side - 2 * apron);
    const int32_t columns = std::min(RectWidth(h.outRect), side - 2 * apron);
    if (rows < 1 || columns < 1) return;
    const int64_t sampleBytes = HostSampleBits(&h) / 8;
    const int64_t columnBytes = h.outColumnBytes > 0 ? h.outColumnBytes : int64_t(plan.outputStride) * sampleBytes;
    const size_t n = size_t(columns);
    std::vector<int32_t> e(3 * n), alpha(n);
    std::vector<float> ef(3 * n), af(n);
    for (size_t i = 0; i < e.size(); ++i) e[i] = in.ConsumeIntegralInRange<int32_t>(0, plan.maximum);
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = in.ConsumeIntegralInRange<int32_t>(0, plan.maximum);
    for (size_t i = 0; i < ef.size(); ++i) ef[i] = in.ConsumeFloatingPoint<float>();
    for (size_t i = 0; i < af.size(); ++i) af[i] = in.ConsumeProbability<float>();
    for (int32_t y = 0; y < rows; ++y) {
        GluePlace place;
        place.output = static_cast<uint8_t*>(h.outData) + int64_t(y) * h.outRowBytes;
        place.maskX = 0;
        place.maskY = y;
        place.captureX = 0;
        place.captureY = y;
        place.outputColumnBytes = columnBytes;
        if (plan.depth == kGlueDepthFloat) StoreFloatSpanFor(plan)(plan, place, ef.data(), af.data(), columns);
        else StoreSpanFor(plan)(plan, place, e.data(), alpha.data(), columns);
    }
}

// The span step over every row of the output rectangle: the row renderers' (the host's output holds one row)
// and the preview's (it holds the whole area); both ask for input of the output's size.
void SpanRows(FuzzedDataProvider& in, test::ShellFixture& f) {
    const int32_t width = RectWidth(f.host.outRect);
    const int32_t rows = f.parameters.words[kWordOutputTarget] == kTargetPreview ? RectHeight(f.host.outRect) : 1;
    if (width < 1) return;
    GluePlan plan;
    PlanGlue(&f.globals, &plan);
    std::vector<EffectColor> effects(static_cast<size_t>(width));
    for (int32_t y = 0; y < rows; ++y) {
        for (EffectColor& c : effects) {
            c = EffectColor{in.ConsumeFloatingPoint<float>(), in.ConsumeProbability<float>(),
                            in.ConsumeFloatingPoint<float>(), in.ConsumeProbability<float>()};
        }
        GlueStoreSpan(plan, 0, y, effects.data(), width);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    test::ShellFixture f;
    HostFilterRecord& h = f.host;
    h.imageMode = Mode(in);
    h.depth = Depth(in);
    h.planes = Small(in, -1, 6);
    h.filterCase = in.ConsumeIntegralInRange<int16_t>(0, 7);
    h.inLayerPlanes = Small(in, -1, 6);
    h.outLayerPlanes = in.ConsumeBool() ? h.inLayerPlanes : Small(in, -1, 6);

    const ResultCode record = CheckHostRecord(&h);
    if (record == kResultOk) {
        const HostImageFormat* format = FindHostImageFormat(h.imageMode);
        Check(format != nullptr && HostSampleBits(&h) == format->depth && h.planes >= format->colourPlanes);
    }

    const int32_t path = in.ConsumeIntegralInRange<int32_t>(0, 2);  // tile pass, row spans, preview spans
    h.outRect = SmallRect(in);
    h.inRect = path == 0 ? SmallRect(in) : h.outRect;
    const bool oddRows = in.ConsumeBool();
    auto planeRange = [&](int16_t* lo, int16_t* hi) {
        const bool all = in.ConsumeBool();
        *lo = all ? 0 : Small(in, -1, 6);
        *hi = all ? int16_t(h.planes - 1) : Small(in, -1, 6);
    };
    planeRange(&h.inLoPlane, &h.inHiPlane);
    planeRange(&h.outLoPlane, &h.outHiPlane);
    h.inRowBytes = RowBytes(in, h.inRect, h.planes);
    h.outRowBytes = RowBytes(in, h.outRect, h.planes);
    h.inColumnBytes = in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange<int32_t>(-1, 30);
    h.outColumnBytes = in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange<int32_t>(-1, 30);
    // Only what the checks accept is ever handed to a render, so only that gets buffers of its size; until
    // then the data pointers are placeholders, which the checks test for null only.
    h.inData = h.outData = &h;
    if (CheckHostDelivery(&h) != kResultOk) return 0;
    Check(record == kResultOk);
    auto bytes = [](const Rect16& r, int32_t rowBytes) {
        return RectIsEmpty(&r) ? 0 : int64_t(RectHeight(r)) * rowBytes;
    };
    constexpr int64_t kLargestBuffer = 4 << 20;  // larger rows test nothing more, only slower
    if (bytes(h.inRect, h.inRowBytes) > kLargestBuffer || bytes(h.outRect, h.outRowBytes) > kLargestBuffer) return 0;
    Delivered input, output;
    input.Make(in, h.inRect, h.inRowBytes, oddRows);
    output.Make(in, h.outRect, h.outRowBytes, oddRows);
    h.inData = input.data;
    h.outData = output.data;
    Check(CheckHostDelivery(&h) == kResultOk);

    f.parameters.words[kWordGlueMode] = in.ConsumeIntegralInRange<int32_t>(0, 63);
    f.parameters.words[kWordOutputTarget] = path == 2 ? kTargetPreview : kTargetHost;
    f.globals.workBottom = RectHeight(h.outRect) - 1;
    f.globals.workRight = RectWidth(h.outRect) - 1;
    if (path == 0) TilePass(in, f);
    else SpanRows(in, f);
    return 0;
}
