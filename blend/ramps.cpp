/*
 * Holds helpers the filters share: mask lookups, 256-entry colour, grey and sine ramps with
 * interpolated lookups, clock readers, 16-bit access to the row buffer in buffer slot 5, and the
 * start of a row scan. PlanMask copies the host mask pointer and the work and mask bounds into a
 * MaskPlan once; MaskRowAt and MaskValue then read only the plan. The row-buffer getter and setter
 * share RowBufferOffset, so a read out of range yields 0 and a write out of range is dropped.
 */
#include "blend/ramps.h"

#include <cmath>
#include <cstring>

#include "ground/filter_definition.h"
#include "platform/platform.h"
#include "util/pi.h"

namespace qf {

namespace {

constexpr int kRowBufferSlot = 5;
// A sine table's 256 angles run from -pi to pi.
constexpr double kSineStep = 2.0 * kPi / 255.0;

// Byte offset of entry i of the row buffer, or -1 when the entry does not lie inside it.
int64_t RowBufferOffset(int32_t index, FilterGlobals* globals) {
    if (globals->buffers[kRowBufferSlot] == nullptr || index < 0) return -1;
    // Entries are 4 bytes apart when rowBufferFactor is 4 and 1 byte apart otherwise; the + 2
    // keeps the whole 16-bit value inside the buffer. Example: index 10 at factor 4 needs a buffer
    // of at least 42 bytes.
    int64_t offset = int64_t(index) * (ThisPlugin().rowBufferFactor == 4 ? 4 : 1);
    if (offset + 2 > int64_t(globals->bufferSizes[kRowBufferSlot])) return -1;
    return offset;
}

}  // namespace

void PlanMask(FilterGlobals* globals, MaskPlan* plan) {
    const HostFilterRecord* host = globals->host;
    plan->data = host->haveMask != 0 ? static_cast<const uint8_t*>(host->maskData) : nullptr;
    plan->rowBytes = host->maskRowBytes;
    plan->workTop = globals->workTop;
    plan->workBottom = globals->workBottom;
    plan->workRight = globals->workRight;
    plan->maskTop = globals->maskTop;
    plan->maskBottom = globals->maskBottom;
}

// Rows outside workTop..workBottom give a null row, 0 and -1. With no mask, every working row
// gives 255 up to workRight. Mask data is addressed from maskTop, and rows outside the mask band
// give 0.
MaskRow MaskRowAt(const MaskPlan& plan, int32_t y) {
    if (y < plan.workTop || y > plan.workBottom) return {nullptr, 0, -1};
    if (plan.data == nullptr) return {nullptr, 255, plan.workRight};
    if (y < plan.maskTop || y > plan.maskBottom) return {nullptr, 0, -1};
    return {plan.data + int64_t(y - plan.maskTop) * plan.rowBytes, 0, plan.workRight};
}

int32_t MaskValue(const MaskPlan& plan, int32_t x, int32_t y) {
    if (x < 0) return 0;
    return MaskRowValue(MaskRowAt(plan, y), x);
}

// Rebuilds the plan on each call; for many pixels, call PlanMask once and then MaskValue.
int32_t MaskValueAt(int32_t x, int32_t y, FilterGlobals* globals) {
    MaskPlan plan;
    PlanMask(globals, &plan);
    return MaskValue(plan, x, y);
}

// Each channel runs linearly from backColor at entry 0 to foreColor at entry 255, truncated.
// Example: back 200 and fore 100 give entry 128 = 200 - 50.2, stored as 149.
void BuildColorRamp(const HostFilterRecord* host, ColorRamp* ramp) {
    for (int c = 0; c < 4; ++c) {
        double back = host->backColor[c];
        double step = (double(host->foreColor[c]) - back) / 255.0;
        for (int i = 0; i < 256; ++i) ramp->entries[i][c] = uint8_t(int32_t(double(i) * step + back));
    }
}

void BuildGrayRamp(ColorRamp* ramp) {
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 4; ++c) ramp->entries[i][c] = uint8_t(i);
    }
}

// Blends the two neighbouring entries in 1/128 steps, so the range 0..255 becomes 0..32640.
// fourByteEntries selects index 4*entry + component; otherwise the index is entry + 4*component.
uint16_t RampLookup16(const uint8_t* table, int32_t position, int32_t component, uint8_t fourByteEntries) {
    const RampPosition at = RampPositionOf(position);
    int32_t a, b;
    if (fourByteEntries) {
        a = table[4 * at.i + component];
        b = table[4 * at.n + component];
    } else {
        a = table[at.i + 4 * component];
        b = table[at.n + 4 * component];
    }
    return uint16_t(a * (128 - at.f) + b * at.f);
}

