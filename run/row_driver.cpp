// The row render of the tiled-store plug-ins: the buffer-space request, the start of the host's render, one
// row per step with its abort poll and progress, the end of a render and the dialog's one-pass preview.
#include <algorithm>

#include "dialog/alerts.h"
#include "ground/host_buffers.h"
#include "ground/rects.h"
#include "image/import.h"
#include "run/lifecycle.h"
#include "run/render_plumbing.h"
#include "run/row_render.h"
#include "run/run_record.h"
#include "tiled/tiled_store.h"

namespace qf {

namespace {

const RowRenderer& Rows() { return Filter().rows != nullptr ? *Filter().rows : kPassThroughRows; }

int64_t EffectRowBytes(int32_t width) { return int64_t(std::max(width, 1)) * int64_t(sizeof(EffectColor)); }

// A source row in the host's layout: the requested planes of every pixel.
int64_t SourceRowBytes(const HostFilterRecord* h, int32_t width) {
    const int64_t stride = std::max(int32_t(h->inHiPlane) - int32_t(h->inLoPlane) + 1, 1);
    return int64_t(std::max(width, 1)) * stride * (HostSampleBits(h) / 8);
}

void ReleaseRenderBuffer(BufferProcs* procs, RowRenderState* s) {
    FreeHostBuffer(&s->scratch, &s->scratchId, procs);
}

RowArea AreaOf(FilterGlobals* g) {
    RowArea a;
    a.target = Word(g, kWordOutputTarget);
    a.width = g->workingWidth;
    a.height = g->workingHeight;
    const bool preview = a.target == kTargetPreview;
    a.samplingFactor = preview ? std::max(1, Word(g, kWordSamplingFactor)) : 1;
    a.offsetX = preview ? Word(g, kWordPreviewOffsetX) : 0;
    a.offsetY = preview ? Word(g, kWordPreviewOffsetY) : 0;
    a.filterWidth = RectWidth(g->filterRectAtPrepare);
    a.filterHeight = RectHeight(g->filterRectAtPrepare);
    a.depth = HostGlueDepth(g->host);
    return a;
}

// Row `row` of the capture image in the host's layout (the planes the host delivers, at its depth), so that a
// filter reads every target's source alike. The store's float values convert back exactly for kinds 3 and 4.
void ReadCaptureRow(const ImageBuffer* capture, int32_t row, int32_t columns, const GluePlan& plan, uint8_t* out) {
    const int32_t stride = plan.inputStride;
    for (int32_t x = 0; x < columns; ++x) {
        float c[4];
        GetPixelFloat(x, row, capture, 0, c);
        for (int32_t p = 0; p < stride; ++p) {
            // Grey data is grey (channel 0) and its transparency; colour data red, green, blue, transparency.
            const int32_t channel = plan.greySource ? (p == 0 ? 0 : 3) : std::min(p, 3);
            const float v = c[channel];
            const int64_t at = int64_t(x) * stride + p;
            if (plan.depth == kGlueDepth8) {
                out[at] = uint8_t(std::clamp(int32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f), 0, 255));
            } else if (plan.depth == kGlueDepth16) {
                reinterpret_cast<uint16_t*>(out)[at] =
                    uint16_t(std::clamp(int32_t(std::clamp(v, 0.0f, 1.0f) * 32768.0f), 0, 32768));
            } else {
                reinterpret_cast<float*>(out)[at] = v;
            }
        }
    }
}

// The unit of a row the host delivered (or of a capture row). False when the data to render it is missing.
bool MakeRowUnit(FilterGlobals* g, RowRenderState* s, int32_t row, RowUnit* unit) {
    const HostFilterRecord* h = g->host;
    PlanGlue(g, &unit->glue);
    unit->row = row;
    unit->effects = static_cast<EffectColor*>(s->scratch);
    int64_t columns = s->width;
    if (unit->glue.target == kTargetCapture) {
        const ImageBuffer* capture = unit->glue.capture;
        if (!HasPixels(capture) || row >= capture->levelHeight[0]) return false;
        columns = std::min<int64_t>(columns, capture->rowLength[0]);
        uint8_t* source = static_cast<uint8_t*>(s->scratch) + s->effectBytes;
        ReadCaptureRow(capture, row, int32_t(columns), unit->glue, source);
        unit->input = source;
        unit->output = nullptr;
    } else {
        if (h->inData == nullptr || h->outData == nullptr) return false;
        const int64_t sample = RowSampleBytes(unit->glue.depth);
        const int64_t inPixel = int64_t(unit->glue.inputStride) * sample;
        const int64_t outPixel = int64_t(unit->glue.outputStride) * sample;
        if (inPixel < 1 || outPixel < 1) return false;
        // The preview's buffers hold the whole area; the host's render delivers one row at a time.
        int64_t inRow = 0, outRow = 0;
        if (unit->glue.target == kTargetPreview) {
            if (row >= RectHeight(h->inRect) || row >= RectHeight(h->outRect)) return false;
            inRow = int64_t(row) * h->inRowBytes;
            outRow = int64_t(row) * h->outRowBytes;
        }
        // Never past what the host delivered: its rectangles and its row bytes.
        columns = std::min({columns, int64_t(RectWidth(h->inRect)), int64_t(RectWidth(h->outRect)),
                            int64_t(h->inRowBytes) / inPixel, int64_t(h->outRowBytes) / outPixel});
        unit->input = static_cast<const uint8_t*>(h->inData) + inRow;
        unit->output = static_cast<uint8_t*>(h->outData) + outRow;
    }
    if (columns < 1) return false;
    unit->columns = int32_t(columns);
    unit->glue.outputWidth = unit->columns;
    return true;
}

}  // namespace

