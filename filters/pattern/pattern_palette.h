// The pattern's palette: three sine colour tables (red, green, blue) from the colour words, and the 256 x 1
// strip of the same colours whose pyramid the smooth option samples.
#pragma once

#include <cstdint>

#include "image/image_buffer.h"
#include "shell/records.h"

namespace qf {

inline constexpr int32_t kPaletteEntries = 256;
inline constexpr int32_t kPaletteStripLastLevel = 8;  // widths 256, 128, ..., 1

// The three tables from words [115] to [126] (cycles as they are, phase in hundredths of 3.141592653,
// shift and amplitude in hundredths); the built flag becomes 1.
void BuildPatternPalette(const int32_t* words, PaletteTables* palette);

// A 256 x 1 RGBA 8-bit image in the tiled store, bound to the run's kernel table; false (no pixels) when it cannot be made.
bool CreatePaletteStrip(ImageBuffer* strip, FilterGlobals* g, FilterKernelTable* kernels);
// Pixel i of level 0 := (red[i], green[i], blue[i], 255), then the pyramid; nothing without pixels.
void FillPaletteStrip(const PaletteTables& palette, ImageBuffer* strip);

}  // namespace qf
