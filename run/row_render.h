// The row driver of the tiled-store plug-ins: their render runs one output row per step, the host's Continue
// loop calling the steps with a host request and advance-state between rows. The framework owns the run; a
// filter brings a RowRenderer, which sees values and pointers only:
//   begin      commits the filter's settings record from the parameter words and plans what the render
//              shares (tables, strips); it may ask for steps that need no host data before the first row;
//   prepare    one such step (a median row of a height plane, say);
//   renderRow  one output row from its source row, into the output through a GluePlan made for that row;
//   end        releases what begin made; it runs once for every begin that succeeded, also after an error, an
//              abort or a host's failure.
// The row driver asks the host for a strip of rows at a time (request and advance-state), renders the strip's
// rows at once on the machine's workers, then reports progress for them in order; worker 0, the host's thread,
// polls the host's abort callback between its rows, and the strip's other rows stop before they start. Every
// row's picture is the same whichever worker renders it and however the rows are cut into strips.
//
// A filter names its rows and its record for the run in its render (run/filter_render.h):
//   struct WaveRun { WaveSettings settings; uint8_t tables[3][256]; };
//   ResultCode BeginWave(FilterGlobals* g, void* run, const RowArea& area, int32_t*) {
//       static_cast<WaveRun*>(run)->settings = CommitWaveSettings(*Parameters(g)); ...  // then the tables
//   }
//   void WaveRow(void* run, const RowUnit& u) {
//       for (int32_t x = 0; x < u.columns; ++x) u.effects[x] = ...;  // from u.input
//       GlueStoreSpan(u.glue, 0, u.row, u.effects, u.columns);
//   }
//   const RowRenderer kWaveRows = {BeginWave, nullptr, WaveRow, nullptr, nullptr, nullptr};
//   const FilterRender kRender = {.rows = &kWaveRows, .runRecord = {sizeof(WaveRun)}};
// For the capture target begin finds the capture image among the run's images (a filter that keeps a source
// image of its own copies it there).
#pragma once

#include <cstdint>

#include "blend/glue.h"
#include "ground/records.h"
#include "presets/export_descriptor.h"
#include "run/filter_render.h"

