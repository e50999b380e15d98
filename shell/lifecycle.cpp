#include "shell/lifecycle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "blend/geometry.h"
#include "dialog/dialog_services.h"
#include "image/image_buffer.h"
#include "presets/run_files.h"
#include "presets/thumbnail.h"
#include "shell/descriptor.h"
#include "shell/filter_definition.h"
#include "shell/host_buffers.h"
#include "shell/host_record_check.h"
#include "shell/rects.h"
#include "shell/sdk_kit.h"
#include "util/random.h"

namespace qf {

namespace {

// Allocation order of the per-run buffers; the WorkRecord sits among the work buffers.
constexpr int kAllocationOrder[] = {5, 4, 1, 3, 6, 7, kBandJobSlot, kWorkRecordSlot, 8, 9};
constexpr int kRequiredSlots[] = {1, 3, 4, 5, 8, 9, kWorkRecordSlot};

int64_t SlotSize(FilterGlobals* g, int slot) {
    if (slot == kWorkRecordSlot) return int64_t(sizeof(WorkRecord));
    if (slot == kBandJobSlot) return ThisPlugin().bandJobBytes;
    if (slot == kFilterRunSlot) return ThisPlugin().filterRunBytes;
    int64_t size = g->bufferSizes[slot];
    return slot == 4 ? 2 * size : size;
}

void FreeSlot(FilterGlobals* g, int slot) {
    FreeHostBuffer(&g->buffers[slot], &g->bufferIds[slot], g->host->bufferProcs);
}

}  // namespace

int64_t WorkBufferBytes(FilterGlobals* g) {
    int64_t bytes = ThisPlugin().filterRunBytes;
    for (int slot : kAllocationOrder) {
        if (slot == kBandJobSlot && !ThisPlugin().hasBandJobs) continue;
        bytes += SlotSize(g, slot);
    }
    return bytes;
}

void InitMemoryDotTable(FilterGlobals* g, void* dialog) {
    if (!g->work) return;
    MemoryDotTable& t = g->work->memoryDots;
    for (int i = 0; i < kMemoryDotCount; ++i) {
        t.controlIds[i] = uint16_t(kFirstMemoryDotControl + i);
        t.states[i] = 0;
    }
    t.hoveredSlot = -1;
    t.shownSlot = -1;
    ClearMemoryDotThumbnail(g, dialog);
}

void ClearGlobals(FilterGlobals* g) {
    for (int i = 0; i < kBufferSlotCount; ++i) {
        g->buffers[i] = nullptr;
        g->bufferIds[i] = nullptr;
    }
    g->work = nullptr;
    ThisPlugin().bindImage(&g->settingsThumbnail, g, nullptr);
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
    if (Filter().SetDefaultParameters) Filter().SetDefaultParameters(g);
}

OSErr CallHostProc(AdvanceStateProc proc) { return proc(); }

void SetWorkingRect(FilterGlobals* g, const Rect16* r, int32_t factor) {
    Word(g, kWordSamplingFactor) = factor;
    g->workingWidth = RectWidth(*r);
    g->workingHeight = RectHeight(*r);
    g->workTop = 0;
    g->workBottom = g->workingHeight - 1;
    g->workLeft = 0;
    g->workRight = g->workingWidth - 1;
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
    if (Filter().SetWorkBufferSizes) Filter().SetWorkBufferSizes(g);
    g->dialogWindow = nullptr;
    g->dialogExitCode = 0;
    ClearDialogModuleGuards();
    SeedRandomFromTime();
}

bool AllocateWorkBuffers(FilterGlobals* g) {
    ClearGlobals(g);
    BufferProcs* procs = g->host->bufferProcs;
    for (int slot : kAllocationOrder) {
        if (slot == kBandJobSlot && !ThisPlugin().hasBandJobs) continue;
        g->buffers[slot] = AllocHostBuffer(SlotSize(g, slot), &g->bufferIds[slot], procs);
    }
    g->work = static_cast<WorkRecord*>(g->buffers[kWorkRecordSlot]);
    // A host buffer holds whatever the host gives; the run's own records start clean, before
    // anything (even the release of a failed set) reads them.
    if (g->work) std::memset(g->work, 0, sizeof(WorkRecord));
    const int32_t filterRunBytes = ThisPlugin().filterRunBytes;
    if (filterRunBytes > 0) {
        g->buffers[kFilterRunSlot] = AllocHostBuffer(filterRunBytes, &g->bufferIds[kFilterRunSlot], procs);
        if (g->buffers[kFilterRunSlot]) std::memset(g->buffers[kFilterRunSlot], 0, size_t(filterRunBytes));
    }
    bool complete = true;
    for (int slot : kRequiredSlots) complete = complete && g->buffers[slot];
    if (ThisPlugin().hasBandJobs) complete = complete && g->buffers[kBandJobSlot];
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
    if (g->work) FreeImageBuffer(&g->work->memoryDotImage);
    FreeSlot(g, 5);
    FreeSlot(g, 4);
    FreeSlot(g, 1);
    FreeImageBuffer(&g->settingsThumbnail);
    FreeSlot(g, 3);
    FreeSlot(g, 6);
    FreeSlot(g, 7);
    FreeSlot(g, kBandJobSlot);
    if (g->work) FreeImageBuffer(&g->work->exportImage);
    FreeSlot(g, kWorkRecordSlot);
    g->work = nullptr;
    FreeSlot(g, 8);
    FreeSlot(g, 9);
    if (Filter().FreeFilterImages) Filter().FreeFilterImages(g);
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
    if (Filter().BindFilterImages) Filter().BindFilterImages(g, &w->kernelTable);
    const auto bind = ThisPlugin().bindImage;
    bind(&g->settingsThumbnail, g, &w->kernelTable);
    CreateImageBuffer(&g->settingsThumbnail, kSettingsThumbnailSide, kSettingsThumbnailSide, kPixelRGBA8, 0, false);
    // A settings file saved before any preview was taken carries the placeholder, never leftover memory.
    PaintThumbnailPlaceholder(g);
    bind(&w->memoryDotImage, g, &w->kernelTable);
    bind(&w->exportImage, g, &w->kernelTable);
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
    if (Filter().ReadParameters) Filter().ReadParameters(g);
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
        RunMainDialog(g);
        Word(g, kWordShowDialog) = 0;
        if (Result(g) != 0) {
            EndRun(g);
            ClearImageRects(g);
            return;
        }
        SaveCachedSettings(g);
    }
    Word(g, kWordOutputTarget) = kTargetHost;
    if (Filter().PrepareStartRender) Filter().PrepareStartRender(g);
    // A host calls no Continue after an error, so a run that fails to start, or a plug-in without a
    // render, gives its memory back now; otherwise the next Start would find it still held.
    if ((Result(g) != 0 || !Filter().PrepareStartRender) && g->work) {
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
        if (Filter().StepRender) Filter().StepRender(g);
        else g->moreRows = 0;
        if (Result(g) != 0) g->moreRows = 0;
        if (g->repeat == 1 && Result(g) == 0) continue;
        if (Result(g) == 0) SetupNextStrip(g);
        if (g->moreRows != 1) break;
        if (!hasAdvance) return;
        OSErr answer = CallHostProc(h->advanceState);
        Result(g) = answer;
        if (answer != 0) {
            // The host ends the run with its error: the render ends unfinished, and its memory goes back
            // so that the next run starts clean.
            if (Filter().FinishRender) Filter().FinishRender(g);
            EndRun(g);
            ClearImageRects(g);
            return;
        }
    }
    if (Filter().FinishRender) Filter().FinishRender(g);
    EndRun(g);
    ClearImageRects(g);
}

void RunRenderSteps(FilterGlobals* g) {
    for (;;) {
        if (Result(g) != 0) {
            g->moreRows = 0;
            return;
        }
        if (Filter().StepRender) Filter().StepRender(g);
        if (g->moreRows != 1 || Result(g) != 0) return;
    }
}

void OnFinishSelector(FilterGlobals* g) {
    if (!DescriptorProcsUsable(g) || !Filter().WriteParameters) return;
    HostScriptingRecord* s = g->host->descriptorParameters;
    PIWriteDescriptor token = s->writeDescriptorProcs->openWriteDescriptorProc();
    if (!token) return;
    Filter().WriteParameters(g, kInvalidFile, 0, token);
    OSErr err = CloseWriteDescriptor(g, token);
    if (err != 0) Result(g) = err;
}

}  // namespace qf
