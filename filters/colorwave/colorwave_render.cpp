#include "filters/colorwave/colorwave_render.h"

namespace qf {

namespace {

// The three sine tables, and at 16 bits the tables of every sample value; nothing after this reads a parameter
// word.
ResultCode BeginColorWaveRows(FilterGlobals* g, void* record, const RowArea& area, int32_t*) {
    auto* run = static_cast<ColorWaveRun*>(record);
    if (run == nullptr) return kResultOutOfMemory;
    PlanColorWaveRender(Parameters(g)->words, run->tables, area.depth == kGlueDepth16 ? run->deep : nullptr,
                        &run->plan);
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

}  // namespace

const RowRenderer kColorWaveRows = {BeginColorWaveRows, nullptr, RenderColorWaveRow, nullptr, nullptr, nullptr};

}  // namespace qf
