// The image record shared by the flat and the tiled image store: pixel kinds, the 2:1 level layout,
// creation, binding and freeing, and the 512 x 512 tile layout.
#pragma once

#include <cstdint>

#include "ground/host_abi.h"

namespace qf {

enum PixelKind : int32_t {
    kPixelGrey8 = 0,
    kPixelGrey16 = 1,
    kPixelChannel16 = 2,
    kPixelRGBA8 = 3,
    kPixelRGBA16 = 4,
    kPixelGreyFloat = 5,
    kPixelSigned16x3 = 7,
    kPixelRGBAFloat = 9,
};

// How normalised coordinates outside [0, 1] are folded back (see FoldCoordinates).
enum WrapMode : int32_t {
    kWrapOutside = 1,
    kWrapClampLevel = 2,
    kWrapClamp = 3,
    kWrapRepeatX = 4,
    kWrapPeriodic = 5,
    kWrapRepeat = 6,
    kWrapMirrorBands = 7,
};

// How the 5 x 5 samplers treat taps outside a level; -1 marks a buffer that keeps no pyramid.
enum PeriodicMode : int32_t {
    kPeriodicNoPyramid = -1,
    kPeriodicClamp = 0,
    kPeriodicBoth = 1,
    kPeriodicHorizontal = 2,
};

// What was last done to the levels above 0; recorded, never branched on.
enum PyramidState : int32_t {
    kPyramidCreated = 0,
    kPyramidLevel0Copied = 1,
    kPyramidRebuilt = 2,
    kPyramidRectRebuilt = 3,
};

constexpr int kMaxLevels = 20;
constexpr int kFilterKernelEntries = 2560;
constexpr int32_t kTileSize = 512;
constexpr int32_t kTileShift = 9;

// The run's resampling weights, shared by every image buffer of the run.
struct FilterKernelTable {
    int32_t entries[kFilterKernelEntries];
};

struct ImageTile {
    BufferID handle;
    void* pixels;
    int32_t top, left, width, height;
};

struct ImageBuffer {
    void* pixels;  // the one block of all levels; null when the buffer has no pixels
    void* levelPixels[kMaxLevels];
    int32_t rowLength[kMaxLevels];
    int32_t levelHeight[kMaxLevels];
    int32_t scaleWidth[kMaxLevels];
    int32_t scaleHeight[kMaxLevels];
    int32_t referenceWidth, referenceHeight;
    float lastXf[kMaxLevels];
    float lastYf[kMaxLevels];
    int32_t lastX[kMaxLevels];
    int32_t lastY[kMaxLevels];
    float plainWidth[kMaxLevels];
    float plainHeight[kMaxLevels];
    int32_t lastLevel;
    int32_t coarsestSampledLevel;
    int64_t totalBytes;  // 64-bit: a pyramid of a large 16-byte image exceeds 2^31 bytes
    int32_t bytesPerPixel;
    int32_t channels;
    int32_t bytesPerChannel;
    int32_t kind;
    int32_t tileCount;
    ImageTile* tiles;
    BufferID tileTableHandle;
    int32_t firstTile[kMaxLevels];
    int32_t lastTile[kMaxLevels];
    int32_t tilesPerRow[kMaxLevels];
    BufferID pixelHandle;
    BufferProcs* allocator;
    FilterKernelTable* kernelTable;
    float reciprocalWidth[kMaxLevels];
    float reciprocalHeight[kMaxLevels];
    int32_t periodicMode;
    int32_t wrapMode;
    int32_t pyramidState;
    float aspectX, aspectY;
    float reciprocalMaximum, maximum;
    uint8_t bordered;
    // The storage form creation lays out: 0 one block for all levels, 1 tiles of at most 512 x 512 pixels.
    // Binding chooses it; everything else reads the form from which of pixels and tiles is set.
    uint8_t tiledStore;
};

// A buffer holds pixels in one form or the other: the block of the flat form or the tile table of the tiled.
inline bool HasPixels(const ImageBuffer* b) { return b != nullptr && (b->pixels != nullptr || b->tiles != nullptr); }

// --- Binding and creation ---

// Binds a buffer before first use: the host's buffer callbacks its pixels come from (none: the global heap), the
// kernel table (may be null); no pixels. The buffer is created in the flat form (InitTiledImageBuffer binds the
// tiled form).
void InitImageBuffer(ImageBuffer* buffer, BufferProcs* allocator, FilterKernelTable* kernels);
// Binds as the other buffer is bound, storage form included.
void InitImageBufferLike(ImageBuffer* buffer, const ImageBuffer* other);
// Forgets the storage without releasing it.
void ResetImageBuffer(ImageBuffer* buffer);
// (Re)creates all levels for that size and kind, in the form the buffer is bound to. False for a size below
// 1 or beyond the 16-bit rectangles that carry sizes, an undefined kind (the buffer is left as it was), or a
// failed allocation (the buffer then has no pixels; a tiled buffer keeps no tile either).
bool CreateImageBuffer(ImageBuffer* buffer, int32_t width, int32_t height, int32_t kind, int32_t periodicMode,
                       bool bordered);
bool CreateImage(ImageBuffer* buffer, int32_t width, int32_t height, int32_t kind, int32_t periodicMode);
bool CreatePlainImage(ImageBuffer* buffer, int32_t width, int32_t height, int32_t kind, int32_t periodicMode);
bool CreateImageForHostMode(ImageBuffer* buffer, int32_t width, int32_t height, int32_t depthCode,
                            int32_t periodicMode);
bool CreatePlainImageForHostMode(ImageBuffer* buffer, int32_t width, int32_t height, int32_t depthCode,
                                 int32_t periodicMode);
bool CreateBorderlessImageForHostMode(ImageBuffer* buffer, int32_t width, int32_t height, int32_t depthCode,
                                      int32_t periodicMode, int32_t unused);
// Releases the pixel block and any tiles; geometry fields keep their values. A null buffer is allowed.
void FreeImageBuffer(ImageBuffer* buffer);

// --- Level geometry (pure functions of a size) ---

// s' = ceil(s / 2), raised by one when odd and at least 3.
int32_t EvenUpLevelSize(int32_t size);
int32_t LastLevel(int32_t width, int32_t height);
void LevelSize(int32_t width, int32_t height, int32_t level, int32_t* outWidth, int32_t* outHeight);
void LevelSizeBordered(int32_t width, int32_t height, int32_t level, bool bordered, int32_t* outWidth,
                       int32_t* outHeight);
void LevelSizeOfRect(const Rect16* rect, int32_t level, float* outWidth, float* outHeight);
int64_t LevelPixelCount(int32_t width, int32_t height, int32_t level);
int64_t LevelPixelCountBordered(int32_t width, int32_t height, int32_t level, bool bordered);
int64_t LevelOffset(const Rect16* rect, int32_t level, bool bordered);
int64_t LevelByteOffset(const Rect16* rect, int32_t level, bool bordered, int32_t bytesPerPixel);
int64_t PyramidPixelCount(const Rect16* rect, bool bordered);
int64_t PyramidByteCount(const Rect16* rect, bool bordered, int32_t bytesPerPixel);
int32_t NextPowerOfTwo(int32_t n);
void LayoutLevels(const Rect16* rect, ImageBuffer* buffer, int32_t bytesPerPixel, bool setReference);
void UpdateMaxSampleLevel(ImageBuffer* buffer);

// --- Kinds ---

int32_t BytesPerPixel(int32_t kind);
int32_t ChannelCount(int32_t kind);
int32_t BytesPerChannel(int32_t kind);
// The value that stands for full intensity: 255, 32768, or 1.0 for the other kinds.
float KindMaximum(int32_t kind);
// 1 -> grey 8-bit, 2 -> one 16-bit channel, anything else -> RGBA 8-bit.
int32_t PixelKindForHostMode(int32_t code);

// --- Tiles (the tiled store lays its levels out with these) ---

int32_t TilesAcross(int32_t n);
int32_t LevelTileCount(int32_t width, int32_t height);
int32_t TileCount(int32_t width, int32_t height, bool bordered);
int32_t TileExtent(int32_t index, int32_t size);
void TileRect(const ImageBuffer* buffer, int32_t index, Rect16* rect);
int64_t TilePixelCount(const ImageBuffer* buffer, int32_t index);
int64_t TileByteCount(const ImageBuffer* buffer, int32_t index);
bool AllocTileTable(ImageBuffer* buffer, int32_t count);
bool LayoutTiles(ImageBuffer* buffer, int32_t kind, int32_t width, int32_t height);
void FreeTiles(ImageBuffer* buffer);

}  // namespace qf
