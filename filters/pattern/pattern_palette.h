// The pattern's palette: three sine colour tables (red, green, blue) from the colour words, and the 256 x 1
// strip of the same colours whose pyramid the smooth option samples.
#pragma once

#include <cstdint>

#include "image/image_buffer.h"

namespace qf {

inline constexpr int32_t kPaletteEntries = 256;
inline constexpr int32_t kPaletteStripLastLevel = 8;  // widths 256, 128, ..., 1

// The palette's colour tables: red, green and blue.
struct PaletteTables {
    int32_t built;
    uint8_t tables[3][kPaletteEntries];
};

// The three tables from words [115] to [126], each inside its row (cycles as they are, phase in hundredths of
// pi, kPi of util/pi.h, shift and amplitude in hundredths); the built flag becomes 1.
void BuildPatternPalette(const int32_t* words, PaletteTables* palette);

// A 256 x 1 RGBA 8-bit image in the tiled store, bound to the run's kernel table; false (no pixels) when it
// cannot be made.
bool CreatePaletteStrip(ImageBuffer* strip, BufferProcs* allocator, FilterKernelTable* kernels);
// Pixel i of level 0 := (red[i], green[i], blue[i], 255), then the pyramid; nothing without pixels.
void FillPaletteStrip(const PaletteTables& palette, ImageBuffer* strip);

// The strip's pyramid copied out of the image store, for the render's many samples of it.
struct PaletteStripLevels {
    int32_t lastLevel;  // -1 without a strip
    int32_t width[kPaletteStripLastLevel + 1];
    float scale[kPaletteStripLastLevel + 1];  // the level's width on the [0, 1] scale
    int32_t first[kPaletteStripLastLevel + 1];
    uint8_t texels[2 * kPaletteEntries - 1][3];  // red, green, blue of every level, level 0 first
};

// The levels of a strip of pixels; lastLevel -1 for a strip without pixels or of another shape.
void CopyStripLevels(const ImageBuffer* strip, PaletteStripLevels* levels);
// The levels of the palette's strip, made in the tiled store and freed again; lastLevel -1 when the strip
// cannot be made.
void MakeStripLevels(const PaletteTables& palette, BufferProcs* allocator, FilterKernelTable* kernels,
                     PaletteStripLevels* levels);

// Red, green and blue of count samples, sample i at u[i] (0 to 1) of level trunc(levels[i]), blended by the
// fraction with the next level: what the image store's SampleMipBilinear (strip, level, fraction, u, 0) gives.
void SampleStripLevels(const PaletteStripLevels& levels, const float* u, const float* level, int32_t count,
                       uint8_t* rgb);

}  // namespace qf
