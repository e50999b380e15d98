// The pattern filter's rows for the row driver: a plan, the palette tables and the palette strip made once
// per render, then every row's palette colours handed to the glue step.
#pragma once

#include <cstdint>

#include "filters/pattern/pattern_palette.h"
#include "filters/pattern/pattern_rows.h"
#include "platform/jobs.h"
#include "run/row_render.h"

namespace qf {

// The pattern filter's record for a run.
struct PatternRun {
    PatternPlan plan;
    PaletteTables palette;         // built at the start of the render
    PaletteStripLevels strip;      // the palette strip's pyramid; none when the strip could not be made
    // The smoothing's slots carry its positions from one row to the next, in each worker's scratch (a slot for
    // every column and two more, PatternColours). A worker whose last row was not the one above makes them anew
    // from the row above's positions, so a row's colours never depend on the worker that renders it.
    int64_t slots;
    int32_t slotsRow[platform::kMostWorkers];  // the row whose slots each worker holds; INT32_MIN for none
    float scale;                   // a palette byte to the effect colour's 0..1
    float alpha;
};

extern const RowRenderer kPatternRows;

// Of the render's source, the pattern takes only the place of its pixels: the host's render and the preview
// lie in the filter rectangle saved at Prepare (the preview at its sampling factor and offsets); an export
// spreads the whole pattern over its capture image at factor 1.
void PlanPatternArea(const int32_t* words, const RowArea& area, PatternPlan* plan);

}  // namespace qf