namespace qf {

// What a render covers, handed to begin.
struct RowArea {
    int32_t target;                     // OutputTarget of the render
    int32_t width, height;              // the rendered area, in its own pixels
    int32_t samplingFactor;             // full-image pixels per area pixel: above 1 only in the preview
    int32_t offsetX, offsetY;           // the preview's pan offsets in full-image pixels, else 0
    int32_t filterWidth, filterHeight;  // the filter rectangle saved at Prepare
    int32_t depth;                      // GlueDepth of the host's data
    int32_t workers;                    // the render's rows run on workers 0 .. workers - 1
};

// One row of the area.
// Rows of one render may be rendered at once on several workers: a row writes only its own output and keeps
// its scratch memory in what `worker` indexes (platform/jobs.h).
struct RowUnit {
    int32_t worker;   // 0 .. platform::kMostWorkers - 1; 0 is the host's thread
    int32_t row;      // 0 at the top of the area
    int32_t columns;  // pixels of the row; never more than the host delivered
    // Source pixel 0 of the row: glue.inputStride samples a pixel, each a byte, a 16-bit value (0..32768) or a
    // float by glue.depth. For the capture target it is the capture image's row in the same form.
    const uint8_t* input;
    // Output pixel 0 of the row (glue.outputStride samples a pixel); null for the capture target, which the
    // glue step writes itself. A host's rows may start at any byte: samples of input and output go through
    // LoadSample and StoreSample (ground/host_samples.h), never through a pointer of the sample's type.
    uint8_t* output;
    // Room for `columns` effect colours, for GlueStoreSpan (plan, 0, row, effects, columns).
    EffectColor* effects;
    // The worker's scratch of the filter's workerBytes, kept from one of its rows to the next through the render
    // (never reaching another worker); null without workerBytes.
    uint8_t* scratch;
    GluePlan glue;  // made after the host delivered the row; its output width is `columns`
};

struct RowRenderer {
    // run: the filter's record for the run (FilterRunRecord), null when it has none. Null hooks do nothing.
    // A code other than 0 ends the render before its first row. *preparatorySteps starts at 0.
    ResultCode (*begin)(FilterGlobals* g, void* run, const RowArea& area, int32_t* preparatorySteps);
    void (*prepare)(void* run, int32_t step);
    void (*renderRow)(void* run, const RowUnit& unit);
    void (*end)(FilterGlobals* g, void* run);
    // The bytes of the tiled images the filter keeps through a run over a filter rectangle of that size, for
    // the host data of that pixel kind; kResultOutOfMemory for an image the store cannot hold.
    ResultCode (*imageBytes)(int32_t width, int32_t height, int32_t hostKind, int64_t* bytes);
    // A filter that reads the whole image makes its images once per run, before its first render, for a filter
    // rectangle of that size and the host's pixel kind, and hands back the one the run loads the host's input
    // into, tile by tile; null when they cannot be made. Null for a filter that reads its rows as they come.
    // Where that image holds every sample of the host's pixels, the host's render takes each row's source from
    // it (RowUnit.input, in the host's layout) and asks the host for the output only; so the filter leaves its
    // level 0 as loaded.
    ImageBuffer* (*makeSourceImages)(void* run, int32_t width, int32_t height, int32_t hostKind);
    // The bytes of scratch memory each worker keeps for the filter through a render of rows of that width
    // (RowUnit.scratch); null for none.
    int64_t (*workerBytes)(int32_t width);
};

// Bytes of one sample of the host's data at a GlueDepth.
inline int32_t RowSampleBytes(int32_t depth) { return depth == kGlueDepth8 ? 1 : (depth == kGlueDepth16 ? 2 : 4); }

// Until a filter brings its own rows: the source row copied to the output unchanged.
extern const RowRenderer kPassThroughRows;

// The row form of the run, for a filter that brings rows: the buffer-space request at Prepare (the run's
// buffers, the settings thumbnail, the filter's tiled images and a render's rows), the filter's whole image
// loaded once per run when it asks for it, the start of the host's render with its first row, one step, the
// end of a render, the dialog's one-pass preview and the export.
void SizeRowBufferSpace(FilterGlobals* g);
// The rows of that width a request may ask the host for at once: one on a single worker, else several for every
// worker, as many as the host's grant holds beside the run's own request (their input and output); at least
// one, at most `height`.
int32_t HostStripRows(FilterGlobals* g, int32_t width, int32_t height);
void EnsureRowSourceImage(FilterGlobals* g);
// The host request for the strip of rows from the current row on (SetupNextStrip): the host's render of a filter
// that holds the host's whole input asks for the output (and the selection) only.
void RequestNextRows(FilterGlobals* g);
void PrepareTiledStartRender(FilterGlobals* g);
void StartRowRender(FilterGlobals* g);
void StepRowRender(FilterGlobals* g);
void FinishRowRender(FilterGlobals* g);
void RenderRowPreviewImage(FilterGlobals* g);
void RenderTiledExportLayer(FilterGlobals* g, ImageBuffer* exportImage, ExportDescriptor* descriptor);

// True when the host asks to stop: its abort callback, asked on every 32nd call and never in the preview. Only on
// the host's thread.
bool PollAbort(FilterGlobals* g);

// Renders the whole capture image at sampling factor 1 (the host's input imported into it first), whatever
// the view; the host's request, the parameters and the view are put back afterwards. An abort or the export
// progress window's stop sets *cancel; an abort, an advance-state error or a failed import stops the export,
// and its code stays the result.
void RenderTiledForExport(FilterGlobals* g, ImageBuffer* capture, uint8_t* cancel);
// Level 0 of a four-channel image at least as large as the filter rectangle takes the host's input over that
// rectangle, row by row; an advance-state error stops it and stays the result.
void ImportHostImage(ImageBuffer* capture, FilterGlobals* g);
// Level 0 of a one-byte image at least as large as the filter rectangle takes the host's selection over that
// rectangle, row by row, each pixel (c, r) at (c + 1, r + 1) with `border`, whose outermost rows and columns
// are 0; without a selection the level is 255 (inside the border). The host's request and the mask-wanted flag
// are put back; an advance-state error stops it and stays the result.
void ImportHostMask(ImageBuffer* image, FilterGlobals* g, bool border);

}  // namespace qf
