// Operations on whole levels: channel insertion, fills and test patterns, copies and conversions between
// buffers, nearest resampling, the mean colour and dithering to a colour table.
#pragma once

#include <cstdint>

#include "image/image_buffer.h"

namespace qf {

// A caller's palette: an 8-byte header whose signed 16-bit field at byte 6 holds the entry count minus one,
// then 8-byte entries (an unread 16-bit value, then 16-bit red, green, blue, little-endian; the high byte of
// each colour counts).
struct ColourTable {
    uint8_t header[8];
    // entries follow
};

// Shares of the error to the next pixel, the pixel below and behind, and the pixel below, by 8-bit value
// v (0..127; 255 - v above 127).
extern const int16_t kErrorDiffusionTable[128][3];

// Grey kind 0 into the low byte (channel 3) of a packed RGBA 8-bit buffer.
void InsertAlphaPlane(const ImageBuffer* grey, ImageBuffer* rgba, int32_t level);
void MergeLowBytes(const uint8_t* bytes, uint32_t* words, int32_t count);

void FillLevelGrey(ImageBuffer* buffer, int32_t level, uint8_t value);
void FillLevelPacked(ImageBuffer* buffer, int32_t level, uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3);
void FillLevel(ImageBuffer* buffer, int32_t level, int32_t c0, int32_t c1, int32_t c2, int32_t c3);
void FillLevelFloat(ImageBuffer* buffer, int32_t level, float value);
void FillLevelGrey16(ImageBuffer* buffer, int32_t level, uint16_t value);
void FillWordsRGBA8(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, uint32_t* words, int32_t count);
void FillFloats(float value, float* floats, int32_t count);
void FillRowSpanRGBA8(int32_t y, int32_t x0, int32_t x1, uint32_t colour, ImageBuffer* buffer);
void FillRowSpanRGBA16(int32_t y, int32_t x0, int32_t x1, int32_t c0, int32_t c1, int32_t c2, int32_t c3,
                       ImageBuffer* buffer);
void FillColumnSpanRGBA8(int32_t x, int32_t y0, int32_t y1, uint32_t colour, ImageBuffer* buffer);
void FillColumnSpanRGBA16(int32_t x, int32_t y0, int32_t y1, int32_t c0, int32_t c1, int32_t c2, int32_t c3,
                          ImageBuffer* buffer);
void DrawXorPattern(ImageBuffer* buffer);
void DrawBandPattern(ImageBuffer* buffer, int32_t level);
void DrawStripePattern(ImageBuffer* buffer, int32_t level);
void DrawGradientPattern(ImageBuffer* buffer, int32_t level);
void DrawXorGrey8(ImageBuffer* buffer);
void DrawGridGrey8(ImageBuffer* buffer);
void DrawXorGrey16(ImageBuffer* buffer);

// Equal kinds only: over the common top-left part, GetPixelFloat then SetPixelFromFloat.
void ConvertImageBuffer(const ImageBuffer* source, ImageBuffer* target, int32_t sourceLevel, int32_t targetLevel);
void CopyLevel(const ImageBuffer* source, ImageBuffer* target, int32_t level);
void CopyRectWords(const ImageBuffer* source, const Rect16* rect, ImageBuffer* target, int32_t dx, int32_t dy,
                   int32_t level);
void CopyRectFloat(const ImageBuffer* source, const Rect16* rect, ImageBuffer* target, int32_t dx, int32_t dy,
                   int32_t level);
void ConvertToGreyFloat(const ImageBuffer* source, ImageBuffer* target, int32_t level, const Rect16* rect);
void ConvertToGrey16Weighted(const ImageBuffer* source, ImageBuffer* target);
void ScaleWordsToFloat(ImageBuffer* buffer, int32_t level, float factor);
void ResampleNearest(const ImageBuffer* source, int32_t sourceLevel, ImageBuffer* target, int32_t targetLevel,
                     uint8_t rebuild);
// Leaves the row means in column 0 of the level.
void MeanColour(ImageBuffer* buffer, int32_t level, int32_t* out0, int32_t* out1, int32_t* out2, int32_t* out3);
void DitherToColourTable(ImageBuffer* buffer, int32_t level, const ColourTable* table, uint8_t storeIndex,
                         uint8_t diffuse);

}  // namespace qf
