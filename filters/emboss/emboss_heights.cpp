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

// The height a mode makes of one pixel; the fourth channel as it stands for a mode that makes none.
template <int32_t kMode>
inline uint16_t PlaneValueOf(uint32_t w) {
    if constexpr (kMode == 0) return PlaneValue8(int32_t(w & 255));
    return PlaneValue8(Height<kMode, 128>(int32_t(w >> 24), int32_t((w >> 16) & 255), int32_t((w >> 8) & 255)));
}
template <int32_t kMode>
inline uint16_t PlaneValueOf(const uint16_t* p) {
    if constexpr (kMode == 0) return PlaneValue16(p[3]);
    return PlaneValue16(Height<kMode, 16384>(p[0], p[1], p[2]));
}
template <int32_t kMode>
inline uint16_t PlaneValueOf(const float* p) {
    if constexpr (kMode == 0) return PlaneValue16(FloatTo16(p[3]));
    return PlaneValue16(Height<kMode, 16384>(FloatTo16(p[0]), FloatTo16(p[1]), FloatTo16(p[2])));
}

template <int32_t kMode>
void HeightRow(const ImageBuffer* store, int32_t level, int32_t y, int32_t x0, int32_t x1, uint16_t* out) {
    switch (store->kind) {
        case kPixelRGBA8:
            ForEachRun<uint32_t>(store, level, y, x0, x1, [&](uint32_t* p, int32_t x, int32_t n) {
                uint16_t* q = out + (x - x0);
                for (int32_t i = 0; i < n; ++i) q[i] = PlaneValueOf<kMode>(p[i]);
            });
            break;
        case kPixelRGBA16:
            ForEachRun<uint16_t, 4>(store, level, y, x0, x1, [&](uint16_t* p, int32_t x, int32_t n) {
                uint16_t* q = out + (x - x0);
                for (int32_t i = 0; i < n; ++i) q[i] = PlaneValueOf<kMode>(p + 4 * i);
            });
            break;
        case kPixelRGBAFloat:
            ForEachRun<float, 4>(store, level, y, x0, x1, [&](float* p, int32_t x, int32_t n) {
                uint16_t* q = out + (x - x0);
                for (int32_t i = 0; i < n; ++i) q[i] = PlaneValueOf<kMode>(p + 4 * i);
            });
            break;
        default:
            for (int32_t x = x0; x < x1; ++x) out[x - x0] = 0;
            break;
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

void HeightRowValues(const ImageBuffer* store, int32_t level, int32_t y, int32_t x0, int32_t x1, int32_t mode,
                     uint16_t* out) {
    if (x0 >= x1) return;
    // Every mode but the colour source's makes a height of its own.
    if (mode < kEmbossSourceGrey || mode > kEmbossSourceProduct || mode == kEmbossSourceColor)
        return HeightRow<0>(store, level, y, x0, x1, out);
    WithMode(mode, [&](auto m) { HeightRow<decltype(m)::value>(store, level, y, x0, x1, out); });
}

}  // namespace qf