void SizeRowBufferSpace(FilterGlobals* g) {
    // The request is what the run will take: its buffers, the settings thumbnail and the filter's images in
    // the tiled store, and the render's effect row.
    int64_t thumbnail = 0, images = 0;
    ResultCode fits =
        TiledImageByteNeed(kSettingsThumbnailSide, kSettingsThumbnailSide, kPixelRGBA8, &thumbnail);
    const int32_t width = RectWidth(g->filterRectAtPrepare), height = RectHeight(g->filterRectAtPrepare);
    if (fits == kResultOk && Rows().imageBytes) fits = Rows().imageBytes(width, height, HostPixelFormat(g->host), &images);
    const int64_t need = WorkBufferBytes(g) + thumbnail + images + EffectRowBytes(width);
    if (fits != kResultOk) {
        RequestBufferSpace(g->host, 0);
        Result(g) = kResultOutOfMemory;
        return;
    }
    RequestBufferSpace(g->host, need);
}

void EnsureRowSourceImage(FilterGlobals* g) {
    const RowRenderer& rows = Rows();
    if (rows.makeSourceImages == nullptr || Parameters(g)->sourceLoaded) return;
    void* run = FilterRunRecord(g);
    HostFilterRecord* h = g->host;
    const int32_t width = RectWidth(g->filterRectAtPrepare);
    const int32_t height = RectHeight(g->filterRectAtPrepare);
    ImageBuffer* source = run != nullptr ? rows.makeSourceImages(run, width, height, HostPixelFormat(h)) : nullptr;
    if (source == nullptr) {
        Result(g) = run == nullptr || width < 1 || height < 1 ? kResultNoWorkImage : kResultOutOfMemory;
        return;
    }
    // The whole input into level 0 of the source image, tile by tile.
    HostRectSnapshot saved;
    SaveHostRects(&saved, g);
    SetWorkingRect(g, &h->filterRect, 1);
    for (int32_t tile = source->firstTile[0]; tile <= source->lastTile[0]; ++tile) {
        Rect16 rect;
        TileRect(source, tile, &rect);
        RequestInputRect(g, &rect);
        const OSErr answer = h->advanceState ? CallHostProc(h->advanceState) : OSErr(kResultCannotRun);
        if (answer != 0) {
            Result(g) = answer;
            g->moreRows = 0;
            return;
        }
        CopyHostTileToImage(source, h, tile);
    }
    ReportHostProgress(g, 1, 100);
    Parameters(g)->sourceLoaded = 1;
    RestoreHostRects(&saved, g);
}

void PrepareTiledStartRender(FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    ResetPreviewOffset(g);
    EnsureRowSourceImage(g);
    h->filterRect = g->filterRectAtPrepare;
    SetWorkingRect(g, &h->filterRect, 1);
    StartRowRender(g);
    if (Result(g) == kResultOk && g->moreRows != 1) {
        // Nothing to render: the run ends here, as no Continue will come.
        FinishRowRender(g);
        EndRun(g);
        ClearImageRects(g);
        return;
    }
    // The render's memory was asked of the host and then of the heap: when neither had it, the user hears
    // why (an error the host answers is the host's to tell).
    const bool outOfMemory = Result(g) == kResultOutOfMemory;
    if (Result(g) == kResultOk) {
        g->maskWanted = 1;
        SetupNextStrip(g);
        if (HostHasAdvanceState(g)) Result(g) = CallHostProc(h->advanceState);
    }
    // Start ends the run after an error; the render it began ends first.
    if (Result(g) != kResultOk) FinishRowRender(g);
    if (outOfMemory) ShowNotEnoughMemory();
}

