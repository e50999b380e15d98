// Single-pixel access to an ImageBuffer level, value conversions, and the folding of normalised coordinates.
// The same accessors serve the flat and the tiled form of the record (image/pixel_address.h).
//
// Every accessor takes x, y, the buffer and the level first. Reads ("Get") clamp the point to the level;
// "Set" writes drop points outside the level; "Put" writes skip the coordinate test (the caller guarantees
// the point). Every typed accessor also checks that the buffer has pixels, that the level exists and that
// the buffer's pixels have the accessor's element size: a read of a mismatched buffer gives 0 and a write
// does nothing, so no access ever leaves the pixel block.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "image/image_buffer.h"
#include "image/pixel_address.h"

namespace qf {

namespace detail {

inline bool LevelUsable(const ImageBuffer* b, int32_t level, int32_t bytesPerPixel) {
    return HasPixels(b) && uint32_t(level) <= uint32_t(b->lastLevel) && b->bytesPerPixel == bytesPerPixel;
}
inline bool LevelHasPixels(const ImageBuffer* b, int32_t level) {
    return HasPixels(b) && uint32_t(level) <= uint32_t(b->lastLevel);
}
inline int32_t ClampTo(int32_t v, int32_t last) { return v < 0 ? 0 : (v > last ? last : v); }
inline bool Inside(const ImageBuffer* b, int32_t level, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x <= b->lastX[level] && y <= b->lastY[level];
}
template <typename T, int32_t N = 1>
inline T* Element(const ImageBuffer* b, int32_t level, int32_t x, int32_t y) {
    return PixelAt<T, N>(b, level, x, y);
}
template <typename T, int32_t N = 1>
inline T* ClampedElement(const ImageBuffer* b, int32_t level, int32_t x, int32_t y) {
    return PixelAt<T, N>(b, level, ClampTo(x, b->lastX[level]), ClampTo(y, b->lastY[level]));
}
inline uint32_t PackRGBA8(int32_t c0, int32_t c1, int32_t c2, int32_t c3) {
    return (uint32_t(c0 & 255) << 24) | (uint32_t(c1 & 255) << 16) | (uint32_t(c2 & 255) << 8) | uint32_t(c3 & 255);
}

}  // namespace detail

// --- One-channel accessors (kinds 0, 1, 2 and 5) ---

inline uint8_t GetPixelGrey8(int32_t x, int32_t y, const ImageBuffer* b, int32_t level) {
    if (!detail::LevelUsable(b, level, 1)) return 0;
    return *detail::ClampedElement<uint8_t>(b, level, x, y);
}
inline void SetPixelGrey8(int32_t x, int32_t y, ImageBuffer* b, int32_t level, uint8_t value) {
    if (!detail::LevelUsable(b, level, 1) || !detail::Inside(b, level, x, y)) return;
    *detail::Element<uint8_t>(b, level, x, y) = value;
}
inline uint16_t GetPixelGrey16(int32_t x, int32_t y, const ImageBuffer* b, int32_t level) {
    if (!detail::LevelUsable(b, level, 2)) return 0;
    return *detail::ClampedElement<uint16_t>(b, level, x, y);
}
inline void SetPixelGrey16(int32_t x, int32_t y, ImageBuffer* b, int32_t level, uint16_t value) {
    if (!detail::LevelUsable(b, level, 2) || !detail::Inside(b, level, x, y)) return;
    *detail::Element<uint16_t>(b, level, x, y) = value;
}
inline float GetPixelGreyFloat(int32_t x, int32_t y, const ImageBuffer* b, int32_t level) {
    if (!detail::LevelUsable(b, level, 4)) return 0.0f;
    return *detail::ClampedElement<float>(b, level, x, y);
}
inline void SetPixelGreyFloat(int32_t x, int32_t y, ImageBuffer* b, int32_t level, float value) {
    if (!detail::LevelUsable(b, level, 4) || !detail::Inside(b, level, x, y)) return;
    *detail::Element<float>(b, level, x, y) = value;
}

// The element of the kind as a 32-bit integer: a byte for kinds 0 and 3, the 32-bit word (a float's bits)
// for kinds 5 and 9, an unsigned 16-bit value for the others. Element index rowLength * y + x, which lies
// inside the level for every kind.
int32_t GetChannel(int32_t x, int32_t y, const ImageBuffer* b, int32_t level);
void SetChannel(int32_t x, int32_t y, ImageBuffer* b, int32_t level, int32_t value);
// The byte at x = trunc(W u - 0.5), y = trunc(W v - 0.5), W the level's scale width (for both axes).
uint8_t GetPixelGrey8AtUnit(float u, float v, const ImageBuffer* b, int32_t level);

// --- 32-bit word accessors (kinds 3 and 5) ---

inline uint32_t ReadPixelWord(int32_t x, int32_t y, const ImageBuffer* b, int32_t level) {
    if (!detail::LevelUsable(b, level, 4)) return 0;
    return *detail::ClampedElement<uint32_t>(b, level, x, y);
}
inline void GetPixelWord(int32_t x, int32_t y, const ImageBuffer* b, int32_t level, uint32_t* word) {
    *word = ReadPixelWord(x, y, b, level);
}
inline void SetPixelWord(int32_t x, int32_t y, ImageBuffer* b, int32_t level, uint32_t word) {
    if (!detail::LevelUsable(b, level, 4) || !detail::Inside(b, level, x, y)) return;
    *detail::Element<uint32_t>(b, level, x, y) = word;
}

// --- Multi-channel accessors ---

// Kind 3: channel 0 from bits 24-31 of the word, 1 from 16-23, 2 from 8-15, 3 from 0-7.
inline void GetPixelRGBA8(int32_t x, int32_t y, const ImageBuffer* b, int32_t level, int32_t* c0, int32_t* c1,
                          int32_t* c2, int32_t* c3) {
    uint32_t w = ReadPixelWord(x, y, b, level);
    *c0 = int32_t(w >> 24);
    *c1 = int32_t((w >> 16) & 255);
    *c2 = int32_t((w >> 8) & 255);
    *c3 = int32_t(w & 255);
}
inline void SetPixelRGBA8(int32_t x, int32_t y, ImageBuffer* b, int32_t level, int32_t c0, int32_t c1, int32_t c2,
                          int32_t c3) {
    SetPixelWord(x, y, b, level, detail::PackRGBA8(c0, c1, c2, c3));
}
inline void PutPixelRGBA8(int32_t x, int32_t y, ImageBuffer* b, int32_t level, int32_t c0, int32_t c1, int32_t c2,
                          int32_t c3) {
    if (!detail::LevelUsable(b, level, 4)) return;
    *detail::Element<uint32_t>(b, level, x, y) = detail::PackRGBA8(c0, c1, c2, c3);
}
void SetPixelRGBA8AtUnit(float u, float v, ImageBuffer* b, int32_t level, int32_t c0, int32_t c1, int32_t c2,
                         int32_t c3);
void SetAlphaOpaque(int32_t x, int32_t y, ImageBuffer* b, int32_t level);
void SetAlpha8(int32_t x, int32_t y, ImageBuffer* b, int32_t level, uint8_t alpha);
// Channel 3 = (channel 3 * factor) >> 8, factor 0..256; a point outside changes the nearest edge pixel.
void ScaleAlpha8(int32_t x, int32_t y, ImageBuffer* b, int32_t level, uint32_t factor);

inline void GetPixelRGBA16(int32_t x, int32_t y, const ImageBuffer* b, int32_t level, int32_t* c0, int32_t* c1,
                           int32_t* c2, int32_t* c3) {
    if (!detail::LevelUsable(b, level, 8)) {
        *c0 = *c1 = *c2 = *c3 = 0;
        return;
    }
    const uint16_t* p = detail::ClampedElement<uint16_t, 4>(b, level, x, y);
    *c0 = p[0];
    *c1 = p[1];
    *c2 = p[2];
    *c3 = p[3];
}
inline void PutPixelRGBA16(int32_t x, int32_t y, ImageBuffer* b, int32_t level, int32_t c0, int32_t c1, int32_t c2,
                           int32_t c3) {
    if (!detail::LevelUsable(b, level, 8)) return;
    uint16_t* p = detail::Element<uint16_t, 4>(b, level, x, y);
    p[0] = uint16_t(c0);
    p[1] = uint16_t(c1);
    p[2] = uint16_t(c2);
    p[3] = uint16_t(c3);
}
inline void SetPixelRGBA16(int32_t x, int32_t y, ImageBuffer* b, int32_t level, int32_t c0, int32_t c1, int32_t c2,
                           int32_t c3) {
    if (!detail::LevelUsable(b, level, 8) || !detail::Inside(b, level, x, y)) return;
    PutPixelRGBA16(x, y, b, level, c0, c1, c2, c3);
}

inline void GetPixelRGBAFloat(int32_t x, int32_t y, const ImageBuffer* b, int32_t level, float* c0, float* c1,
                              float* c2, float* c3) {
    if (!detail::LevelUsable(b, level, 16)) {
        *c0 = *c1 = *c2 = *c3 = 0.0f;
        return;
    }
    const float* p = detail::ClampedElement<float, 4>(b, level, x, y);
    *c0 = p[0];
    *c1 = p[1];
    *c2 = p[2];
    *c3 = p[3];
}
inline void PutPixelRGBAFloat(int32_t x, int32_t y, ImageBuffer* b, int32_t level, float c0, float c1, float c2,
                              float c3) {
    if (!detail::LevelUsable(b, level, 16)) return;
    float* p = detail::Element<float, 4>(b, level, x, y);
    p[0] = c0;
    p[1] = c1;
    p[2] = c2;
    p[3] = c3;
}
inline void SetPixelRGBAFloat(int32_t x, int32_t y, ImageBuffer* b, int32_t level, float c0, float c1, float c2,
                              float c3) {
    if (!detail::LevelUsable(b, level, 16) || !detail::Inside(b, level, x, y)) return;
    PutPixelRGBAFloat(x, y, b, level, c0, c1, c2, c3);
}

// Kind 7: three signed 16-bit values, sign-extended on reading.
inline void GetPixelRGB16(int32_t x, int32_t y, const ImageBuffer* b, int32_t level, int32_t* c0, int32_t* c1,
                          int32_t* c2) {
    if (!detail::LevelUsable(b, level, 6)) {
        *c0 = *c1 = *c2 = 0;
        return;
    }
    const int16_t* p = detail::ClampedElement<int16_t, 3>(b, level, x, y);
    *c0 = p[0];
    *c1 = p[1];
    *c2 = p[2];
}
inline void SetPixelRGB16(int32_t x, int32_t y, ImageBuffer* b, int32_t level, int32_t c0, int32_t c1, int32_t c2) {
    if (!detail::LevelUsable(b, level, 6) || !detail::Inside(b, level, x, y)) return;
    int16_t* p = detail::Element<int16_t, 3>(b, level, x, y);
    p[0] = int16_t(c0);
    p[1] = int16_t(c1);
    p[2] = int16_t(c2);
}

// --- Accessors that dispatch on the kind (four 32-bit values, channel 0 first) ---
// Kind 3: the four bytes of the packed word; kind 4: four 16-bit values; kind 9: four float words;
// kind 7: three signed values (the fourth output untouched on reading, ignored on writing).
// The one-channel kinds are converted, never addressed as four channels: reading gives the value in
// channels 0-2 and the kind's full scale in channel 3 (255, 32768, 1 for kind 2, 1.0f's bits for kind 5);
// writing stores channel 0 alone.
void GetPixel(int32_t x, int32_t y, const ImageBuffer* b, int32_t level, int32_t* c0, int32_t* c1, int32_t* c2,
              int32_t* c3);
void GetPixelAnyKind(int32_t x, int32_t y, const ImageBuffer* b, int32_t level, int32_t* c0, int32_t* c1,
                     int32_t* c2, int32_t* c3);
void SetPixel(int32_t x, int32_t y, ImageBuffer* b, int32_t level, int32_t c0, int32_t c1, int32_t c2, int32_t c3);
// As SetPixel without the coordinate test.
void PutPixel(int32_t x, int32_t y, ImageBuffer* b, int32_t level, int32_t c0, int32_t c1, int32_t c2, int32_t c3);
// GetPixel at x = trunc(W u - 0.5), y = trunc(H v - 0.5) of the level's scale size.
void GetPixelAtUnit(float u, float v, const ImageBuffer* b, int32_t level, int32_t* c0, int32_t* c1, int32_t* c2,
                    int32_t* c3);

// --- Values as floats ---

// Kinds 3 and 4 scaled by the reciprocal maximum; kind 9 as stored; one-channel kinds in channels 0-2 with
// 1.0 in channel 3 (kind 5 as stored, the others scaled). Kind 7 gives its three values unscaled and 1.0.
void GetPixelFloat(int32_t x, int32_t y, const ImageBuffer* b, int32_t level, float out[4]);
// Kinds 3 and 4: trunc(value * maximum) per channel, no clamp; kind 9 as given; other kinds nothing.
void SetPixelFromFloat(int32_t x, int32_t y, ImageBuffer* b, int32_t level, const float in[4]);
int32_t FloatToByte(float v);
int32_t FloatToByteSqrt(float v);
void IndexColour(int32_t index, float colour[4]);

// --- Coordinates ---

void ImagePixelCenterToUnit(int32_t x, int32_t y, float* u, float* v, const ImageBuffer* b);
void LevelPixelCenterToUnit(int32_t x, int32_t y, float* u, float* v, const ImageBuffer* b, int32_t level);
// (0, 0, level height, row length), or all zeros for a null buffer or a level above the last.
void LevelRect(const ImageBuffer* b, int32_t level, Rect16* rect);
bool IsOutsideLevel(int32_t x, int32_t y, const ImageBuffer* b, int32_t level);
// Folds (u, v) by the wrap mode; 1 when the point is outside (wrap mode 1), else 0.
int32_t FoldCoordinates(float* u, float* v, float* level, int32_t mode, const ImageBuffer* b);
int32_t FoldCoordinatesKeep(float* u, float* v, float* level, int32_t mode, const ImageBuffer* b, float* outU,
                            float* outV);

// --- Host and record queries ---

// Filter cases 4 and 5 carry an editable transparency sample.
bool HostInputHasAlpha(const HostFilterRecord* host);
FilterKernelTable* KernelTableOf(const ImageBuffer* b);

}  // namespace qf
