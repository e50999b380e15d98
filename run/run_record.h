// What the run keeps for itself from Start to the end of the run, in one host buffer: the WorkRecord of the
// ground, the run's images, and the state of a row render between its start and its end.
#pragma once

#include <cstdint>

#include "ground/records.h"
#include "image/import.h"
#include "image/run_images.h"
#include "platform/jobs.h"

namespace qf {

// A row render of a tiled-store plug-in between its start and its end: the filter's steps that need no host
// data, the strip of rows a step renders on its workers, and the host buffer that holds each worker's effect
// row (and, for the capture target and a held source, its source row).
struct RowRenderState {
    uint8_t open;
    int32_t preparatorySteps, stepsDone;
    int32_t progressDone, progressTotal;  // every step, preparatory or a row, is one step of progress
    int32_t width;
    int32_t workers;     // of every batch of the render
    int32_t stripRows;   // rows a step asks for and renders at once
    int32_t fullStripRows;  // a strip with every worker's share of rows
    uint8_t stripsByCost;   // strips hold every worker's share only while a share pays for waking workers
    BufferID scratchId;
    void* scratch;       // workers x workerBytes
    int64_t workerBytes;
    int64_t effectBytes;  // the effect row's share of a worker's scratch; the source row follows it
    int64_t filterBytes;  // the filter's share, at the end
    platform::JobCost cost;  // of a job of rows, from the strips rendered so far
    // The host's render of a filter that holds the host's whole input takes each row's source from that image,
    // in the host's layout, and asks the host for no input; null when the rows' sources come from the host.
    const ImageBuffer* heldSource;
    HostPixelLayout heldLayout;
};

struct RunRecord {
    WorkRecord work;
    RunImages images;
    RowRenderState rowRender;
    ImageBuffer* sourceImage;  // the filter's image the run loaded the host's whole input into, once loaded
};

// The run's record, or null outside a run.
inline RunRecord* RunRecordOf(FilterGlobals* g) {
    return g->work != nullptr ? static_cast<RunRecord*>(g->buffers[kWorkRecordSlot]) : nullptr;
}

}  // namespace qf
