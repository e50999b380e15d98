#include "run/render_form.h"

#include <algorithm>

#include "ground/filter_definition.h"
#include "run/filter_render.h"
#include "ground/rects.h"
#include "run/render_run.h"
#include "run/row_render.h"
#include "tiled/tiled_store.h"

namespace qf {

namespace {

// Each image record of the filter's run record, by its place.
template <typename Visit>
void ForEachFilterImage(FilterGlobals* g, Visit visit) {
    auto* run = static_cast<uint8_t*>(FilterRunRecord(g));
    if (run == nullptr) return;
    for (size_t offset : Filter().runRecord.images) visit(reinterpret_cast<ImageBuffer*>(run + offset));
}

}  // namespace

void SizeWorkBuffers(FilterGlobals* g) {
    static constexpr int32_t kSizes[kWorkBufferSlots + 1] = {0, 16, 49152, 16, 16, 0, 16, 16, 16, 16, 16};
    for (int32_t slot = 1; slot <= kWorkBufferSlots; ++slot) g->bufferSizes[slot] = kSizes[slot];
    // The row sizes follow 16-bit rectangles: a row buffer is far below 2 GiB.
    g->bufferSizes[5] = g->rowBufferSize * ThisPlugin().rowBufferFactor;
    if (const TileRenderer* tiles = Filter().tiles)
        g->host->bufferSpace = std::max(g->rowBufferSize + tiles->spaceBeyondRowBuffer, tiles->leastSpace);
    else if (Filter().rows != nullptr)
        SizeRowBufferSpace(g);
}

bool StartFilterRender(FilterGlobals* g) {
    if (Filter().tiles != nullptr) PrepareFlatStartRender(g);
    else if (Filter().rows != nullptr) PrepareTiledStartRender(g);
    else return false;
    return true;
}

void StepFilterRender(FilterGlobals* g) {
    // Every flat render happens inside Start; a Continue that still arrives finds nothing more to do.
    if (Filter().rows != nullptr) StepRowRender(g);
    else g->moreRows = 0;
}

void RequestNextFilterRows(FilterGlobals* g) {
    if (Filter().rows != nullptr) RequestNextRows(g);
    else SetupNextStrip(g);
}

void FinishFilterRender(FilterGlobals* g) {
    if (Filter().rows != nullptr) FinishRowRender(g);
}

ImageBinding RunImageBinding() { return Filter().rows != nullptr ? InitTiledImageBuffer : InitImageBuffer; }

void BindFilterImages(FilterGlobals* g, FilterKernelTable* kernels) {
    const ImageBinding bind = RunImageBinding();
    BufferProcs* procs = g->host->bufferProcs;
    ForEachFilterImage(g, [&](ImageBuffer* image) { bind(image, procs, kernels); });
}

void FreeFilterImages(FilterGlobals* g) {
    ForEachFilterImage(g, [](ImageBuffer* image) { FreeImageBuffer(image); });
}

}  // namespace qf
