/*
 * Turns each channel's four words into a 256-entry byte table with BuildSineTable. It then reads
 * that table at 16-bit and float sample scales, mixing the two neighbouring entries linearly.
 */
#include "filters/colorwave/colorwave_tables.h"

#include "blend/ramps.h"
#include "util/pi.h"

namespace qf {

namespace {
constexpr int32_t kTableTop = kSineEntries - 1;
}  // namespace

void BuildColorWaveSineTables(const int32_t* w, uint8_t tables[kWaveChannels][kSineEntries]) {
    for (int32_t c = 0; c < kWaveChannels; ++c) {
        SineTable table;
        BuildSineTable(double(w[WaveCyclesWord(c)]), double(w[WavePhaseWord(c)]) / 100.0 * kPi,
                       double(w[WaveShiftWord(c)]) / 100.0, double(w[WaveAmplitudeWord(c)]) / 100.0, &table);
        for (int32_t i = 0; i < kSineEntries; ++i) tables[c][i] = table.entries[i];
    }
}

uint16_t DeepLookup(const uint8_t* table, int32_t v) {
    if (v < 0) v = 0;
    if (v > kDeepTop) v = kDeepTop;
    // The position in 1/32768ths of an entry: whole entries above, the fraction below bit 15.
    const int32_t position = v * kTableTop;
    const int32_t i = position >> 15;
    const int32_t f = position & (kDeepTop - 1);
    // At v = 32768, i is 255 and f is 0, so j is held at 255 to stay inside the table.
    const int32_t j = i < kTableTop ? i + 1 : kTableTop;
    const int32_t mixed = int32_t(table[i]) * (kDeepTop - f) + int32_t(table[j]) * f;
    return uint16_t((mixed + kTableTop / 2) / kTableTop);
}

void BuildDeepTable(const uint8_t* table, uint16_t deep[kDeepEntries]) {
    for (int32_t v = 0; v <= kDeepTop; ++v) deep[v] = DeepLookup(table, v);
    for (int32_t v = kDeepTop + 1; v < kDeepEntries; ++v) deep[v] = deep[kDeepTop];
}

float FloatLookup(const uint8_t* table, float v) {
    double position = double(v) * kTableTop;
    if (!(position > 0.0)) position = 0.0;
    if (position > kTableTop) position = kTableTop;
    const int32_t i = int32_t(position);
    const double f = position - i;
    const int32_t j = i < kTableTop ? i + 1 : kTableTop;
    return float((table[i] + (double(table[j]) - table[i]) * f) / kTableTop);
}

}  // namespace qf
