// Local contrast as alpha: the magnitude of a 4-neighbour Laplacian of brightness.
#include "image/neighbourhood.h"

#include "ground/rects.h"
#include "image/accessors.h"

namespace qf {

namespace {

// The three weights sum to 255 before the shift by 8, so equal channels come out just under their
// value: (255, 255, 255) gives 65025 >> 8 = 254, and 16-bit channels give proportionally larger
// results.
int32_t Brightness(int32_t c0, int32_t c1, int32_t c2) { return (77 * c0 + 150 * c1 + 28 * c2) >> 8; }

// The array starts zeroed, so the signed 16x3 kind, read through its three-channel accessor,
// leaves channel 3 at 0; only the first three channels feed the brightness.
int32_t PixelBrightness(const ImageBuffer* b, int32_t level, int32_t x, int32_t y) {
    int32_t c[4] = {};
    if (b->kind == kPixelSigned16x3)
        GetPixelRGB16(x, y, b, level, &c[0], &c[1], &c[2]);
    else
        GetPixel(x, y, b, level, &c[0], &c[1], &c[2], &c[3]);
    return Brightness(c[0], c[1], c[2]);
}

// |sum| limited to 0..fullScale; a magnitude beyond 32 bits counts as 0.
int32_t Magnitude(int64_t laplacian, int32_t fullScale) {
    // The absolute value is taken in 64 bits before the limit: with fullScale 255, a Laplacian of
    // -300 gives 300, which becomes 255.
    int64_t m = laplacian < 0 ? -laplacian : laplacian;
    if (m > INT32_MAX) return 0;
    return m > fullScale ? fullScale : int32_t(m);
}

}  // namespace

void NeighbourhoodPass3x3(ImageBuffer* b, int32_t level, uint8_t useLevelFactor, int32_t factor, const Rect16* rect) {
    if (rect == nullptr || !HasPixels(b)) return;
    // Only the kinds with colour channels: the one-channel kinds would be read past their level.
    if (b->kind != kPixelRGBA8 && b->kind != kPixelRGBA16 && b->kind != kPixelSigned16x3) return;
    // The ceiling for the new channel 3 follows the kind: 255 for RGBA8, 32768 for RGBA16 and
    // 65535 for the signed 16x3 kind.
    const int32_t fullScale = b->kind == kPixelRGBA8 ? 255 : (b->kind == kPixelRGBA16 ? 32768 : 65535);
    Rect16 bounds, r = *rect;
    LevelRect(b, level, &bounds);
    // Only the centre positions are clipped to the level; the four neighbours of an edge pixel
    // still lie one step outside it.
    RectClip(&r, &bounds);
    // With useLevelFactor the multiplier is 2 to the level, with the level held to 0..30: level 3
    // gives 8 and level 40 gives 2^30. Otherwise the caller's factor is used as given.
    const int64_t f = useLevelFactor ? (int64_t(1) << (level < 0 ? 0 : (level > 30 ? 30 : level))) : factor;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) {
            const int64_t centre = PixelBrightness(b, level, x, y);
            const int64_t around = int64_t(PixelBrightness(b, level, x, y - 1)) + PixelBrightness(b, level, x, y + 1) +
                                   PixelBrightness(b, level, x - 1, y) + PixelBrightness(b, level, x + 1, y);
            // Worked case: centre 100 and neighbours 110, 90, 100, 120 give 420 - 400 = 20; with f
            // = 8 that is 160, which stays under 255 for RGBA8.
            const int32_t value = Magnitude((around - 4 * centre) * f, fullScale);
            int32_t c[4] = {};
            if (b->kind == kPixelSigned16x3)
                GetPixelRGB16(x, y, b, level, &c[0], &c[1], &c[2]);
            else
                GetPixel(x, y, b, level, &c[0], &c[1], &c[2], &c[3]);
            // The first three channels are written back as they were just read, so only channel 3
            // changes.
            SetPixel(x, y, b, level, c[0], c[1], c[2], value);
        }
    }
}

void NeighbourhoodPassLevel(void*, ImageBuffer* b, int32_t level, uint8_t useLevelFactor) {
    Rect16 r;
    LevelRect(b, level, &r);
    // The pass covers the whole level, and the factor is 1 whenever useLevelFactor is clear.
    NeighbourhoodPass3x3(b, level, useLevelFactor, 1, &r);
}

void NeighbourhoodPassToAlpha(void*, const ImageBuffer* source, int32_t level, int32_t factor, const Rect16* rect,
                              ImageBuffer* target) {
    if (rect == nullptr || target == nullptr) return;
    Rect16 bounds, r = *rect;
    // The rect is clipped to the source level only; the target is written at the same coordinates.
    LevelRect(source, level, &bounds);
    RectClip(&r, &bounds);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) {
            const int64_t centre = GetPixelGrey8(x, y, source, level);
            const int64_t around = int64_t(GetPixelGrey8(x + 1, y, source, level)) + GetPixelGrey8(x - 1, y, source, level) +
                                   GetPixelGrey8(x, y + 1, source, level) + GetPixelGrey8(x, y - 1, source, level);
            // Each result is limited to 0..255 and becomes the alpha byte of the target pixel.
            SetAlpha8(x, y, target, level, uint8_t(Magnitude((around - 4 * centre) * factor, 255)));
        }
    }
}

}  // namespace qf
