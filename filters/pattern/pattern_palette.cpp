#include "filters/pattern/pattern_palette.h"

#include "blend/ramps.h"
#include "filters/pattern/pattern_parameters.h"
#include "image/accessors.h"
#include "image/pyramid.h"
#include "tiled/tiled_store.h"

namespace qf {

namespace {
// Phase words are hundredths of this value of pi, not of the double nearest to pi.
constexpr double kPatternPi = 3.141592653;
constexpr int32_t kHostKindRGBA8 = 4;  // the host-mode code that makes an RGBA 8-bit image
}  // namespace

void BuildPatternPalette(const int32_t* w, PaletteTables* palette) {
    for (int32_t c = 0; c < kPatternChannels; ++c) {
        SineTable table;
        BuildSineTable(double(float(w[PatternCyclesWord(c)])), double(w[PatternPhaseWord(c)]) * 0.01 * kPatternPi,
                       double(w[PatternShiftWord(c)]) * 0.01, double(w[PatternAmplitudeWord(c)]) * 0.01, &table);
        for (int32_t i = 0; i < kPaletteEntries; ++i) palette->tables[c][i] = table.entries[i];
    }
    palette->built = 1;
}

bool CreatePaletteStrip(ImageBuffer* strip, FilterGlobals* g, FilterKernelTable* kernels) {
    InitTiledImageBuffer(strip, g, kernels);
    return CreateImageForHostMode(strip, kPaletteEntries, 1, kHostKindRGBA8, 0);
}

void FillPaletteStrip(const PaletteTables& palette, ImageBuffer* strip) {
    if (!HasPixels(strip)) return;
    for (int32_t i = 0; i < kPaletteEntries; ++i)
        SetPixelRGBA8(i, 0, strip, 0, palette.tables[0][i], palette.tables[1][i], palette.tables[2][i], 255);
    RebuildPyramid(strip);
}

}  // namespace qf
