// The colour-wave render: the tables of a render made once from the words, and its rows, for the row driver.
#pragma once

#include <cstdint>

#include "filters/colorwave/colorwave_rows.h"
#include "run/row_render.h"

namespace qf {

// The filter's record for a run: the sine tables, the 16-bit tables and what the rows read.
struct ColorWaveRun {
    uint8_t tables[kWaveChannels][kSineEntries];
    uint16_t deep[kWaveChannels][kDeepEntries];
    ColorWavePlan plan;
};

extern const RowRenderer kColorWaveRows;

}  // namespace qf
