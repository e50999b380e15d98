// Selection-mask sampling, colour ramps, interpolated 16-bit table lookups, sine colour tables,
// the clock, and the row-buffer accessors of FilterGlobals.
#pragma once

#include <cstdint>

#include "ground/records.h"

namespace qf {

// 256 colours of four bytes, in the order of the host record's colour bytes; entry i colours edge value i.
struct ColorRamp {
    uint8_t entries[256][4];
};

// Maps an 8-bit value to a new 8-bit value.
struct SineTable {
    uint8_t entries[256];
};

// The selection value 0..255 of pixel (x, y) of the working area: 0 outside the working bounds or the
// mask rows of the current request, 255 when the host gives no mask, else the host's mask byte.
int32_t MaskValueAt(int32_t x, int32_t y, FilterGlobals* globals);

// The same selection taken from the globals and the host's record once, for a pass, tile or row.
struct MaskPlan {
    const uint8_t* data;  // the host's mask, null when it gives none
    int64_t rowBytes;
    int32_t workTop, workBottom, workRight;
    int32_t maskTop, maskBottom;
};
void PlanMask(FilterGlobals* globals, MaskPlan* plan);
int32_t MaskValue(const MaskPlan& plan, int32_t x, int32_t y);

// One row of the selection: the value of column x >= 0 is 0 past lastColumn, else values[x], or fill when
// the row has no mask bytes.
struct MaskRow {
    const uint8_t* values;
    int32_t fill;
    int32_t lastColumn;
};
MaskRow MaskRowAt(const MaskPlan& plan, int32_t y);
inline int32_t MaskRowValue(const MaskRow& row, int32_t x) {
    if (x > row.lastColumn) return 0;
    return row.values != nullptr ? row.values[x] : row.fill;
}

// From the host's background colour (entry 0) to its foreground colour (entry 255).
void BuildColorRamp(const HostFilterRecord* host, ColorRamp* ramp);
// Entry i = (i, i, i, i).
void BuildGrayRamp(ColorRamp* ramp);

// Where a 16-bit position falls in a 256-entry table: entry i, the next entry n and the weight f (of 128) of n.
// Positions outside 0..32768 take the nearest end and no weight.
struct RampPosition {
    int32_t i, n, f;
};
inline RampPosition RampPositionOf(int32_t position) {
    const bool inside = position >= 0 && position <= 32768;
    const int32_t v = position < 0 ? 0 : (position > 32768 ? 32768 : position);
    int32_t i = (v + 1) >> 7;
    if (i > 255) i = 255;
    return RampPosition{i, i < 255 ? i + 1 : 255, inside ? (position & 127) : 0};
}

// Interpolated lookup of a 256-entry byte table at a 16-bit position 0..32768; result 0..32640.
// fourByteEntries 1: a ColorRamp, byte 4i + component; 0: a plain table, byte i + 4 x component.
uint16_t RampLookup16(const uint8_t* table, int32_t position, int32_t component, uint8_t fourByteEntries);
inline uint16_t RampLookup16(const ColorRamp* ramp, int32_t position, int32_t component) {
    return RampLookup16(&ramp->entries[0][0], position, component, 1);
}
// Components 0..2 of a ColorRamp at one position, each as RampLookup16 gives it.
inline void RampLookup16Colour(const ColorRamp* ramp, int32_t position, int32_t out[3]) {
    const RampPosition at = RampPositionOf(position);
    for (int32_t k = 0; k < 3; ++k) out[k] = ramp->entries[at.i][k] * (128 - at.f) + ramp->entries[at.n][k] * at.f;
}
// Interpolated lookup of 256 signed 32-bit entries at a 16-bit position; negative results become 0.
int32_t TableLookup16(const int32_t* table, int32_t position);
// A 361-entry profile indexed by degrees: eightBit set reads entry position, else position is degrees
// x 128 and neighbouring entries are mixed (entry 360 wraps to entry 1).
inline int32_t SampleAngleProfile(const uint8_t* profile, int32_t position, int32_t, uint8_t eightBit) {
    // The profile covers degrees 0..360; a position past it reads the last entry rather than past the end.
    if (eightBit) return profile[position < 0 ? 0 : (position > 360 ? 360 : position)];
    if (position < 0) position = 0;
    int32_t i = position / 128;
    int32_t f = position & 127;
    if (i > 360) {
        i = 360;
        f = 0;
    }
    int32_t next = i + 1;
    if (next >= 361) next -= 360;
    return int32_t(profile[i]) * (128 - f) + int32_t(profile[next]) * f;
}

// Cycles 0.0 gives the identity; otherwise a sine over the 256 entries whose values wrap, unclamped.
void BuildSineTable(double cycles, double phase, double shift, double amplitude, SineTable* table);

// Seconds since 1970-01-01 UTC, low 32 bits.
uint32_t GetTime32();
// The system clock in UTC.
void GetSystemDate(int32_t* year, int32_t* month, int32_t* day, int32_t* hour);
void GetSystemDateTime(int32_t* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                       int32_t* second);
void GetSystemDateTime(int32_t ignored, int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                       int32_t* minute, int32_t* second);

// Row-buffer accessors (work buffer 5; 32-bit entries in plug-ins whose row buffer factor is 4).
int16_t GetRowValue16(int32_t index, FilterGlobals* globals);
void SetRowValue16(int32_t index, int16_t value, FilterGlobals* globals);
void SubtractDoubleFromRow(int32_t index, int16_t value, FilterGlobals* globals);
void BeginRowScan(int32_t reverseWanted, FilterGlobals* globals);

}  // namespace qf
