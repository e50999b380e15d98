// Binding and sizing of tiled images, tile queries, the normalised-coordinate accessors and the weighted
// grey conversion of the tiled store.
#include "tiled/tiled_store.h"

#include <bit>
#include <cmath>

#include "ground/rects.h"
#include "image/copies.h"
#include "image/pixel_address.h"
#include "image/pyramid.h"

namespace qf {

// A null buffer is ignored; otherwise the buffer gets the usual initialisation and only then is
// marked as a tiled store.
void InitTiledImageBuffer(ImageBuffer* buffer, BufferProcs* allocator, FilterKernelTable* kernels) {
    if (buffer == nullptr) return;
    InitImageBuffer(buffer, allocator, kernels);
    buffer->tiledStore = 1;
}

// The total is the pixel bytes of every pyramid level plus one ImageTile record per tile.
ResultCode TiledImageByteNeed(int32_t width, int32_t height, int32_t kind, int64_t* bytes) {
    *bytes = 0;
    // Sizes beyond 32767 cannot fit the 16-bit rect below, so they report out of memory.
    if (width > INT16_MAX || height > INT16_MAX) return kResultOutOfMemory;
    // An empty size or a kind with no bytes per pixel is not an error; it simply needs 0 bytes.
    if (width < 1 || height < 1 || BytesPerPixel(kind) == 0) return kResultOk;
    Rect16 rect;
    RectSet(&rect, 0, 0, width, height);
    // The tiles of a level cover it exactly, so their pixels are those of the whole pyramid.
    *bytes = PyramidPixelCount(&rect, false) * BytesPerPixel(kind) +
             int64_t(TileCount(width, height, false)) * int64_t(sizeof(ImageTile));
    return kResultOk;
}

namespace {

bool LevelOf(const ImageBuffer* b, int32_t level) { return HasPixels(b) && level >= 0 && level <= b->lastLevel; }

// For example, with last 99, -3 gives 0 and 120 gives 99.
int32_t Clamped(int32_t v, int32_t last) { return v < 0 ? 0 : (v > last ? last : v); }

// trunc(extent * c - 0.5) in single precision; positions beyond 32 bits are pinned.
int32_t UnitToPixel(float extent, float c) {
    const float p = extent * c - 0.5f;
    // Only NaN compares unequal to itself, and it maps to pixel 0.
    if (!(p == p)) return 0;
    if (p >= 2.0e9f) return 2000000000;
    if (p <= -2.0e9f) return -2000000000;
    // The cast truncates toward zero: extent 64 and c 0.5 give 31.5, so pixel 31, and -0.3 gives
    // 0.
    return int32_t(p);
}

}  // namespace

int32_t TileIndexAt(int32_t x, int32_t y, const ImageBuffer* b, int32_t level) {
    // A null buffer or a level out of range gives tile 0.
    if (b == nullptr || level < 0 || level > b->lastLevel) return 0;
    x = Clamped(x, b->lastX[level]);
    y = Clamped(y, b->lastY[level]);
    // The clamped pixel is shifted by kTileShift to its tile column and row, then offset from the
    // level's first tile.
    return b->firstTile[level] + b->tilesPerRow[level] * (y >> kTileShift) + (x >> kTileShift);
}

int32_t TileRowLengthAt(int32_t x, int32_t y, const ImageBuffer* b, int32_t level) {
    if (!LevelOf(b, level) || !IsTiled(b)) return 0;
    return b->tiles[TileIndexAt(x, y, b, level)].width;
}

uint8_t* PixelAddress(int32_t x, int32_t y, const ImageBuffer* b, int32_t level) {
    if (!LevelOf(b, level) || !IsTiled(b)) return nullptr;
    // Clamping makes any out-of-range x or y read the nearest edge pixel.
    return PixelBytes(b, level, Clamped(x, b->lastX[level]), Clamped(y, b->lastY[level]));
}

uint8_t GetPixelGrey8AtUV(const ImageBuffer* b, int32_t level, float u, float v) {
    if (!LevelOf(b, level)) return 0;
    // u and v run over the level's scaled extent, so u = 1 lands past the last pixel and is
    // clamped by the pixel access.
    return GetPixelGrey8(UnitToPixel(float(b->scaleWidth[level]), u), UnitToPixel(float(b->scaleHeight[level]), v), b,
                         level);
}

void SetPixelRGBA8AtUV(float u, float v, ImageBuffer* b, int32_t level, int32_t c0, int32_t c1, int32_t c2,
                       int32_t c3) {
    if (!LevelOf(b, level)) return;
    SetPixelRGBA8(UnitToPixel(float(b->scaleWidth[level]), u), UnitToPixel(float(b->scaleHeight[level]), v), b, level,
                  c0, c1, c2, c3);
}

void ConvertToGreyWeighted(const ImageBuffer* source, ImageBuffer* target, uint16_t weight0, uint16_t weight1,
                           uint16_t weight2) {
    if (!HasPixels(source) || !HasPixels(target) || !SameGeometry(source, target)) return;
    if (source->kind != kPixelRGBA8 && source->kind != kPixelRGBA16 && source->kind != kPixelRGBAFloat) return;
    // The factor is about 1/65535, so a weight of 65535 becomes 1.0.
    float w[3] = {float(weight0) * 1.5259022e-5f, float(weight1) * 1.5259022e-5f, float(weight2) * 1.5259022e-5f};
    float sum = w[0] + w[1] + w[2];
    // Weights that are all near zero fall back to equal weights of the three channels.
    if (sum < 0.001f) {
        w[0] = w[1] = w[2] = 1.0f;
        sum = 3.0f;
    }
    const int32_t width = source->rowLength[0];
    const int32_t height = source->levelHeight[0];
    if (source->kind == kPixelRGBA8) {
        int32_t table[3][256];
        for (int k = 0; k < 3; ++k)
            for (int32_t i = 0; i < 256; ++i) table[k][i] = int32_t(float(i) * w[k] / sum);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                int32_t c[4];
                GetPixelRGBA8(x, y, source, 0, &c[0], &c[1], &c[2], &c[3]);
                SetChannel(x, y, target, 0, table[0][c[0]] + table[1][c[1]] + table[2][c[2]]);
            }
        }
    } else {
        const bool floats = source->kind == kPixelRGBAFloat;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                int32_t c[4];
                GetPixel(x, y, source, 0, &c[0], &c[1], &c[2], &c[3]);
                float f[3];
                // Float pixels come back as their bit patterns in the ints and are reinterpreted
                // here.
                for (int k = 0; k < 3; ++k) f[k] = floats ? std::bit_cast<float>(c[k]) : float(c[k]);
                const float grey = (f[0] * w[0] + f[1] * w[1] + f[2] * w[2]) / sum;
                // A NaN or a grey of magnitude 2e9 or more is written as 0.
                SetChannel(x, y, target, 0, grey == grey && std::fabs(grey) < 2.0e9f ? int32_t(grey) : 0);
            }
        }
    }
    // Only level 0 was written, so the other levels are rebuilt from it.
    RebuildPyramid(target);
}

}  // namespace qf
