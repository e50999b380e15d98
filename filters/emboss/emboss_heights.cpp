/*
 * Computes one height per pixel of an image store, either written back into each pixel's fourth
 * channel or into a separate height image. ExtractHeightSource works in place: the mode becomes a
 * template argument, and each row is walked run by run for the store's pixel kind. ExtractHeights
 * fills a one-channel image of kind HeightsKindFor(store kind) with the same level sizes. It picks
 * one lane function for the processor and splits the rows into jobs of 16. HeightRowValues gives
 * plane-scale values for part of one row, with no clipping and no jobs.
 */
#include "filters/emboss/emboss_heights.h"

#include <type_traits>

#include "filters/emboss/emboss_lanes.h"
#include "filters/emboss/emboss_parameters.h"
#include "image/pixel_address.h"
#include "platform/jobs.h"

namespace qf {

namespace {

// Takes a 16-bit-scale height back to the float scale, so 16384 becomes 0.5.
constexpr float kInverse16 = 1.0f / 32768.0f;

template <int32_t kMode>
void ExtractRow(ImageBuffer* store, int32_t level, int32_t y, int32_t x0, int32_t x1) {
    // Any other kind matches no case and is left unchanged.
    switch (store->kind) {
        case kPixelRGBA8:
            ForEachRun<uint32_t>(store, level, y, x0, x1, [](uint32_t* p, int32_t, int32_t n) {
                for (int32_t i = 0; i < n; ++i) {
                    const uint32_t w = p[i];
                    const int32_t h =
                        Height<kMode, 128>(int32_t(w >> 24), int32_t((w >> 16) & 255), int32_t((w >> 8) & 255));
                    // Red, green and blue sit in the top three bytes and stay as they are; only
                    // the low byte takes the height. Mode 1 on white gives (77 + 150 + 28) x 255
                    // >> 8 = 254.
                    p[i] = (w & 0xFFFFFF00u) | uint32_t(h & 255);
                }
            });
            break;
        case kPixelRGBA16:
            ForEachRun<uint16_t, 4>(store, level, y, x0, x1, [](uint16_t* p, int32_t, int32_t n) {
                for (int32_t i = 0; i < n; ++i, p += 4) p[3] = uint16_t(Height<kMode, 16384>(p[0], p[1], p[2]));
            });
            break;
        case kPixelRGBAFloat:
            ForEachRun<float, 4>(store, level, y, x0, x1, [](float* p, int32_t, int32_t n) {
                for (int32_t i = 0; i < n; ++i, p += 4)
                    p[3] = float(Height<kMode, 16384>(FloatTo16(p[0]), FloatTo16(p[1]), FloatTo16(p[2]))) * kInverse16;
            });
            break;
        default: break;
    }
}

template <int32_t kMode>
void ExtractRect(ImageBuffer* store, int32_t level, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The bounds come in already clipped, and rows run from top to bottom - 1.
    for (int32_t y = top; y < bottom; ++y) ExtractRow<kMode>(store, level, y, left, right);
}

// Calls work with the mode as a compile-time constant, so each mode's row loop is its own; nothing for the
// colour source (5) or any other value.
template <typename Work>
void WithMode(int32_t mode, Work work) {
    // The colour source and any unlisted value match no case, so no work is run and the store is
    // untouched.
    switch (mode) {
        case kEmbossSourceGrey: return work(std::integral_constant<int32_t, kEmbossSourceGrey>{});
        case kEmbossSourceRed: return work(std::integral_constant<int32_t, kEmbossSourceRed>{});
        case kEmbossSourceGreen: return work(std::integral_constant<int32_t, kEmbossSourceGreen>{});
        case kEmbossSourceBlue: return work(std::integral_constant<int32_t, kEmbossSourceBlue>{});
        case kEmbossSourceProduct: return work(std::integral_constant<int32_t, kEmbossSourceProduct>{});
        default: return;
    }
}

}  // namespace

void ExtractHeightSource(ImageBuffer* store, const Rect16& rect, int32_t level, int32_t mode) {
    // An empty store, or a level outside 0..lastLevel, writes nothing.
    if (!HasPixels(store) || level < 0 || level > store->lastLevel) return;
    // Clips to the level: rect {-4, -4, 10, 10} starts at 0, 0, and its right and bottom end at
    // most at the level's row length and height.
    const int32_t left = rect.left < 0 ? 0 : rect.left;
    const int32_t top = rect.top < 0 ? 0 : rect.top;
    const int32_t right = rect.right > store->rowLength[level] ? store->rowLength[level] : rect.right;
    const int32_t bottom = rect.bottom > store->levelHeight[level] ? store->levelHeight[level] : rect.bottom;
    if (left >= right || top >= bottom) return;
    // The lambda's argument is an integral_constant, so decltype(m)::value passes the mode to
    // ExtractRect as a compile-time constant.
    WithMode(mode, [&](auto m) { ExtractRect<decltype(m)::value>(store, level, left, top, right, bottom); });
}

namespace {

// The lanes' index of a store kind, -1 for a kind that holds no colours.
int32_t StoreKindIndex(const ImageBuffer* store) {
    switch (store->kind) {
        case kPixelRGBA8: return kStoreRGBA8;
        case kPixelRGBA16: return kStoreRGBA16;
        case kPixelRGBAFloat: return kStoreFloat;
        default: return -1;
    }
}

// Modes 1..4 and 6 make heights of their own; the colour source's and values outside the list take channel 3.
int32_t LaneMode(int32_t mode) {
    // Mode 3 stays 3, while mode 5 or 9 becomes 0, the lane that copies the fourth channel.
    return mode >= kEmbossSourceGrey && mode <= kEmbossSourceProduct && mode != kEmbossSourceColor ? mode : 0;
}

}  // namespace

int32_t HeightsKindFor(int32_t storeKind) { return storeKind == kPixelRGBA8 ? kPixelGrey8 : kPixelChannel16; }

namespace {

// Rows of heights one job extracts: enough to outweigh handing out the job, few enough to share among workers.
constexpr int32_t kHeightRowsPerJob = 16;

struct HeightsArea {
    const ImageBuffer* store;
    ImageBuffer* heights;
    SourceHeightsFunction extract;
    int32_t level, left, top, right, bottom;
};

// Rows of one job: each height comes from its own pixel alone, so the rows are independent.
void ExtractHeightRows(void* context, int32_t index, int32_t) {
    const auto* a = static_cast<const HeightsArea*>(context);
    // With 40 rows there are three jobs, and the last one covers top + 32 to top + 39.
    const int32_t first = a->top + index * kHeightRowsPerJob;
    const int32_t end = first + kHeightRowsPerJob < a->bottom ? first + kHeightRowsPerJob : a->bottom;
    for (int32_t y = first; y < end; ++y) {
        for (int32_t x = a->left; x < a->right;) {
            int32_t runA, runB;
            const uint8_t* p = RunBytes(a->store, a->level, x, y, &runA);
            uint8_t* q = RunBytes(a->heights, a->level, x, y, &runB);
            // The two buffers may break a row into runs of different lengths. Taking the shorter
            // run keeps both pointers inside their runs, and the next check stops the run at the
            // rect's right edge.
            int32_t n = runA < runB ? runA : runB;
            if (n > a->right - x) n = a->right - x;
            a->extract(p, n, q);
            x += n;
        }
    }
}

}  // namespace

void ExtractHeights(const ImageBuffer* store, const Rect16& rect, int32_t level, int32_t mode, ImageBuffer* heights) {
    const int32_t kind = HasPixels(store) ? StoreKindIndex(store) : -1;
    // The height image must have the kind HeightsKindFor gives for this store and the same row
    // length and height at this level. Otherwise nothing is written.
    if (kind < 0 || !HasPixels(heights) || heights->kind != HeightsKindFor(store->kind) || level < 0 ||
        level > store->lastLevel || level > heights->lastLevel || heights->rowLength[level] != store->rowLength[level] ||
        heights->levelHeight[level] != store->levelHeight[level])
        return;
    // The lane function is looked up once for the whole area, by store kind and LaneMode.
    HeightsArea area{store, heights, EmbossLanesForProcessor().sourceHeights[kind][LaneMode(mode)], level,
                     rect.left < 0 ? 0 : rect.left, rect.top < 0 ? 0 : rect.top,
                     rect.right > store->rowLength[level] ? store->rowLength[level] : rect.right,
                     rect.bottom > store->levelHeight[level] ? store->levelHeight[level] : rect.bottom};
    if (area.left >= area.right || area.top >= area.bottom) return;
    // Rounds the job count up, so a last partial block of rows still gets its own job.
    const int32_t jobs = (area.bottom - area.top + kHeightRowsPerJob - 1) / kHeightRowsPerJob;
    platform::JobCost cost{};
    platform::RunMeasuredJobs(jobs, platform::WorkerCount(), ExtractHeightRows, &area, &cost);
}

void HeightRowValues(const ImageBuffer* store, int32_t level, int32_t y, int32_t x0, int32_t x1, int32_t mode,
                     uint16_t* out) {
    if (x0 >= x1) return;
    const int32_t kind = StoreKindIndex(store);
    // A store without colours gives zeros for the whole span.
    if (kind < 0) {
        for (int32_t x = x0; x < x1; ++x) out[x - x0] = 0;
        return;
    }
    const HeightsFunction heights = EmbossLanesForProcessor().heights[kind][LaneMode(mode)];
    for (int32_t x = x0; x < x1;) {
        int32_t n;
        const uint8_t* p = RunBytes(store, level, x, y, &n);
        // A run is cut at x1, so heights never writes past out[x1 - x0 - 1].
        if (n > x1 - x) n = x1 - x;
        heights(p, n, out + (x - x0));
        x += n;
    }
}

}  // namespace qf
