// The colour-wave row mapper: every pixel of a row through its channels' tables and on through the glue
// step to the render's target. The row functions take the render's tables and glue plan and plain row
// pointers; nothing in them can fail.
#pragma once

#include <cstdint>

#include "blend/glue.h"
#include "filters/colorwave/colorwave_tables.h"

namespace qf {

// What the rows of one render read, fixed at its first row.
struct ColorWavePlan {
    const uint8_t* sine[kWaveChannels];   // 8-bit and float samples
    const uint16_t* deep[kWaveChannels];  // 16-bit samples
};

// A render's tables from the words: the sine tables into sine, and, with room for them, the tables of every
// 16-bit sample value into deep (else the plan has none).
void PlanColorWaveRender(const int32_t* words, uint8_t sine[kWaveChannels][kSineEntries],
                         uint16_t (*deep)[kDeepEntries], ColorWavePlan* plan);

// Row y of the render from samples in the host's layout: in points at the row's first pixel, out at the
// output's (null for an export, whose capture image the glue step writes), width pixels. Either may start at
// any byte (a host need not align its rows), so samples are read and written as bytes. Float data is mapped
// on the 0..1 scale and stored without glue. Where the layer's transparency may be edited, each pixel keeps
// its own: an opaque effect would make the layer's transparent pixels opaque.
void MapColorWaveRow8(const ColorWavePlan& plan, const GluePlan& glue, int32_t y, const uint8_t* in, uint8_t* out,
                      int32_t width);
void MapColorWaveRow16(const ColorWavePlan& plan, const GluePlan& glue, int32_t y, const uint8_t* in, uint8_t* out,
                       int32_t width);
void MapColorWaveRowFloat(const ColorWavePlan& plan, const GluePlan& glue, int32_t y, const uint8_t* in, uint8_t* out,
                          int32_t width);

}  // namespace qf
