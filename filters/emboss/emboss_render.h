// The emboss filter's render: the main store that holds the whole input image, the three height planes, the
// melt that makes the planes from the height source row by row, the cache that lets a render reuse the planes
// of the one before, and the render hooks around them.
//
// A render reads one level of the store (0, or for the preview the level of its sampling factor) over the
// rectangle of that level its output needs. Its heights are extracted into a one-channel image of their own
// over that rectangle grown by the melt radius and 2 (a quarter of the store's bytes for the melt to read), the
// melt writes the planes over the rectangle itself (stages 1 to
// 3: the colour source melts red into plane 3, green into plane 2 and blue into plane 1; every other source
// melts once, into plane 1), and the output rows light the planes (stage 4). A melt of radius 0 would only copy
// the heights: its stages count their rows as any melt does, and the output rows take the heights straight
// from the store's colours.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filters/emboss/emboss_band.h"
#include "filters/emboss/emboss_bands.h"
#include "ground/records.h"
#include "platform/jobs.h"
#include "run/row_render.h"

namespace qf {

enum EmbossStage : int32_t {
    kStageNone = 0,
    kStageMeltRed = 1,
    kStageMeltGreen = 2,
    kStageMeltLast = 3,  // blue for the colour source, the only melt for every other source
    kStageOutput = 4,
};

// What the planes were made from. Written whole only when a melt completes.
struct EmbossPlaneKey {
    int32_t source;
    int32_t radius;
    int32_t level;
    Rect16 rect;
};
bool SamePlaneKey(const EmbossPlaneKey& a, const EmbossPlaneKey& b);

// Where a render reads: the level, how output pixels map onto it and the rectangle of the level whose heights
// the output needs.
struct EmbossView {
    int32_t level;
    int32_t samplingFactor;
    int32_t offsetX, offsetY;
    Rect16 rect;
};

struct EmbossRenderState {
    int32_t stage;
    EmbossPlaneKey key;   // what this render's planes are made from
    Rect16 sourceRect;    // where its heights are extracted
    int32_t meltRows;     // rows of each melt stage; 0 when the planes are reused
    int32_t meltRow;      // the next row of the current stage
    int32_t meltStrip;    // rows one step melts, each row a job of its own
    int32_t meltWorkers;  // the most workers a step's rows run on
    platform::JobCost meltCost;  // of a melt row, from the steps so far
    bool planesValid;
    EmbossPlaneKey cached;
};

// The filter's record for the run, kept by the framework (FilterRunRecord).
struct EmbossRun {
    ImageBuffer store;      // the input image and its pyramid; the height source in channel 3
    // Height planes 1, 2 and 3, made when a melt first needs them (2 and 3 only for the colour source) and
    // kept to the end of the run, and the heights the melt reads (ExtractHeights), made with plane 1.
    ImageBuffer planes[3];
    ImageBuffer heights;
    // The store's levels above 0 are built when a render first reads one (a preview at a factor of 2 or
    // more); the final render reads level 0 alone.
    bool pyramidBuilt;
    EmbossRenderState state;
    EmbossRender render;  // the plan of the current render
    BandJob bandJobs[kBandCount];
    BandJobSet jobs;      // the run's band records
};
inline EmbossRun* EmbossRunOf(FilterGlobals* g) { return static_cast<EmbossRun*>(FilterRunRecord(g)); }
// The image records of the run record, which the run binds to the tiled store and frees.
inline constexpr size_t kEmbossRunImages[] = {offsetof(EmbossRun, store), offsetof(EmbossRun, planes),
                                              offsetof(EmbossRun, planes) + sizeof(ImageBuffer),
                                              offsetof(EmbossRun, planes) + 2 * sizeof(ImageBuffer),
                                              offsetof(EmbossRun, heights)};

// The view of a render: for the preview (target 1) the level floor(log2 s), at most the store's last level,
// and the preview area (width x height preview pixels) placed at the offsets, scaled by s, divided by 2^level,
// grown by 2 so that the 3 x 3 and sub-sample reads at its border read melted heights, and clipped to the
// level; for every other target the whole of level 0 at factor 1.
EmbossView PlanEmbossView(int32_t target, int32_t samplingFactor, int32_t offsetX, int32_t offsetY, int32_t width,
                          int32_t height, const ImageBuffer* store);
// trunc(melt x 100 x 0.01 / 2^level), limited to 0..100: the melt keeps its size in image pixels.
int32_t MeltRadiusAt(int32_t melt, int32_t level);
// The rectangle grown by the radius and 2, clipped to the level: every height the melt of rect reads.
Rect16 HeightSourceRect(const Rect16& rect, int32_t radius, const ImageBuffer* store, int32_t level);

// The rows of a melt stage one step melts on that many workers: a few rows each, fewer the wider the window,
// so that a step stays short (an abort waits for it) and still gives each worker work worth waking it for.
int32_t MeltStripRows(int32_t radius, int32_t workers);

// Starts the planes of a render: reused (stage 4, no melt steps) when they are valid and were made from the
// same source, radius, rectangle and level; otherwise the cache is cleared, the first height source extracted
// and the melt begins (stage 1 for the colour source, 3 otherwise) in strips of MeltStripRows rows for the
// machine's workers. Returns the steps the melt will take: a strip each, a stage never sharing a step.
int32_t BeginEmbossPlanes(EmbossRun* run, int32_t source, int32_t radius, const EmbossView& view);
// Melts the current stage's next strip of rows, each row a job of its own (nothing at radius 0): every row
// reads only the stage's heights and writes only its own row of the plane, so the plane is the same on any
// number of workers. After the stage's last row the next height source is extracted and the stage moves on,
// and after the last stage the key is cached whole. True when the strip ended its stage.
bool MeltEmbossStrip(EmbossRun* run);

// The plan of a render's output rows: settings, light, the heights each channel is lit from (the planes, or the
// store's colours where the melt has radius 0) and the data's scale.
void PlanEmbossRender(EmbossRun* run, const EmbossRenderSettings& settings, const EmbossView& view,
                      bool sixteenBitScale);

// The store of a width x height image of that kind; false when it cannot be made.
bool AllocateEmbossWorkImages(EmbossRun* run, int32_t width, int32_t height, int32_t kind);
// The first count height planes (1 for every source, 3 for the colour source) and the melt's heights, of the
// store's size: made when a melt first needs them and kept to the end of the run. False when they cannot be made.
bool EnsureEmbossPlanes(EmbossRun* run, int32_t count);

// The store's levels above 0 from level 0, once per loaded image.
void EnsureEmbossPyramid(EmbossRun* run);

// Once per run, before the first render: the store made and handed to the run, which loads the whole input into
// it; null when it cannot be made. The planes and the heights follow when a melt first needs them.
ImageBuffer* MakeEmbossSourceImages(void* run, int32_t width, int32_t height, int32_t hostKind);

// The render as the row driver runs it: begin commits the settings, finds the view and starts the planes (the
// melt's strips are its steps without host data), each step melts a strip of rows, each output row is lit in
// bands.
extern const RowRenderer kEmbossRows;

}  // namespace qf
