// Where the pixels of a level live, in either storage form of the image record: the flat form keeps all
// levels in one block (pixel (x, y) is element rowLength * y + x of its level), the tiled form cuts every
// level into tiles of at most 512 x 512 pixels, each its own allocation (pixel (x, y) lies in tile
// firstTile + tilesPerRow * (y >> 9) + (x >> 9), at element width * (y & 511) + (x & 511) of that tile).
// Everything that touches pixel memory goes through these few functions, so one piece of code serves both
// forms. The point passed must lie inside the level of a buffer that has pixels.
#pragma once

#include <cstdint>

#include "image/image_buffer.h"

namespace qf {

constexpr int32_t kTileMask = kTileSize - 1;

inline bool IsTiled(const ImageBuffer* b) { return b->tiles != nullptr; }

inline const ImageTile& TileAt(const ImageBuffer* b, int32_t level, int32_t x, int32_t y) {
    return b->tiles[b->firstTile[level] + b->tilesPerRow[level] * (y >> kTileShift) + (x >> kTileShift)];
}

// The piece of memory that holds pixel (x, y), the pixel's index in it, and how many pixels of row y follow
// in memory from it, itself included: to the end of the level's row in the flat form, of the tile's row in
// the tiled form. Tile columns are alike in every tile row of a level, so all rows of a level break at the
// same columns.
struct PixelSpot {
    void* base;
    int64_t index;
    int32_t run;
    int32_t stride;  // pixels from a row of the piece to the next
};

inline PixelSpot LocatePixel(const ImageBuffer* b, int32_t level, int32_t x, int32_t y) {
    if (b->tiles == nullptr) {
        const int32_t w = b->rowLength[level];
        return PixelSpot{b->levelPixels[level], int64_t(w) * y + x, w - x, w};
    }
    const ImageTile& t = TileAt(b, level, x, y);
    return PixelSpot{t.pixels, int64_t(t.width) * (y & kTileMask) + (x & kTileMask), t.width - (x & kTileMask),
                     t.width};
}

// The first of the N elements of type T of pixel (x, y).
template <typename T, int32_t N = 1>
inline T* PixelAt(const ImageBuffer* b, int32_t level, int32_t x, int32_t y) {
    const PixelSpot s = LocatePixel(b, level, x, y);
    return static_cast<T*>(s.base) + s.index * N;
}

// Pixel (x, y) as PixelAt, and the length of its run (see PixelSpot) in count.
template <typename T, int32_t N = 1>
inline T* RunAt(const ImageBuffer* b, int32_t level, int32_t x, int32_t y, int32_t* count) {
    const PixelSpot s = LocatePixel(b, level, x, y);
    *count = s.run;
    return static_cast<T*>(s.base) + s.index * N;
}

// The bytes of pixel (x, y) and the length of its run, for code that moves whole pixels of any kind.
inline uint8_t* RunBytes(const ImageBuffer* b, int32_t level, int32_t x, int32_t y, int32_t* count) {
    const PixelSpot s = LocatePixel(b, level, x, y);
    *count = s.run;
    return static_cast<uint8_t*>(s.base) + s.index * b->bytesPerPixel;
}

// The bytes of pixel (x, y).
inline uint8_t* PixelBytes(const ImageBuffer* b, int32_t level, int32_t x, int32_t y) {
    int32_t run;
    return RunBytes(b, level, x, y, &run);
}

// Pixel (x, y) when the w x h block that starts there, inside the level, lies in one piece of memory; its
// row stride in pixels goes to stride. Null when the block crosses a tile edge.
template <typename T, int32_t N = 1>
inline T* BlockAt(const ImageBuffer* b, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h, int64_t* stride) {
    if (b->tiles != nullptr && ((x & kTileMask) > kTileSize - w || (y & kTileMask) > kTileSize - h)) return nullptr;
    const PixelSpot s = LocatePixel(b, level, x, y);
    *stride = s.stride;
    return static_cast<T*>(s.base) + s.index * N;
}

// Calls run(pointer, x, count) for the pieces of row y from column x0 up to x1 (exclusive), each a run of
// pixels that follow each other in memory.
template <typename T, int32_t N = 1, typename Run>
inline void ForEachRun(const ImageBuffer* b, int32_t level, int32_t y, int32_t x0, int32_t x1, Run run) {
    for (int32_t x = x0; x < x1;) {
        int32_t n;
        T* p = RunAt<T, N>(b, level, x, y, &n);
        if (n > x1 - x) n = x1 - x;
        run(p, x, n);
        x += n;
    }
}

// As ForEachRun over the same row of two buffers with the same level size, in either form:
// run(pointerA, pointerB, x, count) for pieces that lie in one run in both.
template <typename A, int32_t NA, typename B, int32_t NB, typename Run>
inline void ForEachRunPair(const ImageBuffer* a, const ImageBuffer* b, int32_t level, int32_t y, int32_t x0, int32_t x1,
                           Run run) {
    for (int32_t x = x0; x < x1;) {
        int32_t na, nb;
        A* pa = RunAt<A, NA>(a, level, x, y, &na);
        B* pb = RunAt<B, NB>(b, level, x, y, &nb);
        int32_t n = na < nb ? na : nb;
        if (n > x1 - x) n = x1 - x;
        run(pa, pb, x, n);
        x += n;
    }
}

}  // namespace qf
