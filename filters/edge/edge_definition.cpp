// The edge filter's hooks of FilterDefinition: a few lines each around the framework's table routines and
// passes, and the edge filter's own render.
#include "filters/edge/edge_definition.h"

#include <algorithm>

#include "blend/glue.h"
#include "filters/edge/edge_parameters.h"
#include "filters/edge/edge_render_driver.h"
#include "filters/edge/edge_tile.h"
#include "presets/metadata_blocks.h"
#include "presets/settings_files.h"
#include "presets/settings_words.h"
#include "shell/host_buffers.h"
#include "shell/lifecycle.h"
#include "shell/parameters.h"
#include "shell/rects.h"
#include "shell/render_plumbing.h"
#include "util/random.h"

namespace qf {

void SetEdgeDefaultParameters(FilterGlobals* g) {
    WriteDefaultParameters(g, kEdgeTable);
    WriteEdgeRenderStartWords(Parameters(g));
}

uint8_t ReadEdgeParameters(FilterGlobals* g) { return ReadDescriptorParameters(g, kEdgeTable); }

int16_t WriteEdgeParameters(FilterGlobals* g, FileRef file, uint16_t mode, PIWriteDescriptor token) {
    if (mode == 1) return WriteSettingsStream(g, file, kEdgeTable);
    if (mode == 0) WriteDescriptorParameters(g, kEdgeTable, token);
    return 0;
}

int16_t ReadEdgeSettingsFile(FilterGlobals* g, const FileSpec* spec, int32_t, int16_t mode, uint8_t* thumbnailRead) {
    return ReadSettingsStream(g, spec, mode, thumbnailRead, kEdgeTable);
}

void CopyEdgeParameterSnapshot(FilterParameters* snapshot, FilterGlobals* g, int32_t direction) {
    CopySettingsWords(snapshot, g, direction, kEdgeTable);
}

void RandomizeEdgeParameters(FilterGlobals* g, WindowRef dialog) {
    int32_t* w = Parameters(g)->words;
    int32_t style = RandomInRange(1, 12);
    if (style == 8) style = RandomInRange(1, 12);
    w[kWordEdgeStyle] = style;
    const int32_t a = RandomInRange(20, 90);
    const int32_t b = RandomInRange(0, 90);
    w[kWordSmoothing] = a * b / 100 + 10;
    w[kWordTweaker] = RandomInRange(20, 100);
    w[kWordExtent] = RandomInRange(1, 3);
    if (RandomInRange(0, 100) > 8) w[kWordExtent] = 3;
    w[kWordSource] = RandomInRange(1, 4);
    int32_t colorize = 1;
    for (int32_t i = 0; i < 4; ++i) colorize *= RandomInRange(0, 1);
    w[kWordColorize] = colorize;
    w[kWordHidden] = RandomInRange(1, 6);
    w[kWordChromeStyle] = RandomInRange(1, 6);
    w[kWordAngle] = RandomInRange(0, 359);
    w[kWordRemoveNoise] = RandomInRange(0, 1);
    w[kWordFlip] = RandomInRange(0, 1);
    w[kWordEdgeGlue] = RandomInRange(1, 62);
    if (RandomInRange(0, 100) > 12) {
        static constexpr int32_t kFavouriteGlues[4] = {7, 9, 12, 18};
        w[kWordEdgeGlue] = kFavouriteGlues[RandomInRange(0, 3)];
    }
    NameRandomSettings(g);
    if (RandomInRange(0, 100) > 92) {
        w[kWordEdgeGlue] = 9;
        w[kWordEdgeStyle] = 3;
        w[kWordFlip] = 1;
        w[kWordTweaker] = RandomInRange(35, 100);
    }
}

void SetEdgeWorkBufferSizes(FilterGlobals* g) {
    static constexpr int32_t kSizes[11] = {0, 16, 49152, 16, 16, 0, 16, 16, 16, 16, 16};
    for (int32_t slot = 1; slot <= kWorkBufferSlots; ++slot) g->bufferSizes[slot] = kSizes[slot];
    g->bufferSizes[5] = g->rowBufferSize;
    RequestBufferSpace(g->host, std::max(g->rowBufferSize + 1112, 200000));
}

void EnsureEdgeWorkImages(FilterGlobals* g) {
    // The canvas styles' canvas is made when such a render begins (EdgeTileRenderer); here only the size a
    // render needs is checked.
    if (Parameters(g)->sourceLoaded) return;
    if (RectWidth(g->filterRectAtPrepare) < 1 || RectHeight(g->filterRectAtPrepare) < 1)
        Result(g) = kResultNoWorkImage;
}

void StartEdgeRender(FilterGlobals* g) { StartEdgeRenderSettings(g); }

void StepEdgeRender(FilterGlobals* g) {
    // Every render happens inside Start; a Continue that still arrives finds nothing more to do.
    g->moreRows = 0;
}

namespace {
void SetWholeRowBounds(FilterGlobals* g) {
    g->maskTop = g->inputTop = 0;
    g->maskBottom = g->inputBottom = g->workingHeight - 1;
}
}  // namespace

void RenderEdgePreviewImage(FilterGlobals* g) {
    EnsureEdgeWorkImages(g);
    SetWholeRowBounds(g);
    BuildGlueTables(g);
    const EdgeRenderSettings settings = StartEdgeRenderSettings(g);
    if (Result(g) == 0 && HostCanPreview(g)) RenderEdgePass(g, settings);
}

void PrepareEdgeStartRender(FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    ResetPreviewOffset(g);
    SetWorkingRect(g, &h->filterRect, 1);
    SetupWholeRect(g);
    EnsureEdgeWorkImages(g);
    SetWholeRowBounds(g);
    BuildGlueTables(g);
    const EdgeRenderSettings settings = StartEdgeRenderSettings(g);
    // The tiled pass needs only advance-state, so a host without display-pixels still gets its image; the
    // run always ends here, so no Continue waits for a flag nothing would clear.
    if (Result(g) == 0 && HostHasAdvanceState(g)) RenderEdgePass(g, settings);
    EndRun(g);
    ClearImageRects(g);
}

void RenderEdgeForExport(FilterGlobals* g, ImageBuffer* exportImage, ExportDescriptor*) {
    // The work images the render reads, also when no preview has made them (a host without display-pixels).
    EnsureEdgeWorkImages(g);
    if (Result(g) == kResultOk) RenderForExportFlat(g, exportImage, RenderEdgeExportPass);
}

void BindEdgeImages(FilterGlobals* g, FilterKernelTable* kernels) {
    if (EdgeRun* run = EdgeRunOf(g)) InitImageBuffer(&run->canvas, g, kernels);
}

void FreeEdgeImages(FilterGlobals* g) {
    if (EdgeRun* run = EdgeRunOf(g)) FreeImageBuffer(&run->canvas);
}

void AppendEdgeEffectKeywords(IptcWriter* keywords, FilterGlobals* g) {
    // An out-of-range style names nothing, which the keyword list refuses.
    AddKeyword(keywords, EdgeStyleName(Word(g, kWordEdgeStyle)));
    if (Word(g, kWordGlueMode) != 1) AddKeyword(keywords, GlueModeName(Word(g, kWordGlueMode)));
}

}  // namespace qf
