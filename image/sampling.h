// Point and bilinear reads between pixels, 2x enlargement texels, and raw 32-bit texel access.
#pragma once

#include <cstdint>

#include "image/image_buffer.h"

namespace qf {

void SamplePointNormalised(float u, float v, const ImageBuffer* buffer, int32_t level, float out[4],
                           int32_t wrapMode);
void SampleBilinear(float x, float y, const ImageBuffer* buffer, int32_t level, int32_t* c0, int32_t* c1,
                    int32_t* c2, int32_t* c3);
void SampleBilinearNormalised(float u, float v, const ImageBuffer* buffer, int32_t level, int32_t* c0, int32_t* c1,
                              int32_t* c2, int32_t* c3);
// x, y with 15 fraction bits.
void SampleBilinearFixed(int32_t x, int32_t y, const ImageBuffer* buffer, int32_t level, int32_t* c0, int32_t* c1,
                         int32_t* c2, int32_t* c3);
void SampleBilinearRGBAFloat(float x, float y, const ImageBuffer* buffer, int32_t level, float* c0, float* c1,
                             float* c2, float* c3);
float SampleBilinearGreyFloat(float x, float y, const ImageBuffer* buffer, int32_t level);
void SampleMipBilinear(const ImageBuffer* buffer, int32_t level, float t, float u, float v, int32_t* c0,
                       int32_t* c1, int32_t* c2, int32_t* c3);

void UpsampleTexelRGBA8(int32_t x, int32_t y, const ImageBuffer* buffer, int32_t level, int32_t* c0, int32_t* c1,
                        int32_t* c2, int32_t* c3);
void UpsampleTexelRGBA8Wrapped(int32_t x, int32_t y, const ImageBuffer* buffer, int32_t level, int32_t* c0,
                               int32_t* c1, int32_t* c2, int32_t* c3);
int32_t UpsampleTexelGrey8Wrapped(int32_t x, int32_t y, const ImageBuffer* buffer, int32_t level);
void UpsampleSmoothTexel(int32_t x, int32_t y, const ImageBuffer* buffer, int32_t level, int32_t* c0, int32_t* c1,
                         int32_t* c2, int32_t* c3);
int32_t UpsampleSmoothChannel(int32_t x, int32_t y, const ImageBuffer* buffer, int32_t level);

// Texels of a level of 32-bit words or floats. Put and Read skip the coordinate test, Set drops points
// outside the level, Get clamps; all do nothing (or read 0) on a buffer whose pixels are not 4 bytes.
void PutTexelWord(int32_t x, int32_t y, ImageBuffer* buffer, int32_t level, int32_t value);
void PutTexelFloat(int32_t x, int32_t y, ImageBuffer* buffer, int32_t level, float value);
void SetTexelWord(int32_t x, int32_t y, ImageBuffer* buffer, int32_t level, int32_t value);
void SetTexelFloat(int32_t x, int32_t y, ImageBuffer* buffer, int32_t level, float value);
int32_t ReadTexelWord(int32_t x, int32_t y, const ImageBuffer* buffer, int32_t level);
float ReadTexelFloat(int32_t x, int32_t y, const ImageBuffer* buffer, int32_t level);
int32_t GetTexelWord(int32_t x, int32_t y, const ImageBuffer* buffer, int32_t level);
float GetTexelFloat(int32_t x, int32_t y, const ImageBuffer* buffer, int32_t level);

}  // namespace qf
