// The height source of the emboss filter: one height per pixel, written into the fourth channel of the main
// store, from which the melt makes the 16-bit height planes.
#pragma once

#include <cstdint>

#include "image/image_buffer.h"

namespace qf {

// Writes a height into channel 3 of every pixel of rect (coordinates of the level, clipped to it) at one
// level of the store, from the pixel's red r, green g and blue b, which stay as they are:
//   mode 1 (77 r + 150 g + 28 b) >> 8; 2 r; 3 g; 4 b;
//   mode 6 the centred product: trunc((r - m)(g - m)(b - m) / 16384) + m at 8 bits (m = 128),
//          trunc(trunc((r - m)(g - m) / 16384) x (b - m) / 16384) + m on the 16-bit scale (m = 16384);
//   mode 5 and any other: nothing is written.
// Kinds 3 and 4 hold the height as their channel; a float store (kind 9) takes its colour to the 16-bit scale
// (v x 32768, limited to 0..32768) and holds the height as h / 32768. Other kinds are left alone.
void ExtractHeightSource(ImageBuffer* store, const Rect16& rect, int32_t level, int32_t mode);

// The heights of mode over rect (coordinates of the level, clipped to it) at one level of the store, written
// into the same place of a one-channel image of the store's size: bytes (kind 0) from an 8-bit store, 16-bit
// values (kind 1 or 2) on the 16-bit scale from a 16-bit or float store. They are the values
// ExtractHeightSource puts into channel 3; a mode that makes no height gives channel 3 as it stands. Nothing
// happens for an image of another size or kind.
void ExtractHeights(const ImageBuffer* store, const Rect16& rect, int32_t level, int32_t mode, ImageBuffer* heights);

// The kind of the image ExtractHeights writes for a store of that kind.
int32_t HeightsKindFor(int32_t storeKind);

// The heights of a mode over columns x0 .. x1 - 1 of row y of a store level (all inside it) on the plane's
// scale, as the melt of radius 0 copies them: 256 h from an 8-bit store, 2 h from the 16-bit scale (65535 from
// 32767 on). A mode that makes no height (the colour source's, or a value outside the list) gives the fourth
// channel as it stands, on the same scale.
void HeightRowValues(const ImageBuffer* store, int32_t level, int32_t y, int32_t x0, int32_t x1, int32_t mode,
                     uint16_t* out);

}  // namespace qf
