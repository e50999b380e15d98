// How every plug-in's render runs. The framework owns the run; a filter brings only its arithmetic.
//
//   1. Commit. On the host's thread the filter turns the parameter words into a plain settings record of its
//      own, once per render (writing the render words it keeps in the parameter block there, and only there),
//      and plans from that record what a whole render shares (tables, ramps, profiles, its buffers). Nothing
//      after this reads a parameter word or a byte of the host's block.
//   2. Regions and units. The run asks the host for a region at a time, on the host's thread: it polls the
//      abort callback, writes the request (the region's output area where the render writes the host's output,
//      its input grown by the filter's apron, the mask), calls advance-state and checks what the host
//      delivered. The region's units are then computed by the filter's unit function, which sees values and
//      pointers only (the unit, its GluePlan made after the delivery, the filter's run record), never
//      FilterGlobals, the host's record or a callback; each unit writes its own part of the output. Progress
//      follows, on the host's thread, in the order of the units.
//        - Flat plug-ins: a region is a band of tiles (RunTiledPass, for the host's output and the export) or one
//          square (RunWholePass, for the preview); each unit is a tile, its grown square imported into an image
//          with repeated edges.
//        - Tiled-store plug-ins: a region is one row of the host's Continue loop and the unit is that row (or a
//          step before the rows that needs no host data); a filter may cut a row into bands of its own.
//   3. End. The filter releases what its plan made, then the framework ends the run (EndRun, empty host
//      rectangles).
#pragma once

#include <cstdint>

#include "blend/glue.h"
#include "ground/records.h"
#include "image/image_buffer.h"

namespace qf {

// One square unit of a flat render: the input of the unit grown by the apron, the output area inside it and
// where the glued pixels go.
// Units of one region may be rendered at once on several workers: a unit writes only its own output area (also
// in what the tiles share; what it would draw past that area waits for `settle`) and keeps its scratch memory in
// what `worker` indexes (platform/jobs.h).
struct TileUnit {
    int32_t worker;            // 0 .. platform::kMostWorkers - 1; 0 is the host's thread
    const ImageBuffer* input;  // level 0: side x side pixels, the output area's first pixel at (apron, apron)
    int32_t sweep;             // 0, then 1 for a filter that sweeps the area twice
    int32_t left, top;         // the output area's origin within the filter rectangle
    int32_t rows, columns;     // the output area: the unit's own area in the filter rectangle, never past what
                               // the host delivered of its output where the sweep writes the host's output
    GluePlan glue;             // made after the host delivered this unit
    uint8_t* output;           // the host's output at the area's top-left; null for the capture target and for
                               // a sweep that draws for a later one
    int64_t outputRowBytes, outputColumnBytes;
};

// What a filter that renders square tiles brings: the tiles' geometry, its request of the host's buffer space,
// and its render in five steps, on its record for the run (FilterRunRecord).
struct TileRenderer {
    int32_t tileSide;  // output pixels per tile side
    int32_t apron;     // input pixels around the output area that a tile's output reads
    // Prepare asks the host for the row buffer and spaceBeyondRowBuffer bytes, and never less than leastSpace.
    int32_t spaceBeyondRowBuffer, leastSpace;
    // A render's start: the settings committed from the parameter words into the run record (and the words the
    // filter keeps of them written back); the sweeps the render takes, 1, or 2 when a second sweep reads what
    // the first drew. Only the last sweep writes the output, so only it asks the host for output.
    int32_t (*commit)(FilterParameters* parameters, void* run);
    // Before the first unit of a pass over squares of that side: what every tile shares, from the committed
    // settings and the host's image, and the scratch memory of up to *workers workers (at least one), lowering
    // *workers to those it could make; a code other than 0 ends the pass.
    ResultCode (*begin)(FilterGlobals* g, void* run, int32_t side, int32_t* workers);
    ResultCode (*renderTile)(void* run, const TileUnit& unit);
    // After each batch of units, on the host's thread: what the batch's units left to be done one at a time.
    ResultCode (*settle)(void* run);
    // After the last unit, also after a failure or an abort.
    void (*end)(FilterGlobals* g, void* run);
    // The apron of a second sweep, which reads what the first drew besides the host's input: the host is asked
    // for no more input around a region than this.
    int32_t secondSweepApron;
};

// Starts a render of the filter's tiles: the row buffer grown, the settings committed, the run's flags set
// for one pass; the sweeps it takes. A failure is the result code.
int32_t StartTileRender(FilterGlobals* g);
// The whole pass for the preview target, else the tiled pass.
void RunRenderPass(FilterGlobals* g, const TileRenderer& renderer, void* run, int32_t sweeps);
// The filter rectangle in tiles, asked of the host a band of tiles at a time (as many as the workers can use and
// the host's memory holds, down to one tile) and rendered on every worker; an abort poll before each tile on
// the host's thread, and progress after each tile in tile order.
void RunTiledPass(FilterGlobals* g, const TileRenderer& renderer, void* run, int32_t sweeps);
// One square of side max(width, height) over the host's current input rectangle, rendered as one tile on one
// worker and cut into the filter's tiles on more.
void RunWholePass(FilterGlobals* g, const TileRenderer& renderer, void* run, int32_t sweeps);
// The host request of one unit: input = inputSource clipped to bounds, output = outputSource clipped to bounds,
// the mask, all planes, the rates and edge fill, and the row bounds the mask reads.
void RequestTile(FilterGlobals* g, const Rect16* bounds, const Rect16* inputSource, const Rect16* outputSource);

// The flat form of the run, for a filter that brings tiles: the work images' check (a filter rectangle to
// render), the whole image rendered inside Start (after which the run ends), the dialog's preview in one
// square, and the export into the capture image through the tiled pass.
void CheckFlatWorkImages(FilterGlobals* g);
void PrepareFlatStartRender(FilterGlobals* g);
void RenderFlatPreview(FilterGlobals* g);

}  // namespace qf
