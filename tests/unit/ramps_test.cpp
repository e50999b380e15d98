// Mask sampling, colour ramps, 16-bit table lookups, sine colour tables, the clock and the row accessors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "blend/ramps.h"

namespace qf {
namespace {

struct MaskHost {
    HostFilterRecord host{};
    FilterGlobals g{};
    std::vector<uint8_t> mask;
    MaskHost() {
        g.host = &host;
        g.workTop = 0;
        g.workBottom = 9;
        g.workLeft = 0;
        g.workRight = 19;
    }
};

TEST(MaskValueAt, WithoutAHostMaskEverythingInsideIsSelected) {
    MaskHost m;
    EXPECT_EQ(MaskValueAt(0, 0, &m.g), 255);
    EXPECT_EQ(MaskValueAt(19, 9, &m.g), 255);
    EXPECT_EQ(MaskValueAt(-1, 3, &m.g), 0);
    EXPECT_EQ(MaskValueAt(20, 3, &m.g), 0);
    EXPECT_EQ(MaskValueAt(3, 10, &m.g), 0);
    EXPECT_EQ(MaskValueAt(3, -1, &m.g), 0);
    m.host.haveMask = 1;  // a mask flag without data still counts as no selection
    EXPECT_EQ(MaskValueAt(3, 3, &m.g), 255);
}

TEST(MaskValueAt, ReadsTheRequestedMaskRows) {
    MaskHost m;
    m.mask.resize(32 * 3);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t x = 0; x < 20; ++x) m.mask[size_t(r) * 32 + x] = uint8_t(r * 100 + x);
    m.host.haveMask = 1;
    m.host.maskData = m.mask.data();
    m.host.maskRowBytes = 32;
    m.g.maskTop = 4;
    m.g.maskBottom = 6;
    EXPECT_EQ(MaskValueAt(7, 4, &m.g), 7);
    EXPECT_EQ(MaskValueAt(7, 6, &m.g), 207);
    // Inside the working bounds but outside the request's mask rows: unselected, not 255.
    EXPECT_EQ(MaskValueAt(7, 3, &m.g), 0);
    EXPECT_EQ(MaskValueAt(7, 7, &m.g), 0);
}

TEST(ColorRamps, BackgroundToForeground) {
    HostFilterRecord host{};
    const uint8_t back[4] = {0, 0, 0, 0}, fore[4] = {255, 128, 0, 255};
    std::memcpy(host.backColor, back, 4);
    std::memcpy(host.foreColor, fore, 4);
    ColorRamp ramp;
    BuildColorRamp(&host, &ramp);
    const uint8_t e128[4] = {128, 64, 0, 128};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(ramp.entries[0][c], back[c]);
        EXPECT_EQ(ramp.entries[255][c], fore[c]);
        EXPECT_EQ(ramp.entries[128][c], e128[c]);
    }
    // Brighter background: the ramp runs down, still truncated toward zero.
    const uint8_t back2[4] = {250, 7, 100, 1}, fore2[4] = {3, 200, 99, 254};
    std::memcpy(host.backColor, back2, 4);
    std::memcpy(host.foreColor, fore2, 4);
    BuildColorRamp(&host, &ramp);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(ramp.entries[0][c], back2[c]);
        EXPECT_EQ(ramp.entries[255][c], fore2[c]);
    }
    EXPECT_EQ(ramp.entries[1][0], 249);  // 250 - 247/255 = 249.03 -> 249
    EXPECT_EQ(ramp.entries[100][2], 99);  // 100 x (-1/255) + 100 = 99.6 -> 99

    BuildGrayRamp(&ramp);
    for (int i : {0, 77, 255})
        for (int c = 0; c < 4; ++c) EXPECT_EQ(ramp.entries[i][c], i);
}

TEST(TableLookups, RampLookup16) {
    ColorRamp ramp;
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 4; ++c) ramp.entries[i][c] = uint8_t(c == 1 ? 255 - i : i);
    EXPECT_EQ(RampLookup16(&ramp, 32768, 0), 255 * 128);
    EXPECT_EQ(RampLookup16(&ramp, 126, 0), 0 * 2 + 1 * 126);  // entries 0 and 1, fraction 126
    EXPECT_EQ(RampLookup16(&ramp, 127, 0), 1 * 1 + 2 * 127);  // index already 1, fraction 127
    EXPECT_EQ(RampLookup16(&ramp, 0, 1), 255 * 128);
    EXPECT_EQ(RampLookup16(&ramp, -50, 0), 0);        // below: entry 0, no fraction
    EXPECT_EQ(RampLookup16(&ramp, 40000, 0), 255 * 128);
    // A plain 256-byte table.
    uint8_t plain[256 + 12];
    for (int i = 0; i < 256; ++i) plain[i] = uint8_t(i);
    EXPECT_EQ(RampLookup16(plain, 64 * 128 + 32, 0, 0), 64 * 96 + 65 * 32);
}