void StartRowRender(FilterGlobals* g) {
    RunRecord* w = RunRecordOf(g);
    g->moreRows = 0;
    g->repeat = 0;
    g->currentRow = 0;
    // After a failure (work images not made, an earlier error) nothing is prepared and no row is rendered.
    if (w == nullptr || Result(g) != kResultOk) return;
    if (w->rowRender.open) FinishRowRender(g);
    GrowRowBuffer(g);
    if (Result(g) != kResultOk) return;
    const RowArea area = AreaOf(g);
    if (area.target == kTargetCapture && !HasPixels(w->images.captureImage)) {
        Result(g) = kResultOutOfMemory;
        return;
    }
    if (area.width < 1 || area.height < 1) return;

    RowRenderState& s = w->rowRender;
    s = RowRenderState{};
    s.width = area.width;
    s.effectBytes = EffectRowBytes(area.width);
    const int64_t sourceBytes = area.target == kTargetCapture ? SourceRowBytes(g->host, area.width) : 0;
    s.scratch = AllocHostBuffer(s.effectBytes + sourceBytes, &s.scratchId, g->host->bufferProcs);
    if (s.scratch == nullptr) {
        Result(g) = kResultOutOfMemory;
        return;
    }
    int32_t steps = 0;
    const RowRenderer& rows = Rows();
    const ResultCode begun = rows.begin ? rows.begin(g, FilterRunRecord(g), area, &steps) : ResultCode(kResultOk);
    if (begun != kResultOk) {
        Result(g) = begun;
        ReleaseRenderBuffer(g->host->bufferProcs, &s);
        return;
    }
    s.open = 1;
    s.preparatorySteps = std::max(steps, 0);
    g->moreRows = 1;
    g->repeat = s.preparatorySteps > 0 ? 1 : 0;
    g->maskWanted = 1;
    s.progressTotal = int32_t(std::min<int64_t>(int64_t(area.height) + s.preparatorySteps, INT32_MAX));
    ReportProgress(g, 0, s.progressTotal, g->exportLayerCount);
}

void StepRowRender(FilterGlobals* g) {
    RunRecord* w = RunRecordOf(g);
    if (w == nullptr || !w->rowRender.open) {
        g->moreRows = 0;
        g->repeat = 0;
        return;
    }
    RowRenderState& s = w->rowRender;
    const RowRenderer& rows = Rows();
    void* run = FilterRunRecord(g);
    if (s.stepsDone < s.preparatorySteps) {
        if (rows.prepare) rows.prepare(run, s.stepsDone);
        ++s.stepsDone;
        g->repeat = s.stepsDone < s.preparatorySteps ? 1 : 0;
    } else {
        const int32_t row = g->currentRow;
        g->renderRow = row;
        RowUnit unit;
        unit.worker = 0;
        if (!MakeRowUnit(g, &s, row, &unit)) {
            Result(g) = kResultOutOfMemory;
            return;
        }
        if (rows.renderRow) rows.renderRow(run, unit);
        UpdatePreviewDuringRender(g, row);
        if (row >= g->workingHeight - 1) {
            g->moreRows = 0;
            g->repeat = 0;
            g->currentRow = 0;
        } else {
            g->currentRow = row + 1;
        }
    }
    s.progressDone += 1;
    ReportProgress(g, s.progressDone, s.progressTotal, g->exportLayerCount);
    if (PollAbort(g)) Result(g) = kResultCancelled;
}

void FinishRowRender(FilterGlobals* g) {
    RunRecord* w = RunRecordOf(g);
    if (w == nullptr || !w->rowRender.open) return;
    w->rowRender.open = 0;
    if (Rows().end) Rows().end(g, FilterRunRecord(g));
    ReleaseRenderBuffer(g->host->bufferProcs, &w->rowRender);
}

void RenderRowPreviewImage(FilterGlobals* g) {
    EnsureRowSourceImage(g);
    g->maskTop = g->inputTop = 0;
    g->maskBottom = g->inputBottom = g->workingHeight - 1;
    StartRowRender(g);
    if (Result(g) == kResultOk && HostCanPreview(g) && g->host->inData != nullptr) RunRenderSteps(g);
    FinishRowRender(g);
}

bool PollAbort(FilterGlobals* g) {
    if (Word(g, kWordOutputTarget) == kTargetPreview || g->work == nullptr) return false;
    uint32_t& counter = g->work->abortPollCounter;
    counter = (counter + 1) % 32;
    return counter == 0 && HostAborted(g);
}

}  // namespace qf
