// The edge filter's renders: the settings committed at the start, the plan made from them, and the
// framework's pass the target asks for.
#pragma once

#include "filters/edge/edge_render_settings.h"
#include "ground/records.h"

namespace qf {

// StartRender: the row buffer, the committed settings (written to the render words as well) and the run
// flags. Failures go to the result code.
EdgeRenderSettings StartEdgeRenderSettings(FilterGlobals* g);
// Plans a render from committed settings and runs the whole pass for the preview target, else the tiled pass.
void RenderEdgePass(FilterGlobals* g, const EdgeRenderSettings& settings);
// Commits, plans and runs one square pass over the host's current input rectangle, as the preview renders.
void RenderEdgeWholePass(FilterGlobals* g);
// The export's render: commits, plans and runs the tiled pass over the filter rectangle into the capture image,
// so that its progress shows and the progress window's stop ends it between two tiles.
void RenderEdgeExportPass(FilterGlobals* g);

}  // namespace qf