TEST(TableLookups, TableLookup16AndAngleProfile) {
    int32_t t[256];
    for (int i = 0; i < 256; ++i) t[i] = i * 10 - 300;
    EXPECT_EQ(TableLookup16(t, 0), 0);  // -300 x 128 is negative: 0
    EXPECT_EQ(TableLookup16(t, 100 * 128), 700 * 128);
    EXPECT_EQ(TableLookup16(t, 32768), (2550 - 300) * 128);
    // The index wraps by AND 511: the top of the 32-bit range reads entries 0 and 1 with fraction 127.
    int32_t rising[256];
    for (int i = 0; i < 256; ++i) rising[i] = i * 10 + 5;
    EXPECT_EQ(TableLookup16(rising, INT32_MAX), 5 * 1 + 15 * 127);

    uint8_t profile[361];
    for (int i = 0; i <= 360; ++i) profile[i] = uint8_t(i % 200);
    EXPECT_EQ(SampleAngleProfile(profile, 90, 0, 1), 90);
    EXPECT_EQ(SampleAngleProfile(profile, 90 * 128, 0, 0), 90 * 128);
    // Past the last degree the next entry wraps to entry 1.
    EXPECT_EQ(SampleAngleProfile(profile, 360 * 128 + 64, 0, 0), profile[360] * 64 + profile[1] * 64);
}

TEST(SineTables, StatedValues) {
    SineTable t;
    BuildSineTable(0.0, 1.3, 0.7, 5.0, &t);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(t.entries[i], i);
    BuildSineTable(1.0, 0.0, 0.0, 1.0, &t);
    EXPECT_EQ(t.entries[0], 127);  // the float -pi has a tiny positive sine
    EXPECT_EQ(t.entries[64], 0);
    EXPECT_EQ(t.entries[191], 254);
    EXPECT_EQ(t.entries[255], 127);
    BuildSineTable(1.0, 0.0, 0.0, 2.0, &t);
    EXPECT_EQ(t.entries[64], 129);  // wraps instead of clamping
    // Far past the byte range the low byte of the 64-bit value still counts: 2^52 x 127.5 + 127.5 rounds
    // to 2^51 x 255 + 128 in double.
    BuildSineTable(1.0, 0.0, 4503599627370496.0, 0.0, &t);
    EXPECT_EQ(t.entries[0], 128);
    EXPECT_EQ(t.entries[200], 128);
}

TEST(Clock, TimeAndDate) {
    uint32_t t = GetTime32();
    EXPECT_GT(t, 1600000000u);
    int32_t year, month, day, hour, minute, second;
    GetSystemDateTime(&year, &month, &day, &hour, &minute, &second);
    EXPECT_GE(year, 2020);
    EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour < 24);
    int32_t y2, m2, d2, h2;
    GetSystemDate(&y2, &m2, &d2, &h2);
    EXPECT_EQ(y2, year);
}

TEST(RowAccessors, RowBufferAndScan) {
    FilterGlobals g{};
    std::vector<uint8_t> row(16, 0);
    g.buffers[5] = row.data();
    g.bufferSizes[5] = 16;
    SetRowValue16(3, -2, &g);
    EXPECT_EQ(GetRowValue16(3, &g), -2);
    EXPECT_EQ(row[3], 0xFE);
    SetRowValue16(15, 7, &g);  // would reach past the buffer
    EXPECT_EQ(row[15], 0);
    g.buffers[5] = nullptr;
    SetRowValue16(3, 5, &g);
    EXPECT_EQ(GetRowValue16(3, &g), 0);

    uint16_t second[4] = {10, 10, 10, 10};
    SubtractDoubleFromRow(1, 3, &g);  // no second row yet: nothing
    g.rowScan16 = second;
    SubtractDoubleFromRow(1, 3, &g);
    SubtractDoubleFromRow(2, 6, &g);
    EXPECT_EQ(second[1], 4);
    EXPECT_EQ(second[2], uint16_t(10 - 12));

    g.workingWidth = 40;
    g.workLeft = 0;
    g.rowScanFlags = 1;
    BeginRowScan(1, &g);
    EXPECT_EQ(g.rowScanColumn, 39);
    EXPECT_EQ(g.rowScanStep, -1);
    BeginRowScan(0, &g);
    EXPECT_EQ(g.rowScanColumn, 0);
    EXPECT_EQ(g.rowScanStep, 1);
    g.rowScanFlags = 0;
    BeginRowScan(1, &g);
    EXPECT_EQ(g.rowScanStep, 1);
}

}  // namespace
}  // namespace qf
