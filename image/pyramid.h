// The 2:1 pyramid: each level above 0 made from the one below by the fixed 6 x 6 PyramidKernel.
#pragma once

#include <cstdint>

#include "image/image_buffer.h"

namespace qf {

// Sum of the kernel's weights, and the constant the integer kinds scale by (a slight brightening per level
// for mid-to-high 8-bit values that stored pictures already carry).
constexpr int32_t kPyramidKernelSum = 1640;
constexpr float kPyramidIntegerScale = 1.0f / 1630.0f;
constexpr float kPyramidFloatScale = 1.0f / 1640.0f;

// The one-dimensional weights; a 2D weight is trunc(a * b / 16).
extern const int32_t kPyramidKernel1D[6];
extern const int32_t kPyramidKernel[6][6];

// Builds level + 1 inside rect (level + 1 coordinates, clipped in place) from level.
void ReduceLevel(ImageBuffer* buffer, int32_t level, Rect16* rect);
void ReduceLevelWhole(ImageBuffer* buffer, int32_t level);
// Every level above 0, unless the buffer keeps no pyramid (periodic mode -1).
void RebuildPyramid(ImageBuffer* buffer);
void RebuildPyramidFrom(ImageBuffer* buffer, int32_t level);
// Rebuilds levels a + 1 .. b over the area rect (level a coordinates) covers; rect is not changed.
void RebuildPyramidRect(ImageBuffer* buffer, const Rect16* rect, int32_t a, int32_t b);
// Level L rectangle to the matching level L + 1 rectangle with the kernel's two-pixel reach.
void ShrinkRectToNextLevel(const ImageBuffer* buffer, int32_t level, Rect16* rect);
// Kind 7 only: channels 0 and 1 become twice the 2 x 2 mean; channel 2 stays.
void ReduceLevelRGB16(ImageBuffer* buffer, int32_t level, Rect16* rect);

}  // namespace qf