// position counts table entries in 1/128 units. Example: 300 gives i = 301 >> 7 = 2 and f = 44, so
// table[2]*84 + table[3]*44. A negative position gives table[0]*128, and a negative blend returns
// 0.
int32_t TableLookup16(const int32_t* table, int32_t position) {
    // Widened so the + 1 cannot overflow at the top of the 32-bit range; the index still wraps by AND 511.
    int32_t i = int32_t(((int64_t(position > 0 ? position : 0) + 1) >> 7) & 511);
    if (i > 255) i = 255;
    int32_t f = position < 0 ? 0 : (position & 127);
    int32_t n = i < 255 ? i + 1 : 255;
    int32_t v = table[i] * (128 - f) + table[n] * f;
    return v < 0 ? 0 : v;
}

// Zero cycles gives the identity ramp. Otherwise entry i samples the scaled sine at angles from
// -pi for i = 0 up to pi for i = 255 and maps -1..1 onto 0..255. With cycles 1, amplitude 1, and
// shift and phase 0, entry 0 is 127.
void BuildSineTable(double cycles, double phase, double shift, double amplitude, SineTable* table) {
    if (cycles == 0.0) {
        for (int i = 0; i < 256; ++i) table->entries[i] = uint8_t(i);
        return;
    }
    for (int i = 0; i < 256; ++i) {
        float a = float(double(i) * kSineStep - kPi);
        double s = std::sin((double(a) - phase) * cycles);
        float v = float(s * amplitude + shift);
        double scaled = double(v) * 127.5 + 127.5;
        // Values past the byte range wrap by design. Only values no 64-bit integer holds (and NaN) are
        // taken as 0, the low byte the processor's own conversion gives them.
        int64_t whole = scaled > -9.2233720368547758e18 && scaled < 9.2233720368547758e18 ? int64_t(scaled) : 0;
        table->entries[i] = uint8_t(whole & 255);
    }
}

// Keeps only the low 32 bits of the Unix time.
uint32_t GetTime32() { return uint32_t(uint64_t(platform::UnixTime())); }

void GetSystemDate(int32_t* year, int32_t* month, int32_t* day, int32_t* hour) {
    platform::DateTime now = platform::SystemTimeUtc();
    *year = now.year;
    *month = now.month;
    *day = now.day;
    *hour = now.hour;
}

void GetSystemDateTime(int32_t* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                       int32_t* second) {
    platform::DateTime now = platform::SystemTimeUtc();
    *year = now.year;
    *month = now.month;
    *day = now.day;
    *hour = now.hour;
    *minute = now.minute;
    *second = now.second;
}

// The first argument is not read.
void GetSystemDateTime(int32_t ignored, int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                       int32_t* minute, int32_t* second) {
    GetSystemDateTime(year, month, day, hour, minute, second);
}

int16_t GetRowValue16(int32_t index, FilterGlobals* globals) {
    int64_t offset = RowBufferOffset(index, globals);
    if (offset < 0) return 0;
    int16_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(globals->buffers[kRowBufferSlot]) + offset, sizeof value);
    return value;
}

void SetRowValue16(int32_t index, int16_t value, FilterGlobals* globals) {
    int64_t offset = RowBufferOffset(index, globals);
    if (offset < 0) return;
    std::memcpy(static_cast<uint8_t*>(globals->buffers[kRowBufferSlot]) + offset, &value, sizeof value);
}

void SubtractDoubleFromRow(int32_t index, int16_t value, FilterGlobals* globals) {
    // The entry wraps in 16 bits: entry 10 less 2*7 stores 65532.
    if (globals->rowScan16 == nullptr || index < 0) return;
    uint16_t* entry = globals->rowScan16 + index;
    *entry = uint16_t(*entry - 2 * int32_t(value));
}

// Reversing needs both the request and bit 0 of rowScanFlags, and the scan then starts at
// workingWidth - 1; otherwise it runs forward from workLeft.
void BeginRowScan(int32_t reverseWanted, FilterGlobals* globals) {
    if (reverseWanted != 0 && (globals->rowScanFlags & 1) != 0) {
        globals->rowScanColumn = globals->workingWidth - 1;
        globals->rowScanStep = -1;
    } else {
        globals->rowScanColumn = globals->workLeft;
        globals->rowScanStep = 1;
    }
}

}  // namespace qf
