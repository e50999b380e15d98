// Row medians over a disc window: the value channel of a source level (channel 3 of an RGBA image) around
// each pixel of one row, as a 16-bit plane value on a scale of 256 per histogram bin. A sliding histogram
// makes each pixel cost work in proportion to the radius, not to the window's area.
#pragma once

#include <cstdint>

#include "image/image_buffer.h"

namespace qf {

constexpr int32_t kMaxMedianRadius = 100;

// Half-widths h(dy) = trunc(sqrt((r + 0.4)^2 - dy^2)) for dy = -r..r; row y + dy contributes the pixels
// x - h(dy) .. x + h(dy), count pixels in all.
struct DiscWindow {
    int32_t radius;
    int32_t count;
    int32_t half[2 * kMaxMedianRadius + 1];
};
// radius 1..100.
void PlanDiscWindow(int32_t radius, DiscWindow* window);

// target(x, y) for x0 <= x < x1 becomes 256 b + trunc(256 f): b the histogram bin in which the window's
// rank n / 2 (truncated) falls, f = (n - 2 below) / (2 m) the middle's place in it (m values in bin b,
// below in lower bins). The target is a 16-bit plane (kinds 1, 2) of the level; points outside it are
// skipped and source reads clamp to the level, so the window repeats the edge pixels.
// The 8-bit form reads the byte of kind 0 and channel 3 (the low byte) of kind 3, one bin per value; the
// 16-bit form the 16-bit value channel V (channel 3 of RGBA 16-bit, the value of kinds 1 and 2) into bin
// min(V >> 7, 255), and a float value channel (channel 3 of RGBA float, kind 5) as V = value * 32768
// limited to 0..65535.
void MedianRow8(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, int32_t radius, int32_t x0,
                int32_t x1);
void MedianRow16(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, int32_t radius, int32_t x0,
                 int32_t x1);
// The whole row of level min(level, both last levels): 256 v, or 2 V (65535 from 32767 on).
void CopyRowToPlane8(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y);
void CopyRowToPlane16(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y);
// Radii above 100 act as 100; a radius below 1 copies the whole row instead.
void MedianFilterRow8(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, int32_t radius,
                      int32_t x0, int32_t x1);
void MedianFilterRow16(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, int32_t radius,
                       int32_t x0, int32_t x1);
// Kinds 0 and 3 take the 8-bit path, every other kind the 16-bit path.
void MedianFilterRow(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, int32_t radius,
                     int32_t x0, int32_t x1);

// The same median of 10-bit values of a one-channel 16-bit source (values from 1024 on count as 1023), on
// 1024 bins, written as 32-bit texel words 256 b + trunc(256 f) into a level of 4-byte pixels.
void MedianRow10(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, int32_t radius, int32_t x0,
                 int32_t x1);
// The whole row as texel words v * 256 | v / 4 of the low 10 bits v of each value.
void CopyRow10ToTexel(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y);
void MedianFilterRow10(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, int32_t radius,
                       int32_t x0, int32_t x1);

// Over the same window and 8-bit histogram: the upper quartile (the rank n / 4 counted down from the top
// bin) minus the lower quartile (rank n / 4 from the bottom), each placed within its bin on the scale of
// 256 per bin, limited to 0..65535.
void QuartileRangeRow(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, int32_t radius,
                      int32_t x0, int32_t x1);
// With b1, b3 the bins of ranks n / 4 and 3 n / 4: (values in b1..b3) * 512 / (b3 - b1 + 1), masked to 17
// bits, a result above 65535 folded to 131071 minus it.
void QuartileDensityRow(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, int32_t radius,
                        int32_t x0, int32_t x1);

}  // namespace qf
