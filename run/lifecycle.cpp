#include "run/lifecycle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "blend/geometry.h"
#include "dialog/dialog_services.h"
#include "ground/descriptor.h"
#include "ground/filter_definition.h"
#include "ground/host_buffers.h"
#include "ground/host_record_check.h"
#include "ground/parameters.h"
#include "ground/rects.h"
#include "ground/sdk_kit.h"
#include "image/image_buffer.h"
#include "presets/run_files.h"
#include "presets/thumbnail.h"
#include "run/filter_render.h"
#include "run/render_form.h"
#include "run/render_plumbing.h"
#include "run/run_record.h"
#include "util/random.h"

namespace qf {

namespace {

// Allocation order of the per-run buffers; the run's record sits among the work buffers.
constexpr int kAllocationOrder[] = {5, 4, 1, 3, 6, 7, kWorkRecordSlot, 8, 9};
constexpr int kRequiredSlots[] = {1, 3, 4, 5, 8, 9, kWorkRecordSlot};

int64_t SlotSize(FilterGlobals* g, int slot) {
    if (slot == kWorkRecordSlot) return int64_t(sizeof(RunRecord));
    if (slot == kFilterRunSlot) return Filter().runRecord.bytes;
    int64_t size = g->bufferSizes[slot];
    return slot == 4 ? 2 * size : size;
}

void FreeSlot(FilterGlobals* g, int slot) {
    FreeHostBuffer(&g->buffers[slot], &g->bufferIds[slot], g->host->bufferProcs);
}

}  // namespace

int64_t WorkBufferBytes(FilterGlobals* g) {
    int64_t bytes = Filter().runRecord.bytes;
    for (int slot : kAllocationOrder) bytes += SlotSize(g, slot);
    return bytes;
}

void ClearGlobals(FilterGlobals* g) {
    for (int i = 0; i < kBufferSlotCount; ++i) {
        g->buffers[i] = nullptr;
        g->bufferIds[i] = nullptr;
    }
    g->work = nullptr;
}

void EnsureParameterBlock(FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    if (h->parameters) return;
    h->parameters = NewHeldHandle(h->handleProcs, int32_t(sizeof(FilterParameters)));
    if (!h->parameters || !*h->parameters) {
        // A handle without a block is of no use and would stay with the host for ever.
        if (h->parameters) DisposeHeldHandle(h->handleProcs, h->parameters);
        h->parameters = nullptr;
        Result(g) = kResultOutOfMemory;
        return;
    }
    // Zero-filled: the preview-possible flag, the dialog texts and every unnamed word start empty.
    FilterParameters* p = Parameters(g);
    std::memset(p, 0, sizeof *p);
    ClearGlobals(g);
    p->words[kWordSamplingFactor] = 1;
    p->words[kWordOutputTarget] = kTargetHost;
    p->words[kWordGlueMode] = 1;
    std::snprintf(p->settingsName, sizeof p->settingsName, "%s settings%s", ThisPlugin().productName,
                  ThisPlugin().settingsExtension);
    ClearOpenDialogRecord();
    SetFilterDefaults(g);
}

void ComputeRowBufferSizes(FilterGlobals* g) {
    int32_t longer = std::max(g->workingWidth, g->workingHeight);
    g->rowBufferSize = std::max(2 * (longer + 4), 3 * g->workingWidth + 2184);
}

void OnParametersSelector(FilterGlobals* g) {
    EnsureParameterBlock(g);
    if (Result(g) != 0) return;
    Word(g, kWordShowDialog) = 1;
}

void OnPrepareSelector(FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    RequestBufferSpace(h, 0);
    EnsureParameterBlock(g);
    if (Result(g) != 0) return;
    // A rectangle past the image would size every buffer and render for pixels that are not there.
    if (!FilterRectInImage(h)) {
        Result(g) = kResultCannotRun;
        return;
    }
    g->filterRectAtPrepare = h->filterRect;
    SetWorkingRect(g, &h->filterRect, 1);
    ComputeRowBufferSizes(g);
    SizeWorkBuffers(g);
    g->dialogWindow = nullptr;
    g->dialogExitCode = 0;
    ClearDialogModuleGuards();
    SeedRandomFromTime();
}

bool AllocateWorkBuffers(FilterGlobals* g) {
    ClearGlobals(g);
    BufferProcs* procs = g->host->bufferProcs;
    for (int slot : kAllocationOrder) g->buffers[slot] = AllocHostBuffer(SlotSize(g, slot), &g->bufferIds[slot], procs);
    // A host buffer holds whatever the host gives; the run's own records start clean, before
    // anything (even the release of a failed set) reads them.
    if (auto* run = static_cast<RunRecord*>(g->buffers[kWorkRecordSlot])) {
        std::memset(run, 0, sizeof *run);
        g->work = &run->work;
        g->work->images = &run->images;
    }
    const int32_t filterRunBytes = Filter().runRecord.bytes;
    if (filterRunBytes > 0) {
        g->buffers[kFilterRunSlot] = AllocHostBuffer(filterRunBytes, &g->bufferIds[kFilterRunSlot], procs);
        if (g->buffers[kFilterRunSlot]) std::memset(g->buffers[kFilterRunSlot], 0, size_t(filterRunBytes));
    }
    bool complete = true;
    for (int slot : kRequiredSlots) complete = complete && g->buffers[slot];
    if (filterRunBytes > 0) complete = complete && g->buffers[kFilterRunSlot];
    if (complete) return true;
    FreeWorkBuffers(g);
    FailWorkBuffers(g);
    return false;
}

void FailWorkBuffers(FilterGlobals* g) {
    Result(g) = kResultNoWorkBuffers;
    ClearImageRects(g);
}

void FreeWorkBuffers(FilterGlobals* g) {
    RunImages* images = ImagesOf(g);
    if (images) FreeImageBuffer(&images->memoryDotImage);
    FreeSlot(g, 5);
    FreeSlot(g, 4);
    FreeSlot(g, 1);
    if (images) FreeImageBuffer(&images->settingsThumbnail);
    FreeSlot(g, 3);
    FreeSlot(g, 6);
    FreeSlot(g, 7);
    if (images) FreeImageBuffer(&images->exportImage);
    FreeSlot(g, kWorkRecordSlot);
    g->work = nullptr;
    FreeSlot(g, 8);
    FreeSlot(g, 9);
    FreeFilterImages(g);
    FreeSlot(g, kFilterRunSlot);
}

void GrowRowBuffer(FilterGlobals* g) {
    g->rowBufferSize = RectWidth(g->host->inRect) + 4;
    int64_t needed = int64_t(g->rowBufferSize) * ThisPlugin().rowBufferFactor;
    if (needed > g->bufferSizes[5]) {
        FreeSlot(g, 5);
        g->bufferSizes[5] = int32_t(std::min<int64_t>(needed, INT32_MAX));
        g->buffers[5] = AllocHostBuffer(needed, &g->bufferIds[5], g->host->bufferProcs);
        // A row buffer is only missing for want of memory, and the host hears it as such; an earlier
        // failure keeps its own code.
        if (!g->buffers[5] && Result(g) == 0) Result(g) = kResultOutOfMemory;
    }
}

void BeginRun(FilterGlobals* g) {
    FilterParameters* p = Parameters(g);
    WorkRecord* w = g->work;
    RunImages* images = ImagesOf(w);
    BufferProcs* procs = g->host->bufferProcs;
    BindFilterImages(g, &images->kernelTable);
    const ImageBinding bind = RunImageBinding();
    bind(&images->settingsThumbnail, procs, &images->kernelTable);
    CreateImageBuffer(&images->settingsThumbnail, kSettingsThumbnailSide, kSettingsThumbnailSide, kPixelRGBA8, 0,
                      false);
    // A settings file saved before any preview was taken carries the placeholder, never leftover memory.
    PaintThumbnailPlaceholder(g);
    bind(&images->memoryDotImage, procs, &images->kernelTable);
    bind(&images->exportImage, procs, &images->kernelTable);
    g->rightButton = 0;
    g->ctrlKey = 0;
    if (!HasScriptingParameters(g)) LoadCachedSettings(g);
    if (g->firstCall) {
        g->firstCall = 0;
        static constexpr int32_t kExportDefaults[5] = {0, 0, 1, 100, 100};
        for (int i = 0; i < 5; ++i) p->words[ThisPlugin().exportOptionWord + i] = kExportDefaults[i];
    }
    p->settingsFolder[0] = p->exportFolder[0] = p->sourceFolder[0] = 0;
    g->thumbnailWidth = g->thumbnailHeight = 0;
    for (uint32_t& flag : w->memoryDots.inUse) flag = 0;
    BuildArcTables();
    p->sourceLoaded = 0;
    w->undo[0].filled = w->undo[1].filled = 0;
    g->undoSlot = 0;
    g->dialogWindow = nullptr;
    ResetSpareIndex(g);
    g->dialogShown = 0;
    LoadMemoryDotMap(g);
    p->words[ThisPlugin().exportModeWord] = 3;
}

void EndRun(FilterGlobals* g) {
    SaveMemoryDotMap(g);
    FreeWorkBuffers(g);
}

void OnStartSelector(FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    EnsureParameterBlock(g);
    if (Result(g) != 0) return;
    Parameters(g)->previewPossible = HostCanPreview(g) ? 1 : 0;
    if (!AllocateWorkBuffers(g) || Result(g) != 0) {
        Result(g) = kResultCannotRun;
        return;
    }
    BeginRun(g);
    g->filterWidth = RectWidth(h->filterRect);
    g->filterHeight = RectHeight(h->filterRect);
    if (!h->advanceState) {
        ShowRefusal2();
        Result(g) = kResultCannotRun;
    }
    // An image the framework does not render (multichannel, say), or a record at odds with itself: refused
    // without a message, before any render reads the host's buffers.
    if (CheckHostRecord(h) != kResultOk) Result(g) = kResultCannotRun;
    if (Result(g) != 0) {
        EndRun(g);
        ClearImageRects(g);
        return;
    }
    ReadFilterDescriptor(g);
    // An empty selection leaves nothing to filter, which is no error: the run ends here without its dialog,
    // nothing asked for or changed, and Finish records what was read.
    if (RectIsEmpty(&h->filterRect)) {
        Word(g, kWordShowDialog) = 0;
        EndRun(g);
        ClearImageRects(g);
        return;
    }
    if (Word(g, kWordShowDialog)) {
        StoreUndoSlot(g, true);
        RunMainDialog(g, DialogRenders{RenderPreview, RenderExportLayer});
        Word(g, kWordShowDialog) = 0;
        if (Result(g) != 0) {
            EndRun(g);
            ClearImageRects(g);
            return;
        }
        SaveCachedSettings(g);
    }
    Word(g, kWordOutputTarget) = kTargetHost;
    const bool renders = StartFilterRender(g);
    // A host calls no Continue after an error, so a run that fails to start, or a plug-in without a
    // render, gives its memory back now; otherwise the next Start would find it still held.
    if ((Result(g) != 0 || !renders) && g->work) {
        EndRun(g);
        ClearImageRects(g);
    }
}

void OnContinueSelector(FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    bool hasAdvance = h->advanceState != nullptr;
    if (!g->work) {
        // No run is in progress (it ended, or never began): nothing more to ask of the host.
        ClearImageRects(g);
        return;
    }
    for (;;) {
        // What the host delivered for this step (before the call, or to advance-state) is read and written
        // only when it fits the record.
        const ResultCode delivered = CheckHostDelivery(h);
        if (delivered != kResultOk) {
            Result(g) = delivered;
            g->moreRows = 0;
            break;
        }
        StepFilterRender(g);
        if (Result(g) != 0) g->moreRows = 0;
        if (g->repeat == 1 && Result(g) == 0) continue;
        if (Result(g) == 0) RequestNextFilterRows(g);
        if (g->moreRows != 1) break;
        if (!hasAdvance) return;
        OSErr answer = CallHostProc(h->advanceState);
        Result(g) = answer;
        if (answer != 0) {
            // The host ends the run with its error: the render ends unfinished, and its memory goes back
            // so that the next run starts clean.
            FinishFilterRender(g);
            EndRun(g);
            ClearImageRects(g);
            return;
        }
    }
    FinishFilterRender(g);
    EndRun(g);
    ClearImageRects(g);
}

void RunRenderSteps(FilterGlobals* g) {
    for (;;) {
        if (Result(g) != 0) {
            g->moreRows = 0;
            return;
        }
        StepFilterRender(g);
        if (g->moreRows != 1 || Result(g) != 0) return;
    }
}

void OnFinishSelector(FilterGlobals* g) {
    if (!DescriptorProcsUsable(g) || ThisPlugin().parameters == nullptr) return;
    HostScriptingRecord* s = g->host->descriptorParameters;
    PIWriteDescriptor token = s->writeDescriptorProcs->openWriteDescriptorProc();
    if (!token) return;
    WriteFilterDescriptor(g, token);
    OSErr err = CloseWriteDescriptor(g, token);
    if (err != 0) Result(g) = err;
}

}  // namespace qf
