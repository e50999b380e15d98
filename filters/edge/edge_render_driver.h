// The edge filter's render driver: the whole selection in 256 x 256 output tiles with a 41-pixel apron for
// the real run, one square pass for the preview and the export.
#pragma once

#include "shell/records.h"

namespace qf {

// The whole pass when OutputTarget is the preview, else the tiled pass.
void RunRenderPass(FilterGlobals* g);
// One square pass of side max(width, height) over the host's current input rectangle.
void RenderWholePass(FilterGlobals* g);
// The filter rectangle in 256 x 256 output tiles; progress and an abort poll per tile.
void RenderTiledPass(FilterGlobals* g);
// The host request of one pass or tile: input = inputSource clipped to bounds, output = outputSource
// clipped to bounds, the mask, planes, rates, edge fill and the row bounds.
void SetupTileRects(FilterGlobals* g, const Rect16* bounds, const Rect16* inputSource, const Rect16* outputSource);

}  // namespace qf
