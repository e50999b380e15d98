// The tiled image store: the image record, pixel kinds, level sizes and every operation of the flat store,
// with each level cut into tiles of at most 512 x 512 pixels, each tile its own allocation through the
// host's buffers (or the global heap). A buffer bound here is created in tiles; the accessors, copies,
// fills, pyramid builders and samplers of image/ serve it as they serve a flat buffer. This header adds what
// only the tiled store has: its binding, the byte need a render asks the host for, tile queries, and the
// store's own names for operations that image/ also offers.
#pragma once

#include <cstdint>

#include "image/accessors.h"
#include "image/image_buffer.h"
#include "image/neighbourhood.h"
#include "image/operations.h"
#include "image/sampling.h"
#include "util/result_codes.h"

namespace qf {

// Binds a buffer to the tiled store as InitImageBuffer binds it; it holds no tiles until CreateImageBuffer lays
// them out.
void InitTiledImageBuffer(ImageBuffer* buffer, BufferProcs* allocator, FilterKernelTable* kernels);

// The bytes a tiled image of that size and kind really takes: its tiles and its tile table. kResultOk with
// the count; kResultOutOfMemory (and 0 bytes) for a size the store cannot hold, beyond the 16-bit
// rectangles that carry sizes; 0 bytes for a size below 1 or an undefined kind.
ResultCode TiledImageByteNeed(int32_t width, int32_t height, int32_t kind, int64_t* bytes);

// The tile of the point of the level, clamped to the level (no tile-table test); the width of that tile
// (0 without tiles); the address of its bytes (null without tiles).
int32_t TileIndexAt(int32_t x, int32_t y, const ImageBuffer* buffer, int32_t level);
int32_t TileRowLengthAt(int32_t x, int32_t y, const ImageBuffer* buffer, int32_t level);
uint8_t* PixelAddress(int32_t x, int32_t y, const ImageBuffer* buffer, int32_t level);

// Packed RGBA 8-bit at normalised coordinates: x = trunc(w u - 0.5), y = trunc(h v - 0.5), each axis by the
// level's own extent, so that rows of a level that is not square are addressed by its height.
uint8_t GetPixelGrey8AtUV(const ImageBuffer* buffer, int32_t level, float u, float v);
void SetPixelRGBA8AtUV(float u, float v, ImageBuffer* buffer, int32_t level, int32_t c0, int32_t c1, int32_t c2,
                       int32_t c3);

// Grey weights of a colour source into a one-channel target of equal geometry: w = weight / 65535, scaled
// to their sum (all 1 when it is below 0.001); then the target's pyramid is rebuilt.
void ConvertToGreyWeighted(const ImageBuffer* source, ImageBuffer* target, uint16_t weight0, uint16_t weight1,
                           uint16_t weight2);

// The tiled store's names for operations of the image store.
inline int32_t PeekTexelWord(int32_t x, int32_t y, const ImageBuffer* b, int32_t level) {
    return ReadTexelWord(x, y, b, level);
}
inline float PeekTexelFloat(int32_t x, int32_t y, const ImageBuffer* b, int32_t level) {
    return ReadTexelFloat(x, y, b, level);
}
inline void ScaleAlpha(int32_t x, int32_t y, ImageBuffer* b, int32_t level, uint32_t factor) {
    ScaleAlpha8(x, y, b, level, factor);
}
// Bilinear over a level of floats, each tap clamped to the level.
inline float SampleTexelBilinear(float x, float y, const ImageBuffer* b, int32_t level) {
    return SampleBilinearGreyFloat(x, y, b, level);
}
inline void FillLevelRGBA8(ImageBuffer* b, int32_t level, uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) {
    FillLevelPacked(b, level, c0, c1, c2, c3);
}
inline void CopyGreyIntoAlpha(const ImageBuffer* grey, ImageBuffer* rgba, int32_t level) {
    InsertAlphaPlane(grey, rgba, level);
}
inline void LaplacianIntoAlpha(const ImageBuffer* source, int32_t level, int32_t scale, const Rect16* rect,
                               ImageBuffer* target) {
    NeighbourhoodPassToAlpha(nullptr, source, level, scale, rect, target);
}
inline void SampleNearestNormalised(float u, float v, const ImageBuffer* b, int32_t level, float out[4],
                                    int32_t wrapMode) {
    SamplePointNormalised(u, v, b, level, out, wrapMode);
}
inline void SampleHalfPixelRGBA8(int32_t x2, int32_t y2, const ImageBuffer* b, int32_t level, int32_t* c0, int32_t* c1,
                                 int32_t* c2, int32_t* c3) {
    UpsampleTexelRGBA8(x2, y2, b, level, c0, c1, c2, c3);
}
inline void SampleHalfPixelRGBA8Wrapped(int32_t x2, int32_t y2, const ImageBuffer* b, int32_t level, int32_t* c0,
                                        int32_t* c1, int32_t* c2, int32_t* c3) {
    UpsampleTexelRGBA8Wrapped(x2, y2, b, level, c0, c1, c2, c3);
}
inline int32_t SampleHalfPixelGrey8(int32_t x2, int32_t y2, const ImageBuffer* b, int32_t level) {
    return UpsampleTexelGrey8Wrapped(x2, y2, b, level);
}
inline void SampleHalfPixelSmooth(int32_t x2, int32_t y2, const ImageBuffer* b, int32_t level, int32_t* c0, int32_t* c1,
                                  int32_t* c2, int32_t* c3) {
    UpsampleSmoothTexel(x2, y2, b, level, c0, c1, c2, c3);
}
inline int32_t SampleHalfPixelSmoothChannel(int32_t x2, int32_t y2, const ImageBuffer* b, int32_t level) {
    return UpsampleSmoothChannel(x2, y2, b, level);
}
inline void SampleBilinearFloat(float x, float y, const ImageBuffer* b, int32_t level, float* c0, float* c1, float* c2,
                                float* c3) {
    SampleBilinearRGBAFloat(x, y, b, level, c0, c1, c2, c3);
}

}  // namespace qf
