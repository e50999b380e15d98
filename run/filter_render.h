// What a filter brings to the run: square tiles of the flat store or rows of the tiled store, and its record
// for a run; the run's own form follows from which (run/render_form.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qf {

struct TileRenderer;  // run/render_run.h
struct RowRenderer;   // run/row_render.h

// A filter's own record for a run: its size, and the places of the image records in it, which the run binds
// to the store of the filter's render when the run begins and frees when it ends. Zero-filled when made.
struct RunRecordLayout {
    int32_t bytes = 0;
    std::span<const size_t> images = {};
};

struct FilterRender {
    const TileRenderer* tiles = nullptr;
    const RowRenderer* rows = nullptr;
    RunRecordLayout runRecord = {};
};

// Defined once per plug-in (and by the unit tests' own configuration).
const FilterRender& Filter();

}  // namespace qf
