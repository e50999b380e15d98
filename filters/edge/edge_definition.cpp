// The edge filter's parameter and render hooks.
#include "filters/edge/edge_definition.h"

#include <algorithm>
#include <array>

#include "blend/glue.h"
#include "filters/edge/edge_parameters.h"
#include "filters/edge/edge_render_driver.h"
#include "filters/edge/edge_tile.h"
#include "filters/edge/gaussian.h"
#include "image/image_buffer.h"
#include "presets/settings_files.h"
#include "presets/settings_words.h"
#include "shell/parameters.h"
#include "shell/lifecycle.h"
#include "shell/random.h"
#include "shell/rects.h"
#include "shell/render_plumbing.h"

namespace qf {

namespace {

uint8_t* SettingsBytes(FilterGlobals* g) { return reinterpret_cast<uint8_t*>(Parameters(g)->words); }

}  // namespace

void SetEdgeDefaultParameters(FilterGlobals* g) {
    WriteDefaultParameters(g, kEdgeTable);
    // Start values of the render copy; StartRender replaces them before every render.
    int32_t* w = Parameters(g)->words;
    w[kWordRenderSmoothing] = 10;
    w[kWordRenderSource] = 0;
    w[kWordRenderStyle] = 0;
    w[kWordRenderChrome] = 0;
    w[kWordRenderAngle] = 45;
    w[kWordRenderTweaker] = 50;
    uint8_t* bytes = SettingsBytes(g);
    bytes[kByteRenderWantX] = 1;
    bytes[kByteRenderWantY] = 1;
    for (int32_t b = kByteRenderColorize; b <= kByteRenderHidden; ++b) bytes[b] = 0;
    w[kWordRenderHidden] = 0;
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
    g->host->bufferSpace = std::max(g->rowBufferSize + 1112, 200000);
    g->smoothingPair = BufferPair{};
    g->derivativePair = BufferPair{};
}

void EnsureEdgeWorkImages(FilterGlobals* g) {
    if (Parameters(g)->sourceLoaded) return;
    const int32_t width = RectWidth(g->filterRectAtPrepare);
    const int32_t height = RectHeight(g->filterRectAtPrepare);
    if (!AllocateWorkImages(width, height, g))
        Result(g) = width < 1 || height < 1 ? kResultNoWorkImage : kResultOutOfMemory;
}

void StartEdgeRender(FilterGlobals* g) {
    GrowRowBuffer(g);

    int32_t* w = Parameters(g)->words;
    // Words from a descriptor or a settings file may lie outside their ranges: the render copy never does.
    auto limited = [w](int32_t word) { return LimitedToRow(*FindRow(kEdgeParameters, word), w[word]); };
    const int32_t factor = std::max(1, w[kWordSamplingFactor]);
    const int32_t smoothing = limited(kWordSmoothing) / factor;
    w[kWordRenderSmoothing] = smoothing == 0 ? 1 : smoothing;
    w[kWordRenderTweaker] = limited(kWordTweaker);
    w[kWordRenderAngle] = limited(kWordAngle);
    const int32_t extent = limited(kWordExtent);
    uint8_t* bytes = SettingsBytes(g);
    bytes[kByteRenderWantX] = extent == 1 || extent == 3 ? 1 : 0;
    bytes[kByteRenderWantY] = extent == 2 || extent == 3 ? 1 : 0;
    bytes[kByteRenderColorize] = uint8_t(limited(kWordColorize) & 0xFF);
    bytes[kByteRenderRemoveNoise] = uint8_t(limited(kWordRemoveNoise) & 0xFF);
    const int32_t hidden = w[kWordHidden];
    bytes[kByteRenderHidden] = hidden > 1 ? 1 : 0;
    w[kWordRenderHidden] = hidden == 3 ? 1 : (hidden == 4 ? 2 : 0);
    w[kWordRenderSource] = limited(kWordSource) - 1;
    w[kWordRenderStyle] = limited(kWordEdgeStyle) - 1;
    w[kWordRenderChrome] = limited(kWordChromeStyle) - 1;

    g->currentRow = 0;
    g->moreRows = 1;
    g->repeat = 0;
    g->maskWanted = 1;
}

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
    StartEdgeRender(g);
    if (Result(g) == 0 && HostCanPreview(g)) RunRenderPass(g);
}

void PrepareEdgeStartRender(FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    Word(g, kWordPreviewOffsetX) = 0;
    Word(g, kWordPreviewOffsetY) = 0;
    SetWorkingRect(g, &h->filterRect, 1);
    SetupWholeRect(g);
    EnsureEdgeWorkImages(g);
    SetWholeRowBounds(g);
    BuildGlueTables(g);
    StartEdgeRender(g);
    // The tiled pass needs only advance-state, so a host without display-pixels still gets its image; the
    // run always ends here, so no Continue waits for a flag nothing would clear.
    if (Result(g) == 0 && HostHasAdvanceState(g)) RunRenderPass(g);
    EndRun(g);
    ClearImageRects(g);
}

void RenderEdgeForExport(FilterGlobals* g, ImageBuffer* exportImage, ExportDescriptor*) {
    RenderForExportFlat(g, exportImage, RenderWholePass);
}

void BindEdgeImages(FilterGlobals* g, FilterKernelTable* kernels) { InitImageBuffer(&g->workingCanvas, g, kernels); }

void FreeEdgeImages(FilterGlobals* g) {
    FreeImageBuffer(&g->workingCanvas);
    FreeBufferPair(g, &g->smoothingPair);
    FreeBufferPair(g, &g->derivativePair);
}

}  // namespace qf
