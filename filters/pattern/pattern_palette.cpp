/*
 * Builds the pattern's three sine colour tables, places them in a 256 x 1 RGBA strip with its
 * pyramid, and copies that pyramid out of the image store for fast sampling. MakeStripLevels runs
 * create, fill, copy and free in that order. Samplers should check lastLevel, which stays -1 when
 * no strip could be made.
 */
#include "filters/pattern/pattern_palette.h"

#include "blend/ramps.h"
#include "filters/pattern/pattern_kernels.h"
#include "filters/pattern/pattern_parameters.h"
#include "image/accessors.h"
#include "image/pyramid.h"
#include "platform/processor.h"
#include "tiled/tiled_store.h"
#include "util/pi.h"

namespace qf {

namespace {
constexpr int32_t kHostKindRGBA8 = 4;  // the host-mode code that makes an RGBA 8-bit image
}  // namespace

void BuildPatternPalette(const int32_t* w, PaletteTables* palette) {
    for (int32_t c = 0; c < kPatternChannels; ++c) {
        SineTable table;
        // Each word is first limited to its row. A red phase of -58 becomes -0.58 pi, and a shift
        // or amplitude of 100 becomes 1.0.
        BuildSineTable(double(float(LimitedPatternWord(w, PatternCyclesWord(c)))),
                       double(LimitedPatternWord(w, PatternPhaseWord(c))) * 0.01 * kPi,
                       double(LimitedPatternWord(w, PatternShiftWord(c))) * 0.01,
                       double(LimitedPatternWord(w, PatternAmplitudeWord(c))) * 0.01, &table);
        for (int32_t i = 0; i < kPaletteEntries; ++i) palette->tables[c][i] = table.entries[i];
    }
    palette->built = 1;
}

bool CreatePaletteStrip(ImageBuffer* strip, BufferProcs* allocator, FilterKernelTable* kernels) {
    InitTiledImageBuffer(strip, allocator, kernels);
    return CreateImageForHostMode(strip, kPaletteEntries, 1, kHostKindRGBA8, 0);
}

void FillPaletteStrip(const PaletteTables& palette, ImageBuffer* strip) {
    if (!HasPixels(strip)) return;
    for (int32_t i = 0; i < kPaletteEntries; ++i)
        SetPixelRGBA8(i, 0, strip, 0, palette.tables[0][i], palette.tables[1][i], palette.tables[2][i], 255);
    RebuildPyramid(strip);
}

void CopyStripLevels(const ImageBuffer* strip, PaletteStripLevels* s) {
    s->lastLevel = -1;
    // The fixed arrays hold at most nine levels and 511 texels, so a deeper or wider strip is
    // refused rather than overrunning them.
    if (!HasPixels(strip) || strip->lastLevel > kPaletteStripLastLevel || strip->rowLength[0] > kPaletteEntries)
        return;
    // This is the running texel offset. For widths 256, 128, ..., 1, level l starts at 256 + 128 +
    // ... of the earlier levels, 511 texels in all.
    int32_t first = 0;
    for (int32_t l = 0; l <= strip->lastLevel; ++l) {
        s->width[l] = strip->rowLength[l];
        s->scale[l] = float(strip->scaleWidth[l]);
        s->first[l] = first;
        for (int32_t x = 0; x < s->width[l]; ++x) {
            int32_t c[4];
            GetPixelRGBA8(x, 0, strip, l, &c[0], &c[1], &c[2], &c[3]);
            for (int32_t i = 0; i < 3; ++i) s->texels[first + x][i] = uint8_t(c[i]);
        }
        first += s->width[l];
    }
    // This is set only after every level is copied; it stays -1 until then.
    s->lastLevel = strip->lastLevel;
}

void MakeStripLevels(const PaletteTables& palette, BufferProcs* allocator, FilterKernelTable* kernels,
                     PaletteStripLevels* levels) {
    ImageBuffer strip{};
    if (CreatePaletteStrip(&strip, allocator, kernels)) FillPaletteStrip(palette, &strip);
    // This runs even when creation failed, and the missing pixels then leave lastLevel at -1.
    CopyStripLevels(&strip, levels);
    FreeImageBuffer(&strip);
}

void SampleStripLevels(const PaletteStripLevels& levels, const float* u, const float* level, int32_t count,
                       uint8_t* rgb) {
    // The kernel is chosen once, at the first call, from the processor's AVX2 support.
    static const auto kernel = platform::ProcessorHasAvx2() ? SampleStripAvx2 : SampleStripSse2;
    kernel(levels, u, level, count, rgb);
}

}  // namespace qf
