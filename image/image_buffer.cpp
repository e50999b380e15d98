// Creation, binding and freeing of image buffers, the level layout of the flat store and the tile layout.
#include "image/image_buffer.h"

#include <cstring>

#include "ground/host_buffers.h"
#include "ground/rects.h"

namespace qf {

namespace {

struct KindInfo {
    int32_t bytesPerPixel;
    int32_t channels;
};

// Codes 6 and 8 are not defined: no channels, no bytes.
constexpr KindInfo kKinds[10] = {{1, 1}, {2, 1}, {2, 1}, {4, 4}, {8, 4}, {4, 1}, {0, 0}, {6, 3}, {0, 0}, {16, 4}};

// Accepts only codes 0..9 whose entry has a nonzero size, so codes 6 and 8 and any code out of
// range are false. Every kKinds index below is guarded by this check.
bool KindDefined(int32_t kind) { return kind >= 0 && kind <= 9 && kKinds[kind].bytesPerPixel != 0; }

// Drops the pointers and handles and releases nothing, so storage must be freed with
// FreeImageBuffer first or it stays allocated.
void ClearStorage(ImageBuffer* b) {
    b->pixels = nullptr;
    b->pixelHandle = nullptr;
    b->tileCount = 0;
    b->tiles = nullptr;
    b->tileTableHandle = nullptr;
}

// Level sizes by the halving rule; fills sizes of levels 0..last and answers the last level.
int32_t HalvingSizes(int32_t width, int32_t height, int32_t widths[kMaxLevels], int32_t heights[kMaxLevels]) {
    // Sizes below 1 halve as 1, but level 0 records the given width and height unchanged.
    int32_t w = width < 1 ? 1 : width;
    int32_t h = height < 1 ? 1 : height;
    widths[0] = width;
    heights[0] = height;
    int32_t level = 0;
    // Stops once both sides reach 1 or at the last slot. Example for 10 x 6: 6 x 4, then 4 x 2,
    // then 2 x 1, then 1 x 1, so the answer is 4.
    while (level < kMaxLevels - 1) {
        w = EvenUpLevelSize(w);
        h = EvenUpLevelSize(h);
        ++level;
        widths[level] = w;
        heights[level] = h;
        if (w == 1 && h == 1) break;
    }
    return level;
}

// Frees each tile's pixels and then the table. tileCount drops to 0 even when there was no table.
void ReleaseTiles(ImageBuffer* b) {
    if (b->tileCount >= 1 && b->tiles != nullptr) {
        for (int32_t i = 0; i < b->tileCount; ++i) {
            FreeHostBuffer(&b->tiles[i].pixels, &b->tiles[i].handle, b->allocator);
        }
        // FreeHostBuffer takes a void**, so the table goes through a local and tiles is cleared by
        // hand afterwards.
        void* table = b->tiles;
        FreeHostBuffer(&table, &b->tileTableHandle, b->allocator);
        b->tiles = nullptr;
    }
    b->tileCount = 0;
}

}  // namespace

// --- Kinds ---

int32_t BytesPerPixel(int32_t kind) { return KindDefined(kind) ? kKinds[kind].bytesPerPixel : 0; }
int32_t ChannelCount(int32_t kind) { return KindDefined(kind) ? kKinds[kind].channels : 0; }
int32_t BytesPerChannel(int32_t kind) {
    return KindDefined(kind) ? kKinds[kind].bytesPerPixel / kKinds[kind].channels : 0;
}
float KindMaximum(int32_t kind) {
    // Both 16-bit kinds treat 32768 as full, not 65535. kPixelChannel16 and the float kinds fall
    // through to 1.0.
    if (kind == kPixelGrey8 || kind == kPixelRGBA8) return 255.0f;
    if (kind == kPixelGrey16 || kind == kPixelRGBA16) return 32768.0f;
    return 1.0f;
}
// Any other code, 0 and negatives included, gives RGBA 8-bit.
int32_t PixelKindForHostMode(int32_t code) {
    if (code == 1) return kPixelGrey8;
    if (code == 2) return kPixelChannel16;
    return kPixelRGBA8;
}

// --- Level geometry ---

int32_t EvenUpLevelSize(int32_t size) {
    // Example: 5 halves to 3, which is odd and at least 3, so it becomes 4. 3 halves to 2 and
    // stays. 2 and 1 both give 1, so repeated halving always ends at 1.
    int32_t s = (size + 1) / 2;
    if (s >= 3 && (s & 1) != 0) ++s;
    return s;
}

// The index of the coarsest level, for example 4 for 10 x 6.
int32_t LastLevel(int32_t width, int32_t height) {
    int32_t w[kMaxLevels], h[kMaxLevels];
    return HalvingSizes(width, height, w, h);
}

void LevelSize(int32_t width, int32_t height, int32_t level, int32_t* outWidth, int32_t* outHeight) {
    int32_t w[kMaxLevels], h[kMaxLevels];
    int32_t last = HalvingSizes(width, height, w, h);
    // A level past the last, or a negative one, reports 0 x 0.
    if (level < 0 || level > last) {
        *outWidth = 0;
        *outHeight = 0;
        return;
    }
    *outWidth = w[level];
    *outHeight = h[level];
}

void LevelSizeBordered(int32_t width, int32_t height, int32_t level, bool bordered, int32_t* outWidth,
                       int32_t* outHeight) {
    LevelSize(width, height, level, outWidth, outHeight);
    // The border adds one pixel on each side, but only to a level that exists; 0 x 0 stays 0 x 0.
    if (bordered && (*outWidth != 0 || *outHeight != 0)) {
        *outWidth += 2;
        *outHeight += 2;
    }
}

void LevelSizeOfRect(const Rect16* rect, int32_t level, float* outWidth, float* outHeight) {
    int32_t w, h;
    LevelSize(RectWidth(*rect), RectHeight(*rect), level, &w, &h);
    *outWidth = float(w);
    *outHeight = float(h);
}

int64_t LevelPixelCountBordered(int32_t width, int32_t height, int32_t level, bool bordered) {
    // Levels at kMaxLevels or beyond count 0, and levels past the last count 0 through LevelSize.
    if (level < 0 || level >= kMaxLevels) return 0;
    int32_t w, h;
    LevelSizeBordered(width, height, level, bordered, &w, &h);
    return int64_t(w) * h;
}

int64_t LevelPixelCount(int32_t width, int32_t height, int32_t level) {
    return LevelPixelCountBordered(width, height, level, false);
}

// Gives the pixel index where a level starts in the flat block, as the sum of all lower levels.
// Bordered sizes are used when bordered. For 10 x 6 unbordered, level 1 starts at 60 and level 2
// at 84.
int64_t LevelOffset(const Rect16* rect, int32_t level, bool bordered) {
    int64_t sum = 0;
    for (int32_t l = 0; l < level && l < kMaxLevels; ++l) {
        sum += LevelPixelCountBordered(RectWidth(*rect), RectHeight(*rect), l, bordered);
    }
    return sum;
}

int64_t LevelByteOffset(const Rect16* rect, int32_t level, bool bordered, int32_t bytesPerPixel) {
    return LevelOffset(rect, level, bordered) * bytesPerPixel;
}

// Sums all kMaxLevels slots; the missing levels add 0. For 10 x 6 this is 60 + 24 + 8 + 2 + 1 =
// 95.
int64_t PyramidPixelCount(const Rect16* rect, bool bordered) { return LevelOffset(rect, kMaxLevels, bordered); }

int64_t PyramidByteCount(const Rect16* rect, bool bordered, int32_t bytesPerPixel) {
    return PyramidPixelCount(rect, bordered) * bytesPerPixel;
}

// Answers 0 above 2^30, since the next doubling would overflow int32. For example, 5 gives 8.
int32_t NextPowerOfTwo(int32_t n) {
    if (n <= 1) return 1;
    if (n > (1 << 30)) return 0;
    int32_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

void UpdateMaxSampleLevel(ImageBuffer* buffer) {
    // Three levels below the last, but never below 0; lastLevel 4 gives 1.
    buffer->coarsestSampledLevel = buffer->lastLevel - 3 > 0 ? buffer->lastLevel - 3 : 0;
}

// lastLevel must already follow from the rect, and pixels must be set before this call, because
// levelPixels are taken from it. With no block every level pointer is null.
void LayoutLevels(const Rect16* rect, ImageBuffer* b, int32_t bytesPerPixel, bool setReference) {
    int32_t widths[kMaxLevels], heights[kMaxLevels];
    int32_t width = RectWidth(*rect);
    int32_t height = RectHeight(*rect);
    b->lastLevel = HalvingSizes(width, height, widths, heights);
    UpdateMaxSampleLevel(b);
    int32_t border = b->bordered ? 2 : 0;
    for (int32_t l = 0; l < kMaxLevels; ++l) {
        if (l > b->lastLevel) {
            b->levelPixels[l] = nullptr;
            // For levels past the last, the integer sizes are zeroed and the last indices set to
            // -1. Their float fields and reciprocals keep whatever they held.
            b->rowLength[l] = b->levelHeight[l] = b->scaleWidth[l] = b->scaleHeight[l] = 0;
            b->lastX[l] = b->lastY[l] = -1;
            continue;
        }
        b->levelPixels[l] = b->pixels == nullptr
                                ? nullptr
                                : static_cast<uint8_t*>(b->pixels) + LevelOffset(rect, l, b->bordered != 0) * bytesPerPixel;
        // Stored sizes and last indices include the border. plainWidth, plainHeight and the
        // reciprocals use the unbordered size.
        int32_t w = widths[l] + border;
        int32_t h = heights[l] + border;
        b->rowLength[l] = b->scaleWidth[l] = w;
        b->levelHeight[l] = b->scaleHeight[l] = h;
        b->lastX[l] = w - 1;
        b->lastY[l] = h - 1;
        b->lastXf[l] = float(w - 1);
        b->lastYf[l] = float(h - 1);
        b->plainWidth[l] = float(widths[l]);
        b->plainHeight[l] = float(heights[l]);
        b->reciprocalWidth[l] = 1.0f / b->plainWidth[l];
        b->reciprocalHeight[l] = 1.0f / b->plainHeight[l];
    }
    b->bytesPerPixel = bytesPerPixel;
    // Without setReference the earlier reference size is kept, and the aspect below is worked from
    // it.
    if (setReference) {
        b->referenceWidth = b->rowLength[0];
        b->referenceHeight = b->levelHeight[0];
    }
    // The longer side over the shorter, with the other axis 1. For 10 x 6 this gives aspectX 1.667
    // and aspectY 1.
    if (b->referenceWidth > b->referenceHeight) {
        b->aspectX = float(b->referenceWidth) / float(b->referenceHeight);
        b->aspectY = 1.0f;
    } else if (b->referenceHeight > b->referenceWidth) {
        b->aspectX = 1.0f;
        b->aspectY = float(b->referenceHeight) / float(b->referenceWidth);
    } else {
        b->aspectX = b->aspectY = 1.0f;
    }
}

// --- Binding and creation ---

void InitImageBuffer(ImageBuffer* buffer, BufferProcs* allocator, FilterKernelTable* kernels) {
    // tiledStore 0 selects the flat form. Earlier storage fields are forgotten, not freed.
    if (buffer == nullptr) return;
    buffer->kernelTable = kernels;
    buffer->allocator = allocator;
    buffer->tiledStore = 0;
    ClearStorage(buffer);
}

// Copies only the binding, not the geometry or pixels.
void InitImageBufferLike(ImageBuffer* buffer, const ImageBuffer* other) {
    if (buffer == nullptr || other == nullptr) return;
    buffer->allocator = other->allocator;
    buffer->kernelTable = other->kernelTable;
    buffer->tiledStore = other->tiledStore;
    ClearStorage(buffer);
}

void ResetImageBuffer(ImageBuffer* buffer) {
    if (buffer != nullptr) ClearStorage(buffer);
}

// Frees the block, clears the level pointers, then frees every tile; works in either form.
void FreeImageBuffer(ImageBuffer* buffer) {
    if (buffer == nullptr) return;
    FreeHostBuffer(&buffer->pixels, &buffer->pixelHandle, buffer->allocator);
    // Level pointers are storage, not geometry: none may outlive the block.
    for (void*& p : buffer->levelPixels) p = nullptr;
    ReleaseTiles(buffer);
}

bool CreateImageBuffer(ImageBuffer* buffer, int32_t width, int32_t height, int32_t kind, int32_t periodicMode,
                       bool bordered) {
    // Sizes travel in Rect16 fields; a size beyond them cannot be laid out.
    if (buffer == nullptr || width < 1 || height < 1 || width > INT16_MAX || height > INT16_MAX) return false;
    // The kind is checked before FreeImageBuffer, so an undefined kind leaves the old storage in
    // place.
    if (!KindDefined(kind)) return false;
    FreeImageBuffer(buffer);
    buffer->bordered = bordered ? 1 : 0;
    // Bordered buffers use 4 bytes per pixel whatever the kind.
    int32_t bytesPerPixel = bordered ? 4 : kKinds[kind].bytesPerPixel;
    Rect16 rect;
    RectSet(&rect, 0, 0, width, height);
    // For 10 x 6 RGBA8 unbordered, 95 pixels times 4 bytes gives 380 bytes.
    int64_t pixelCount = PyramidPixelCount(&rect, bordered);
    int64_t byteCount = pixelCount * bytesPerPixel;
    if (buffer->tiledStore) {
        // Every tile its own allocation; on a failure LayoutTiles has released all it had obtained.
        if (!LayoutTiles(buffer, kind, width, height)) return false;
    } else {
        buffer->pixels = AllocHostBuffer(byteCount, &buffer->pixelHandle, buffer->allocator);
        if (buffer->pixels == nullptr) return false;
    }
    buffer->kind = kind;
    buffer->channels = kKinds[kind].channels;
    buffer->bytesPerChannel = BytesPerChannel(kind);
    // Runs after allocation so the level pointers land inside the new block. In the tiled form
    // totalBytes still records the flat-layout size.
    LayoutLevels(&rect, buffer, bytesPerPixel, true);
    buffer->periodicMode = periodicMode;
    buffer->totalBytes = byteCount;
    // Every creation resets wrapping to clamp, whatever it was before.
    buffer->wrapMode = kWrapClamp;
    buffer->pyramidState = kPyramidCreated;
    buffer->maximum = KindMaximum(kind);
    buffer->reciprocalMaximum = 1.0f / buffer->maximum;
    return true;
}

// CreateImage and CreatePlainImage behave the same, both unbordered.
bool CreateImage(ImageBuffer* buffer, int32_t width, int32_t height, int32_t kind, int32_t periodicMode) {
    return CreateImageBuffer(buffer, width, height, kind, periodicMode, false);
}
bool CreatePlainImage(ImageBuffer* buffer, int32_t width, int32_t height, int32_t kind, int32_t periodicMode) {
    return CreateImageBuffer(buffer, width, height, kind, periodicMode, false);
}
bool CreateImageForHostMode(ImageBuffer* buffer, int32_t width, int32_t height, int32_t depthCode,
                            int32_t periodicMode) {
    return CreateImageBuffer(buffer, width, height, PixelKindForHostMode(depthCode), periodicMode, false);
}
bool CreatePlainImageForHostMode(ImageBuffer* buffer, int32_t width, int32_t height, int32_t depthCode,
                                 int32_t periodicMode) {
    return CreateImageForHostMode(buffer, width, height, depthCode, periodicMode);
}
// The last argument is ignored.
bool CreateBorderlessImageForHostMode(ImageBuffer* buffer, int32_t width, int32_t height, int32_t depthCode,
                                      int32_t periodicMode, int32_t) {
    return CreateImageForHostMode(buffer, width, height, depthCode, periodicMode);
}

// --- Tiles ---

int32_t TilesAcross(int32_t n) { return n <= 0 ? 0 : (n + kTileSize - 1) / kTileSize; }

int32_t LevelTileCount(int32_t width, int32_t height) { return TilesAcross(width) * TilesAcross(height); }

// Must count exactly the tiles LayoutTiles fills, so it walks the same levels with the same
// bordered sizes.
int32_t TileCount(int32_t width, int32_t height, bool bordered) {
    int32_t w[kMaxLevels], h[kMaxLevels];
    int32_t last = HalvingSizes(width, height, w, h);
    int32_t border = bordered ? 2 : 0;
    int32_t count = 0;
    for (int32_t l = 0; l <= last; ++l) count += LevelTileCount(w[l] + border, h[l] + border);
    return count;
}

// Every tile is kTileSize wide except the last, which takes the remainder. For size 1100 this
// gives 512, 512 and 76.
int32_t TileExtent(int32_t index, int32_t size) {
    int32_t n = TilesAcross(size);
    return index < n - 1 ? kTileSize : size - kTileSize * (n - 1);
}

// Gives the tile's rectangle in its own level's pixel coordinates. An invalid index or an empty
// table gives an empty rect.
void TileRect(const ImageBuffer* buffer, int32_t index, Rect16* rect) {
    if (buffer == nullptr || buffer->tiles == nullptr || index < 0 || index >= buffer->tileCount) {
        RectSet(rect, 0, 0, 0, 0);
        return;
    }
    const ImageTile& t = buffer->tiles[index];
    RectSet(rect, t.left, t.top, t.left + t.width, t.top + t.height);
}

int64_t TilePixelCount(const ImageBuffer* buffer, int32_t index) {
    if (buffer == nullptr || buffer->tiles == nullptr || index < 0 || index >= buffer->tileCount) return 0;
    return int64_t(buffer->tiles[index].width) * buffer->tiles[index].height;
}

int64_t TileByteCount(const ImageBuffer* buffer, int32_t index) {
    if (buffer == nullptr) return 0;
    // Bytes are counted from the kind's channels times bytes per channel, not from the 4 bytes per
    // pixel bordered tiles are allocated with.
    return TilePixelCount(buffer, index) * buffer->channels * buffer->bytesPerChannel;
}

// Every entry starts with null pixels and -1 geometry. Any table already held is not released
// here.
bool AllocTileTable(ImageBuffer* buffer, int32_t count) {
    if (buffer == nullptr || count < 1) return false;
    void* table = AllocHostBuffer(int64_t(count) * int64_t(sizeof(ImageTile)), &buffer->tileTableHandle,
                                  buffer->allocator);
    if (table == nullptr) return false;
    buffer->tiles = static_cast<ImageTile*>(table);
    buffer->tileCount = count;
    for (int32_t i = 0; i < count; ++i) {
        buffer->tiles[i] = ImageTile{nullptr, nullptr, -1, -1, -1, -1};
    }
    return true;
}

void FreeTiles(ImageBuffer* buffer) {
    if (buffer != nullptr) ReleaseTiles(buffer);
}

// Allocates the table for all levels first, then each level's tiles row by row. A tile's index is
// firstTile plus row times tilesPerRow plus column. For 1100 x 600, level 0 holds tiles 0..5 (3
// across, 2 down) and level 1 (550 x 300) holds 6..7.
bool LayoutTiles(ImageBuffer* buffer, int32_t kind, int32_t width, int32_t height) {
    if (buffer == nullptr || width < 1 || height < 1 || !KindDefined(kind)) return false;
    bool bordered = buffer->bordered != 0;
    int32_t n = TileCount(width, height, bordered);
    if (!AllocTileTable(buffer, n)) return false;
    int32_t w[kMaxLevels], h[kMaxLevels];
    buffer->lastLevel = HalvingSizes(width, height, w, h);
    UpdateMaxSampleLevel(buffer);
    // Tiles hold pixels of the size the record addresses them by: four bytes each when bordered.
    int32_t bytesPerPixel = bordered ? 4 : kKinds[kind].bytesPerPixel;
    int32_t border = bordered ? 2 : 0;
    int32_t index = 0;
    for (int32_t l = 0; l <= buffer->lastLevel; ++l) {
        int32_t lw = w[l] + border;
        int32_t lh = h[l] + border;
        buffer->firstTile[l] = index;
        buffer->tilesPerRow[l] = TilesAcross(lw);
        for (int32_t r = 0; r < TilesAcross(lh); ++r) {
            for (int32_t c = 0; c < TilesAcross(lw); ++c) {
                ImageTile& t = buffer->tiles[index];
                t.top = kTileSize * r;
                t.left = kTileSize * c;
                t.width = TileExtent(c, lw);
                t.height = TileExtent(r, lh);
                t.pixels = AllocHostBuffer(int64_t(t.width) * t.height * bytesPerPixel, &t.handle, buffer->allocator);
                // On a failed tile, the block and all tiles obtained so far are released, so the
                // buffer holds no pixels in either form.
                if (t.pixels == nullptr) {
                    FreeHostBuffer(&buffer->pixels, &buffer->pixelHandle, buffer->allocator);
                    ReleaseTiles(buffer);
                    return false;
                }
                buffer->lastTile[l] = index;
                ++index;
            }
        }
    }
    return true;
}

}  // namespace qf
