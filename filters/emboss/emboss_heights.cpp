#include "filters/emboss/emboss_heights.h"

#include <type_traits>

#include "filters/emboss/emboss_parameters.h"
#include "image/pixel_address.h"

namespace qf {

namespace {

constexpr float kInverse16 = 1.0f / 32768.0f;

template <int32_t kMode, int32_t kMiddle>
inline int32_t Height(int32_t r, int32_t g, int32_t b) {
    if constexpr (kMode == kEmbossSourceGrey) return (77 * r + 150 * g + 28 * b) >> 8;
    if constexpr (kMode == kEmbossSourceRed) return r;
    if constexpr (kMode == kEmbossSourceGreen) return g;
    if constexpr (kMode == kEmbossSourceBlue) return b;
    if constexpr (kMode == kEmbossSourceProduct) {
        if constexpr (kMiddle == 128) return (r - kMiddle) * (g - kMiddle) * (b - kMiddle) / 16384 + kMiddle;
        // A host may deliver 16-bit samples above full scale; limited to it, no product leaves 32 bits.
        r = r < 2 * kMiddle ? r : 2 * kMiddle;
        g = g < 2 * kMiddle ? g : 2 * kMiddle;
        b = b < 2 * kMiddle ? b : 2 * kMiddle;
        return (r - kMiddle) * (g - kMiddle) / 16384 * (b - kMiddle) / 16384 + kMiddle;
    }
    return 0;
}

// A float sample on the 16-bit scale; what is not a number counts as 0.
inline int32_t FloatTo16(float v) {
    const float f = v * 32768.0f;
    return f > 0.0f ? (f < 32768.0f ? int32_t(f) : 32768) : 0;
}

template <int32_t kMode>
void ExtractRow(ImageBuffer* store, int32_t level, int32_t y, int32_t x0, int32_t x1) {
    switch (store->kind) {
        case kPixelRGBA8:
            ForEachRun<uint32_t>(store, level, y, x0, x1, [](uint32_t* p, int32_t, int32_t n) {
                for (int32_t i = 0; i < n; ++i) {
                    const uint32_t w = p[i];
                    const int32_t h =
                        Height<kMode, 128>(int32_t(w >> 24), int32_t((w >> 16) & 255), int32_t((w >> 8) & 255));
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

// A height on the plane's scale, as the melt's copy of a row gives it: 256 h at 8 bits; 2 h on the 16-bit
// scale, full from 32767 on.
inline uint16_t PlaneValue8(int32_t h) { return uint16_t((h & 255) * 256); }
inline uint16_t PlaneValue16(int32_t h) { return h >= 32767 ? 65535 : uint16_t(h < 0 ? 0 : 2 * h); }

template <int32_t kMode>
void HeightRowIntoPlane(const ImageBuffer* store, ImageBuffer* plane, int32_t level, int32_t y, int32_t x0,
                        int32_t x1) {
    switch (store->kind) {
        case kPixelRGBA8:
            ForEachRunPair<uint32_t, 1, uint16_t, 1>(store, plane, level, y, x0, x1,
                                                     [](uint32_t* p, uint16_t* q, int32_t, int32_t n) {
                for (int32_t i = 0; i < n; ++i) {
                    const uint32_t w = p[i];
                    q[i] = PlaneValue8(
                        Height<kMode, 128>(int32_t(w >> 24), int32_t((w >> 16) & 255), int32_t((w >> 8) & 255)));
                }
            });
            break;
        case kPixelRGBA16:
            ForEachRunPair<uint16_t, 4, uint16_t, 1>(store, plane, level, y, x0, x1,
                                                     [](uint16_t* p, uint16_t* q, int32_t, int32_t n) {
                for (int32_t i = 0; i < n; ++i, p += 4) q[i] = PlaneValue16(Height<kMode, 16384>(p[0], p[1], p[2]));
            });
            break;
        case kPixelRGBAFloat:
            ForEachRunPair<float, 4, uint16_t, 1>(store, plane, level, y, x0, x1,
                                                  [](float* p, uint16_t* q, int32_t, int32_t n) {
                for (int32_t i = 0; i < n; ++i, p += 4)
                    q[i] = PlaneValue16(Height<kMode, 16384>(FloatTo16(p[0]), FloatTo16(p[1]), FloatTo16(p[2])));
            });
            break;
        default: break;
    }
}

template <int32_t kMode>
void ExtractRect(ImageBuffer* store, int32_t level, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    for (int32_t y = top; y < bottom; ++y) ExtractRow<kMode>(store, level, y, left, right);
}

// Calls work with the mode as a compile-time constant, so each mode's row loop is its own; nothing for the
// colour source (5) or any other value.
template <typename Work>
void WithMode(int32_t mode, Work work) {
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
    if (!HasPixels(store) || level < 0 || level > store->lastLevel) return;
    const int32_t left = rect.left < 0 ? 0 : rect.left;
    const int32_t top = rect.top < 0 ? 0 : rect.top;
    const int32_t right = rect.right > store->rowLength[level] ? store->rowLength[level] : rect.right;
    const int32_t bottom = rect.bottom > store->levelHeight[level] ? store->levelHeight[level] : rect.bottom;
    if (left >= right || top >= bottom) return;
    WithMode(mode, [&](auto m) { ExtractRect<decltype(m)::value>(store, level, left, top, right, bottom); });
}

void CopyHeightRowToPlane(const ImageBuffer* store, ImageBuffer* plane, int32_t level, int32_t y, int32_t x0,
                          int32_t x1, int32_t mode) {
    if (!HasPixels(store) || !HasPixels(plane) || plane->bytesPerPixel != 2 || level < 0 || level > store->lastLevel ||
        level > plane->lastLevel || store->rowLength[level] != plane->rowLength[level] ||
        store->levelHeight[level] != plane->levelHeight[level] || y < 0 || y >= store->levelHeight[level])
        return;
    if (x0 < 0) x0 = 0;
    if (x1 > store->rowLength[level]) x1 = store->rowLength[level];
    if (x0 >= x1) return;
    WithMode(mode, [&](auto m) { HeightRowIntoPlane<decltype(m)::value>(store, plane, level, y, x0, x1); });
}

}  // namespace qf
