#include "filters/colorwave/colorwave_render.h"

namespace qf {

namespace {

// The three sine tables go into the run's palette, and at 16 bits the tables of every sample value; nothing
// after this reads a parameter word.
ResultCode BeginColorWaveRows(FilterGlobals* g, void* record, const RowArea& area, int32_t*) {
    auto* run = static_cast<ColorWaveRun*>(record);
    if (run == nullptr || g->work == nullptr) return kResultOutOfMemory;
    PaletteTables& palette = g->work->palette;
    PlanColorWaveRender(Parameters(g)->words, palette.tables, area.depth == kGlueDepth16 ? run->deep : nullptr,
                        &run->plan);
    palette.built = 1;
    return kResultOk;
}

void RenderColorWaveRow(void* record, const RowUnit& unit) {
    const ColorWavePlan& plan = static_cast<const ColorWaveRun*>(record)->plan;
    switch (unit.glue.depth) {
        case kGlueDepth8: MapColorWaveRow8(plan, unit.glue, unit.row, unit.input, unit.output, unit.columns); break;
        case kGlueDepth16: MapColorWaveRow16(plan, unit.glue, unit.row, unit.input, unit.output, unit.columns); break;
        default: MapColorWaveRowFloat(plan, unit.glue, unit.row, unit.input, unit.output, unit.columns); break;
    }
}

void EndColorWaveRows(FilterGlobals* g, void*) {
    if (g->work != nullptr) g->work->palette.built = 0;
}

}  // namespace

const RowRenderer kColorWaveRows = {BeginColorWaveRows, nullptr, RenderColorWaveRow, EndColorWaveRows, nullptr};

}  // namespace qf
