// The per-tile entries of the edge effect and the working canvas of the canvas styles.
#pragma once

#include <cstdint>

#include "shell/records.h"

namespace qf {

// Renders the edge effect of one square tile (the host input of the tile grown by 41 pixels on every side)
// into the host's output rectangle, the preview or the capture image. Failures go to the result code.
void RenderEdgeTile(FilterGlobals* g, ImageBuffer* tile);
// The second sweep of the canvas styles: colours the working canvas of the tile's output rectangle.
void RenderCanvasTile(FilterGlobals* g, ImageBuffer* tile);
// (Re)creates the working canvas, 8-bit grey, width x height; false when it cannot be made.
bool AllocateWorkImages(int32_t width, int32_t height, FilterGlobals* g);

// True for the styles that draw into the working canvas and need a second sweep (thin/soft, scribble).
bool IsCanvasStyleIndex(int32_t styleIndex);

}  // namespace qf
