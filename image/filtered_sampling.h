// 5 x 5 filtered samples through the FilterKernelTable, trilinear samples across two levels, and the
// wrap-aware and footprint samplers.
#pragma once

#include <cstdint>

#include "image/copies.h"
#include "image/image_buffer.h"

namespace qf {

// Pixel positions (integers at pixel centres) of the level. A buffer without pixels or a kernel table
// samples to 0.
float SampleFilteredGrey8(const ImageBuffer* buffer, int32_t level, float x, float y);
void SampleFilteredRGBA8(const ImageBuffer* buffer, int32_t level, float x, float y, float* c0, float* c1, float* c2,
                         float* c3);
void SampleFiltered16(const ImageBuffer* buffer, int32_t level, float x, float y, float* c0, float* c1, float* c2,
                      float* c3);
void SampleFilteredFloat(const ImageBuffer* buffer, int32_t level, float x, float y, float* c0, float* c1,
                         float* c2, float* c3);
void SampleFilteredByKind(const ImageBuffer* buffer, int32_t level, float x, float y, float* c0, float* c1,
                          float* c2, float* c3);

// One axis of a 5 x 5 filtered sample as the samplers plan it: the five source columns (by tap) or rows (from
// the top) and the integer weight each takes. The samples of a grid column share one column axis and those
// of a grid row one row axis, so a grid needs its axes worked out once.
struct FilteredAxis {
    int32_t taps[5];
    int32_t weights[5];
};
// The axes at normalised u (columns) or v (rows) of a level, with the integer weights of an encoding of the
// buffer's kernel table (1 for bytes, 2 for 16-bit values).
void PlanFilteredColumn(const ImageBuffer* buffer, int32_t level, float u, int32_t encoding, FilteredAxis* axis);
void PlanFilteredRow(const ImageBuffer* buffer, int32_t level, float v, int32_t encoding, FilteredAxis* axis);
// The level the trilinear samplers read first for a level: it keeps one level above it.
int32_t TrilinearLevel(const ImageBuffer* buffer, int32_t level);

// Normalised (u, v); t blends toward the next level.
void SampleTrilinearRGBA8(const ImageBuffer* buffer, int32_t level, float t, float u, float v, float* c0, float* c1,
                          float* c2, float* c3);
void SampleTrilinearRGBA8Entry(const ImageBuffer* buffer, int32_t level, float t, float u, float v, float* c0,
                               float* c1, float* c2, float* c3);
void SampleTrilinear16(const ImageBuffer* buffer, int32_t level, float t, float u, float v, float* c0, float* c1,
                       float* c2, float* c3);
void SampleTrilinearFloat(const ImageBuffer* buffer, int32_t level, float t, float u, float v, float* c0, float* c1,
                          float* c2, float* c3);
float SampleTrilinearGrey8(const ImageBuffer* buffer, int32_t level, float t, float u, float v);
void SampleByKind(const ImageBuffer* buffer, int32_t level, float t, float u, float v, float* c0, float* c1,
                  float* c2, float* c3);
// SampleByKind scaled to 0..1 by the buffer's reciprocal maximum.
void SampleNormalised(const ImageBuffer* buffer, int32_t level, float t, float u, float v, float out[4]);

void SampleWrapped(float u, float v, const ImageBuffer* buffer, int32_t level, float out[4]);
void ReduceLevelWrapped(ImageBuffer* buffer, int32_t level, Rect16* rect);
void RebuildPyramidRGB16(ImageBuffer* buffer);

void SampleFootprint(float dux, float dvx, float duy, float dvy, float u, float v, int32_t neighbours,
                     const ImageBuffer* buffer, float out[4], float unused, FootprintLevelCache* cache);
void SampleFootprintFromNeighbours(float pu, float pv, float au, float av, float u, float v, float su, float sv,
                                   const ImageBuffer* buffer, float out[4], float unused, FootprintLevelCache* cache);
void SampleTrilinearFolded(const ImageBuffer* buffer, int32_t level, float t, float u, float v, float w, float out[4]);
void SampleAnisotropic(float dux, float dvx, float duy, float dvy, float u, float v, int32_t neighbours,
                       const ImageBuffer* buffer, float out[4], float sharpness, FootprintLevelCache* cache);
void SampleAnisotropicFromNeighbours(float pu, float pv, float au, float av, float u, float v, float su, float sv,
                                     const ImageBuffer* buffer, float out[4], float sharpness,
                                     FootprintLevelCache* cache);

}  // namespace qf
