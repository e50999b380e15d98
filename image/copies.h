// Whole-image copies between buffers, resampling, and the choice of a pyramid level for a sample footprint.
#pragma once

#include <cstdint>

#include "image/image_buffer.h"

namespace qf {

struct FootprintRecord {
    float scale;
    float width, height;
    int32_t wrapMode;
    float d0, d1, d2, d3;  // (d0, d1) and (d2, d3): two displacements; d0 and d2 horizontal
    uint8_t tooLarge;
};

struct FootprintLevelCache {
    float level;
    int32_t hold;  // 1: reuse the stored level
};

bool SameSize(const ImageBuffer* a, const ImageBuffer* b);
bool SameGeometry(const ImageBuffer* a, const ImageBuffer* b);
bool SameLayout(const ImageBuffer* a, const ImageBuffer* b);

// The bytes of one level between buffers whose level sizes and pixel sizes agree, in either storage form.
void CopyLevelPixels(const ImageBuffer* source, ImageBuffer* target, int32_t level);
// Every level (tile by tile in the tiled form), when both have pixels, the same layout and the same byte count.
void CopySameLayout(const ImageBuffer* source, ImageBuffer* target);
// Exchanges the pixel storage of two buffers of the same layout.
void SwapImageBuffers(ImageBuffer* a, ImageBuffer* b);
// Level 0 into the target (block copy, float conversion, or resampling when the sizes differ), then the
// target's pyramid is rebuilt.
void CopyImageBuffer(const ImageBuffer* source, ImageBuffer* target);
// The whole source, filtered, into targetRect of the target's level 0 with full alpha: packed RGBA 8-bit, or
// converted to any other kind of target (grey kinds take the weighted grey 77 r + 150 g + 28 b).
void ResampleImageBuffer(const ImageBuffer* source, ImageBuffer* target, const Rect16* sourceRect,
                         const Rect16* targetRect, float bias);

int32_t FloorLog2(float x);
float FastLog2(float x);
float Log2OfInt(int32_t n);

void ScaleFootprint(FootprintRecord* record);
float FootprintLevel(const FootprintRecord* record, const ImageBuffer* buffer);
float FootprintLevelOfPoints(float ua, float va, float ub, float vb, float uc, float vc, const ImageBuffer* buffer);
int32_t FootprintLevelCached(float ua, float va, float ub, float vb, float uc, float vc, const ImageBuffer* buffer,
                             float bias, FootprintLevelCache* cache);

}  // namespace qf
