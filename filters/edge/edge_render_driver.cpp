/*
 * Drives the edge filter's renders. StartEdgeRenderSettings grows the row buffer, commits the
 * parameter words into a settings record, writes the render copy back and resets the run flags.
 * RenderWith then plans an EdgeRender from those settings and hands a tile renderer over it to one
 * of the framework's passes. The whole and export passes plan and run only when the start left the
 * result at kResultOk.
 */
#include "filters/edge/edge_render_driver.h"

#include "filters/edge/edge_tile.h"
#include "run/lifecycle.h"
#include "run/render_run.h"

namespace qf {

namespace {

void RenderWith(FilterGlobals* g, const EdgeRenderSettings& settings,
                void (*pass)(FilterGlobals*, const TileRenderer&)) {
    // The plan lives on this stack frame and the tile renderer points at it, so it lasts only for
    // the pass.
    EdgeRender render;
    PlanEdgeRender(g, settings, &render);
    pass(g, EdgeTileRenderer(&render));
}

}  // namespace

EdgeRenderSettings StartEdgeRenderSettings(FilterGlobals* g) {
    GrowRowBuffer(g);
    const EdgeRenderSettings settings = CommitEdgeRenderSettings(*Parameters(g));
    WriteEdgeRenderWords(settings, Parameters(g));
    g->currentRow = 0;
    g->moreRows = 1;
    g->repeat = 0;
    g->maskWanted = 1;
    return settings;
}

void RenderEdgePass(FilterGlobals* g, const EdgeRenderSettings& settings) { RenderWith(g, settings, RunRenderPass); }

void RenderEdgeWholePass(FilterGlobals* g) {
    const EdgeRenderSettings settings = StartEdgeRenderSettings(g);
    if (Result(g) == kResultOk) RenderWith(g, settings, RunWholePass);
}

void RenderEdgeExportPass(FilterGlobals* g) {
    const EdgeRenderSettings settings = StartEdgeRenderSettings(g);
    if (Result(g) == kResultOk) RenderWith(g, settings, RunTiledPass);
}

}  // namespace qf
