// Around preview and export renders: saving and restoring the host's request, the render entry points, the
// pass-through copy of input to output, and the transfer of the host's input into image buffers.
#pragma once

#include <cstdint>

#include "ground/filter_definition.h"
#include "ground/records.h"
#include "image/image_buffer.h"
#include "presets/export_descriptor.h"
#include "run/filter_render.h"

namespace qf {

struct HostRectSnapshot {
    Rect16 inputRect;
    Rect16 outputRect;
    Rect16 maskRect;
    int32_t samplingFactor;
    int32_t filterTop;
    int32_t currentRow;
    int32_t previewOffsetX, previewOffsetY;  // view snapshots only
    int32_t outputTarget;                    // view snapshots only
};

void SaveHostRects(HostRectSnapshot* snapshot, FilterGlobals* g);
void SaveHostRectsAndView(HostRectSnapshot* snapshot, FilterGlobals* g);
// Rectangles, sampling factor and current row back; for the preview target the preview is asked for again.
void RestoreHostRects(const HostRectSnapshot* snapshot, FilterGlobals* g);
void RestoreHostRectsAndView(const HostRectSnapshot* snapshot, FilterGlobals* g);
void RestoreHostRectsAndClip(const HostRectSnapshot* snapshot, FilterGlobals* g);
// As the two restores above, a result code stored before surviving the new preview request.
void RestoreHostRectsKeepingError(const HostRectSnapshot* snapshot, FilterGlobals* g);
void RestoreHostRectsAndViewKeepingError(const HostRectSnapshot* snapshot, FilterGlobals* g);
void ResetPreviewOffset(FilterGlobals* g);

// Progress of a render: the host's (throttled, for its output target) and, for an export, the progress window's.
void ReportProgress(FilterGlobals* g, int32_t done, int32_t total, int32_t layerCount);

// The dialog's render after every change, when the host can preview: the flat preview or the row driver's.
void RenderPreview(FilterGlobals* g);
// Whether a stepped preview render redraws the preview pane after `row`: only for the preview target on a
// host that can preview; hosts signed '8BIM' or '8ELE' on every hundredth row (99, 199, ...), others on each.
bool PreviewRedrawDue(FilterGlobals* g, int32_t row);
// Redraws the preview pane after `row` of a stepped preview render when PreviewRedrawDue says so.
void UpdatePreviewDuringRender(FilterGlobals* g, int32_t row);

// The flat export render: the whole filter area into the capture image, after a render of the filter's tiles
// has started without an error, through the tiled pass (which starts its own); the host's request is restored
// afterwards.
void RenderForExportFlat(FilterGlobals* g, ImageBuffer* exportImage);
// The plug-in's export render (flat or by rows) when the descriptor's export mode (its sixth 32-bit word) is 3
// or 6.
void RenderExportLayer(FilterGlobals* g, ImageBuffer* exportImage, ExportDescriptor* descriptor);

// One row (or all rows) of the host's input copied to its output unchanged; -108 when a buffer is missing.
void PassThroughRow(FilterGlobals* g, int32_t row);
void PassThroughAll(FilterGlobals* g);
// Asks the host for every row of the filter rectangle in turn, then for the preview again.
void IterateFilterRows(FilterGlobals* g);

}  // namespace qf
