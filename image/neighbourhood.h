// Local contrast as an alpha channel: the magnitude of a 4-neighbour Laplacian of brightness.
#pragma once

#include <cstdint>

#include "image/image_buffer.h"

namespace qf {

// Replaces channel 3 of every pixel of the level inside rect; kinds 3, 4 and 7 (kind 7 is rewritten
// unchanged: it has no channel 3). The factor is 2^level when useLevelFactor is set.
void NeighbourhoodPass3x3(ImageBuffer* buffer, int32_t level, uint8_t useLevelFactor, int32_t factor,
                          const Rect16* rect);
void NeighbourhoodPassLevel(void* unused, ImageBuffer* buffer, int32_t level, uint8_t useLevelFactor);
// Laplacian of a grey 8-bit source into channel 3 of a packed RGBA 8-bit target at the same positions.
void NeighbourhoodPassToAlpha(void* unused, const ImageBuffer* source, int32_t level, int32_t factor,
                              const Rect16* rect, ImageBuffer* target);

}  // namespace qf
