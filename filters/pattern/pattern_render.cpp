#include "filters/pattern/pattern_render.h"

#include <algorithm>
#include <climits>

#include "filters/pattern/pattern_palette.h"
#include "filters/pattern/pattern_parameters.h"
#include "image/kernel_table.h"
#include "image/run_images.h"
#include "tiled/tiled_store.h"

namespace qf {

namespace {

// Columns coloured at a time: the positions and colours of a piece stay on the stack.
constexpr int32_t kPiece = 256;

ResultCode BeginPattern(FilterGlobals* g, void* record, const RowArea& area, int32_t*) {
    PatternRun* run = static_cast<PatternRun*>(record);
    RunImages* images = ImagesOf(g);
    if (run == nullptr || images == nullptr) return kResultOutOfMemory;
    // The smoothing's slots carry its positions from one row to the next, on each worker.
    run->slots = int64_t(area.width) + 2;
    for (int32_t& row : run->slotsRow) row = INT32_MIN;

    int32_t* w = Parameters(g)->words;
    // Every render takes its colour cycles from the density.
    const int32_t density = LimitedPatternWord(w, kWordPatternDensity);
    for (int32_t c = kPatternChannels - 1; c >= 0; --c) w[PatternCyclesWord(c)] = density;
    PlanPatternArea(w, area, &run->plan);

    BuildSincKernel(&images->kernelTable);
    run->palette.built = 0;
    BuildPatternPalette(w, &run->palette);
    // The strip's pyramid is kept in the run record; without a strip the smooth option falls back on the tables.
    MakeStripLevels(run->palette, g->host->bufferProcs, &images->kernelTable, &run->strip);

    // Float documents take the colour on their 0..1 scale, as 8-bit ones do.
    run->scale = area.depth == kGlueDepth16 ? float(128.0 / 32768.0) : float(1.0 / 255.0);
    run->alpha = area.depth == kGlueDepth8 ? 255.0f : (area.depth == kGlueDepth16 ? 32768.0f : 1.0f);
    return kResultOk;
}

// The slots as row y - 1 leaves them: slot x holds the position of its pixel x - 1, slot 0 none; no slot holds a
// position above row 0.
void SlotsBelowRow(const PatternPlan& plan, int32_t y, int32_t columns, int64_t slots, float* positionRow) {
    ClearPositionRow(positionRow, int32_t(slots));
    if (y < 1) return;
    float positions[kPiece];
    for (int32_t first = 0; first < columns; first += kPiece) {
        const int32_t n = std::min(kPiece, columns - first);
        PatternPositions(plan, y - 1, first, n, positions);
        for (int32_t i = 0; i < n && first + i + 1 < columns; ++i) positionRow[first + i + 1] = positions[i];
    }
}

void PatternRow(void* record, const RowUnit& unit) {
    PatternRun* run = static_cast<PatternRun*>(record);
    if (unit.scratch == nullptr || unit.worker < 0 || unit.worker >= platform::kMostWorkers) return;
    float* positionRow = reinterpret_cast<float*>(unit.scratch);
    int32_t& slotsRow = run->slotsRow[unit.worker];
    if (run->plan.smooth && run->strip.lastLevel >= 0 && slotsRow != unit.row - 1)
        SlotsBelowRow(run->plan, unit.row, std::min<int64_t>(unit.columns, run->slots), run->slots, positionRow);
    slotsRow = unit.row;
    float positions[kPiece];
    uint8_t rgb[3 * kPiece];
    float left = NoPosition();
    for (int32_t first = 0; first < unit.columns; first += kPiece) {
        const int32_t n = std::min(kPiece, unit.columns - first);
        PatternPositions(run->plan, unit.row, first, n, positions);
        PatternColours(run->plan, run->palette, &run->strip, positions, positionRow + first, n, rgb, &left);
        for (int32_t i = 0; i < n; ++i)
            unit.effects[first + i] = EffectColor{float(rgb[3 * i]) * run->scale, float(rgb[3 * i + 1]) * run->scale,
                                                  float(rgb[3 * i + 2]) * run->scale, run->alpha};
    }
    GlueStoreSpan(unit.glue, 0, unit.row, unit.effects, unit.columns);
}

int64_t PatternWorkerBytes(int32_t width) { return (int64_t(std::max(width, 0)) + 2) * int64_t(sizeof(float)); }

ResultCode PatternImageBytes(int32_t, int32_t, int32_t, int64_t* bytes) {
    return TiledImageByteNeed(kPaletteEntries, 1, kPixelRGBA8, bytes);
}

}  // namespace

void PlanPatternArea(const int32_t* words, const RowArea& area, PatternPlan* plan) {
    if (area.target == kTargetCapture) {
        PlanPattern(words, area.width, area.height, 1, 0, 0, plan);
    } else {
        PlanPattern(words, area.filterWidth, area.filterHeight, std::max(area.samplingFactor, 1), area.offsetX,
                    area.offsetY, plan);
    }
}

const RowRenderer kPatternRows = {BeginPattern,     nullptr, PatternRow, nullptr, PatternImageBytes, nullptr,
                                  PatternWorkerBytes};

}  // namespace qf
