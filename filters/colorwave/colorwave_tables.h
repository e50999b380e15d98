// The colour-wave filter's per-channel colour tables: a 256-entry sine table per channel from its four
// words, and the lookups that carry a table to 16-bit and float samples.
#pragma once

#include <cstdint>

#include "filters/colorwave/colorwave_parameters.h"

namespace qf {

inline constexpr int32_t kSineEntries = 256;
inline constexpr int32_t kDeepTop = 32768;    // the largest 16-bit sample
inline constexpr int32_t kDeepEntries = 65536;  // one entry per value a 16-bit sample can hold

// Red, green and blue tables from words [81] to [92]: cycles as they are, phase in hundredths of pi (kPi,
// util/pi.h), shift and amplitude in hundredths.
void BuildColorWaveSineTables(const int32_t* words, uint8_t tables[kWaveChannels][kSineEntries]);

// A table entry e stands for e / 255 of full scale. A 16-bit sample v (limited to 0..32768) sits at
// v x 255 / 32768 in the table; the two entries around it are mixed by that position's fraction, so the
// identity table gives v back exactly, entry 255 gives 32768, and a rising table gives a rising result.
uint16_t DeepLookup(const uint8_t* table, int32_t v);
// DeepLookup for every value 0..65535, so a row looks samples up without limiting them first.
void BuildDeepTable(const uint8_t* table, uint16_t deep[kDeepEntries]);
// The same mix on the 0..1 scale of float samples: values above 1 take the table's top, values below 0
// (and NaN) its bottom.
float FloatLookup(const uint8_t* table, float v);

}  // namespace qf
