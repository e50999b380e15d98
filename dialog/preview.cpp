// Preview display, pan and zoom arithmetic, and the source rows shown while panning.
#include "dialog/preview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "blend/glue.h"
#include "dialog/control_geometry.h"
#include "dialog/controls.h"
#include "dialog/dialog_items.h"
#include "dialog/filter_dialog.h"
#include "ground/host_buffers.h"
#include "ground/rects.h"
#include "image/accessors.h"
#include "image/copies.h"
#include "image/run_images.h"

namespace qf {

namespace {

// Used for the sampling factor and the drawing scale, so a value of 0 or below becomes 1 and the
// divisions by it below never divide by zero.
int32_t AtLeastOne(int32_t factor) { return std::max(factor, 1); }

// Converts each row of a deep pixel map into bytes; the copy then describes the 8-bit rows.
template <typename Sample, uint8_t (*ToByte)(Sample)>
void ConvertRows(const PSPixelMap& source, int32_t rows, uint8_t* out, PSPixelMap* copy) {
    // Each output row holds one byte per sample of the source row, padding included. For example,
    // rowBytes 600 with 16-bit samples gives 300 samples and a 300-byte output row; bytes left
    // over from an uneven rowBytes are dropped.
    const int32_t samplesPerRow = source.rowBytes / int32_t(sizeof(Sample));
    const auto* base = static_cast<const uint8_t*>(source.baseAddr);
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* row = base + int64_t(y) * source.rowBytes;
        uint8_t* target = out + int64_t(y) * samplesPerRow;
        for (int32_t i = 0; i < samplesPerRow; ++i) {
            Sample v;
            // The sample is read with memcpy because a row position need not be aligned for
            // Sample.
            std::memcpy(&v, row + int64_t(i) * int64_t(sizeof(Sample)), sizeof v);
            target[i] = ToByte(v);
        }
    }
    // The copy now points at packed 8-bit rows whose stride equals the sample count.
    copy->baseAddr = out;
    copy->rowBytes = samplesPerRow;
}

// Wrappers with the exact signatures the template's function parameter needs.
uint8_t Convert16(uint16_t v) { return Sample16To8(v); }
uint8_t ConvertFloat(float v) { return SampleFloatTo8(v); }

// Deep RGB and gray modes map to their 8-bit counterparts; any other mode passes through.
int32_t EightBitMode(int32_t mode) {
    if (mode == kModeRGB48 || mode == kModeRGB96) return kModeRGB;
    if (mode == kModeGray16 || mode == kModeGray32) return kModeGrayScale;
    return mode;
}

}  // namespace

bool PreviewWellRect(WindowRef dialog, Rect16* out) {
    ClientRect r;
    // On failure out is left untouched.
    if (!GetItemClientRect(dialog, kPreviewWellControl, &r)) return false;
    RectSet(out, r.left, r.top, r.right, r.bottom);
    return true;
}

uint8_t SampleFloatTo8(float v) { return uint8_t(FloatToByte(v)); }

void DisplayPixelMap(FilterGlobals* g, const PSPixelMap* map, const VRect* source, int32_t dstRow, int32_t dstCol,
                     void* context) {
    HostFilterRecord* host = g->host;
    // Works on a copy, so the caller's map is never modified; reversed left and right edges are
    // swapped.
    PSPixelMap copy = *map;
    if (copy.bounds.left > copy.bounds.right) std::swap(copy.bounds.left, copy.bounds.right);
    const int32_t bits = HostSampleBits(host);
    const int64_t rows = int64_t(copy.bounds.bottom) - copy.bounds.top;
    void* temporary = nullptr;
    BufferID temporaryId = nullptr;
    // Only samples deeper than 8 bits are converted; 8-bit maps go to the callback as they are.
    if (bits > 8) {
        const int32_t bytes = bits / 8;
        // A null baseAddr here makes the display step below skip the map.
        if (rows <= 0 || copy.rowBytes <= 0 || copy.baseAddr == nullptr) {
            copy.baseAddr = nullptr;
        } else {
            // One byte per sample. For example, 100 rows of 800 bytes at 16 bits need 100 x 400 =
            // 40000 bytes.
            temporary = AllocHostBuffer(rows * (copy.rowBytes / bytes), &temporaryId, host->bufferProcs);
            if (temporary == nullptr) {
                copy.baseAddr = nullptr;
            } else if (bits == 16) {
                ConvertRows<uint16_t, Convert16>(*map, int32_t(rows), static_cast<uint8_t*>(temporary), &copy);
            } else {
                ConvertRows<float, ConvertFloat>(*map, int32_t(rows), static_cast<uint8_t*>(temporary), &copy);
            }
            // The mode is also changed when allocation failed; nothing is shown in that case
            // anyway.
            copy.imageMode = EightBitMode(copy.imageMode);
        }
    }
    if (host->displayPixels != nullptr && copy.baseAddr != nullptr)
        host->displayPixels(&copy, source, dstRow, dstCol, context);
    // The temporary buffer is freed as soon as the callback returns.
    if (temporary != nullptr) FreeHostBuffer(&temporary, &temporaryId, host->bufferProcs);
}

// Offsets are in factor-1 image pixels, so a limit counted in sampled pixels is multiplied back by
// the factor. For example, a filterRect 0..1000 at factor 2 gives 500 sampled pixels; a 300-wide
// box then allows at most (500 - 300) x 2 = 400. An image narrower than the box allows only 0.
void ClampPreviewOffsets(FilterGlobals* g, int32_t factor) {
    factor = AtLeastOne(factor);
    // These are references, so the clamps write straight into the globals' word store.
    int32_t& x = Word(g, kWordPreviewOffsetX);
    int32_t& y = Word(g, kWordPreviewOffsetY);
    x = std::max(x, 0);
    y = std::max(y, 0);
    const Rect16& f = g->host->filterRect;
    // Each edge is divided separately to match the integer sampled grid. Left 3 and right 10 at
    // factor 2 give 5 - 1 = 4, not 7 / 2 = 3.
    const int64_t viewWidth = (int64_t(f.right) / factor) - (int64_t(f.left) / factor);
    const int64_t viewHeight = (int64_t(f.bottom) / factor) - (int64_t(f.top) / factor);
    const int64_t limitX = std::max<int64_t>(0, (viewWidth - RectWidth(g->previewBox)) * factor);
    const int64_t limitY = std::max<int64_t>(0, (viewHeight - RectHeight(g->previewBox)) * factor);
    x = int32_t(std::min<int64_t>(x, limitX));
    y = int32_t(std::min<int64_t>(y, limitY));
}

void RecenterPreviewForZoom(FilterGlobals* g, int32_t oldFactor, int32_t newFactor) {
    const Rect16& in = g->host->inRect;
    // inRect is taken in units of the old factor. inRect 100..400 at factor 2 gives a centre of
    // (200 + 800) / 2 = 500.
    const int64_t centreX = (int64_t(in.left) * oldFactor + int64_t(in.right) * oldFactor) / 2;
    const int64_t centreY = (int64_t(in.top) * oldFactor + int64_t(in.bottom) * oldFactor) / 2;
    const int64_t width = int64_t(RectWidth(g->previewBox)) * newFactor;
    const int64_t height = int64_t(RectHeight(g->previewBox)) * newFactor;
    // Continuing the example, a 300-wide box at factor 1 gives left = 500 - 150 = 350, stored as
    // 350 minus filterRect.left.
    const int64_t left = centreX - width / 2;
    const int64_t top = centreY - height / 2;
    const Rect16& f = g->host->filterRect;
    // The 64-bit results are clamped into the 32-bit word range before they are stored;
    // ClampPreviewOffsets then applies the real pan limits.
    auto word = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    Word(g, kWordPreviewOffsetX) = word(left - f.left);
    Word(g, kWordPreviewOffsetY) = word(top - f.top);
    ClampPreviewOffsets(g, newFactor);
}

void TransferSourceRows(FilterGlobals* g) {
    // The mask and input row ranges are set to the work range before any row is copied.
    g->maskTop = g->inputTop = g->workTop;
    g->maskBottom = g->inputBottom = g->workBottom;
    const int32_t rows = RectHeight(g->host->inRect);
    for (int32_t r = 0; r < rows; ++r) {
        // CopySourceRowToPreview reads the row from renderRow, so it is set before each call;
        // afterwards it is left at the last row.
        g->renderRow = r;
        CopySourceRowToPreview(g);
    }
}

void CopySourceRowToPreview(FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    // Nothing is copied unless the output target is the preview and both host buffers exist.
    if (Word(g, kWordOutputTarget) != kTargetPreview || h->inData == nullptr || h->outData == nullptr) return;
    GluePlan plan;
    PlanGlue(g, &plan);
    const int32_t y = g->renderRow;
    // A row outside either rectangle is skipped, so neither buffer is read or written past its
    // height.
    if (y < 0 || y >= RectHeight(h->inRect) || y >= RectHeight(h->outRect)) return;
    // Bytes per sample: 1, 2 or 4, selecting one of the three branches below.
    const int32_t bytes = HostSampleBits(h) / 8;
    const int32_t inStride = plan.inputStride;
    const int32_t outStride = plan.outputStride;
    // The transparency value sits after the colour planes of the input; only a pixel that has it is weighed.
    const int32_t alphaIndex = h->inLayerPlanes;
    // Weighing stays on only when the host has an output transparency mask and both alpha
    // positions lie inside their pixels' strides.
    plan.transparency = plan.transparency && h->outTransparencyMask > 0 && alphaIndex < inStride &&
                        plan.alphaIndex < outStride;
    // The smallest of the three widths is used, so neither row is overrun.
    const int32_t width = std::min({OutputWidth(g), RectWidth(h->inRect), RectWidth(h->outRect)});
    const auto* inRow = static_cast<const uint8_t*>(h->inData) + int64_t(y) * h->inRowBytes;
    auto* outRow = static_cast<uint8_t*>(h->outData) + int64_t(y) * h->outRowBytes;
    // The tag argument only picks the type that is read; index counts samples, not bytes.
    auto sample = [&](const uint8_t* pixel, int32_t index, auto type) {
        decltype(type) v;
        std::memcpy(&v, pixel + int64_t(index) * bytes, sizeof v);
        return v;
    };
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t* in = inRow + int64_t(x) * inStride * bytes;
        GluePlace place{outRow + int64_t(x) * outStride * bytes, x, y, x, y};
        // With fewer than three samples per pixel (gray, or gray with alpha), sample 0 fills all
        // three entries.
        const int32_t second = inStride >= 3 ? 1 : 0, third = inStride >= 3 ? 2 : 0;
        if (bytes == 4) {
            const float e[3] = {sample(in, 0, 0.0f), sample(in, second, 0.0f), sample(in, third, 0.0f)};
            // Without weighing, each depth passes its full value (1.0, kMaximum16 or kMaximum8) as
            // the transparency.
            const float t = plan.transparency ? sample(in, alphaIndex, 0.0f) : 1.0f;
            StoreFloatPixel(plan, place, e, t);
        } else if (bytes == 2) {
            const int32_t e[3] = {sample(in, 0, uint16_t()), sample(in, second, uint16_t()),
                                  sample(in, third, uint16_t())};
            StoreGluedPixel(plan, place, e, plan.transparency ? sample(in, alphaIndex, uint16_t()) : kMaximum16);
        } else {
            const int32_t e[3] = {in[0], in[second], in[third]};
            StoreGluedPixel(plan, place, e, plan.transparency ? in[alphaIndex] : kMaximum8);
        }
    }
}

void DrawImageBuffer(WindowRef, const ClientRect* destination, const ImageBuffer* image, int32_t x0, int32_t y0,
                     int32_t scale, FilterGlobals* g, void* context) {
    // Fills a packed 8-bit RGB buffer of the destination's size and hands it to the host callback
    // at the destination's top-left corner.
    if (!HasPixels(image) || destination == nullptr) return;
    const int32_t w = destination->right - destination->left;
    const int32_t h = destination->bottom - destination->top;
    if (w <= 0 || h <= 0) return;
    HostFilterRecord* host = g->host;
    BufferID id = nullptr;
    // Three bytes per pixel. For example, 200 x 100 needs 60000 bytes.
    void* buffer = AllocHostBuffer(int64_t(w) * h * 3, &id, host->bufferProcs);
    if (buffer == nullptr) return;
    // A scale below 1 reads level 0 pixel for pixel.
    scale = AtLeastOne(scale);
    // Level is floor(log2(scale)), limited to the levels the image has. Scale 5 picks level 2.
    const int32_t level = std::clamp(FloorLog2(float(scale)), 0, std::max(image->lastLevel, 0));
    // The step is in 8.8 fixed point, in pixels of the chosen level. Scale 5 at level 2 gives 1280
    // >> 2 = 320, which is 1.25 level pixels per destination pixel.
    const int64_t step = (int64_t(scale) * 256) >> level;
    // The start is given in level-0 pixels and moved to the level. x0 40 at level 2 gives 2560,
    // which is pixel 10.
    const int64_t startX = (int64_t(x0) * 256) >> level;
    int64_t fy = (int64_t(y0) * 256) >> level;
    auto* out = static_cast<uint8_t*>(buffer);
    for (int32_t row = 0; row < h; ++row, fy += step) {
        int64_t fx = startX;
        for (int32_t column = 0; column < w; ++column, fx += step) {
            int32_t r, gr, b, a;
            // The shift keeps the whole part, taking the pixel at or before the position with no
            // filtering; alpha is read but not used.
            GetPixelRGBA8(int32_t(fx >> 8), int32_t(fy >> 8), image, level, &r, &gr, &b, &a);
            uint8_t* p = out + (int64_t(row) * w + column) * 3;
            p[0] = uint8_t(r);
            p[1] = uint8_t(gr);
            p[2] = uint8_t(b);
        }
    }
    PSPixelMap map{};
    map.version = 1;
    map.bounds = VRect{0, 0, h, w};
    map.imageMode = kModeRGB;
    map.rowBytes = 3 * w;
    map.colBytes = 3;
    map.planeBytes = 1;
    map.baseAddr = buffer;
    const VRect source{0, 0, h, w};
    if (host->displayPixels != nullptr)
        host->displayPixels(&map, &source, destination->top, destination->left, context);
    // The buffer is freed even when the host has no display callback.
    FreeHostBuffer(&buffer, &id, host->bufferProcs);
}

// Computes (2x + 1) / (2 x width). For example, x 0 of width 4 gives 0.125, and x 3 gives 0.875.
void PixelCenterToUnit(int32_t x, int32_t y, float* u, float* v, float width, float height) {
    *u = float(x + 1 + x) / (width + width);
    *v = float(y + 1 + y) / (height + height);
}

void FitSizeInto(int32_t* width, int32_t* height, int32_t maximum) {
    const int32_t larger = std::max(*width, *height);
    // The products are computed in 64 bits. 400 x 300 with maximum 100 becomes 100 x 75; 50 x 20
    // grows to 100 x 40; 1000 x 1 becomes 100 x 1 because of the floor of 1.
    if (maximum <= 0 || larger <= 0) return;
    *width = std::max<int32_t>(int32_t(int64_t(*width) * maximum / larger), 1);
    *height = std::max<int32_t>(int32_t(int64_t(*height) * maximum / larger), 1);
}

// --- Zoom ---

void HandleZoomButtons(FilterGlobals* g, WindowRef dialog, int32_t id, bool* changed) {
    // Nothing changes when the host cannot sample.
    if (HostCannotSample(g)) return;
    const DialogControlIds& ids = FilterDialog().ids;
    int32_t& factor = Word(g, kWordSamplingFactor);
    int32_t next = factor;
    // A larger factor shows the image smaller. A button at its limit, or any other id, returns
    // unchanged, while zoom to full always proceeds, even at factor 1.
    if (id == ids.zoomOut && factor < g->previewMaxZoom) next = factor + 1;
    else if (id == ids.zoomIn && factor > 1) next = factor - 1;
    else if (id == ids.zoomToFull) next = 1;
    else return;
    // This must run before the factor is updated, since it needs both factors.
    RecenterPreviewForZoom(g, factor, next);
    factor = next;
    // Reaching the largest zoom-out puts the view back at the top-left corner.
    if (id == ids.zoomOut && factor == g->previewMaxZoom) {
        Word(g, kWordPreviewOffsetX) = 0;
        Word(g, kWordPreviewOffsetY) = 0;
    }
    RequestPreviewImage(g, factor);
    *changed = true;
    (void)dialog;
}

void UpdateZoomButtons(WindowRef dialog, FilterGlobals* g) {
    const DialogControlIds& ids = FilterDialog().ids;
    const int32_t factor = Word(g, kWordSamplingFactor);
    // The enable states come from the factor, the largest level and whether the host can sample.
    const ZoomButtonStates states = ZoomButtonsFor(factor, g->previewMaxZoom, HostCannotSample(g));
    SetControlEnabled(g, ids.zoomOut, states.zoomOut);
    SetControlEnabled(g, ids.zoomIn, states.zoomIn);
    SetControlEnabled(g, ids.zoomToFull, states.zoomToFull);
    for (int32_t id : {ids.zoomOut, ids.zoomIn, ids.zoomToFull}) EnableControlByKind(id, dialog, g);
    char caption[16];
    ZoomCaption(factor, caption, int32_t(sizeof caption));
    SetItemText(dialog, ids.zoomToFull, caption);
    // Each button is redrawn after both its enabling and its caption have changed.
    for (int32_t id : {ids.zoomOut, ids.zoomIn, ids.zoomToFull}) RedrawControl(dialog, id);
}

void PreviewPanePixelMap(FilterGlobals* g, PSPixelMap* map) {
    const HostFilterRecord* h = g->host;
    // The record is zeroed first, so any field not set below reads as 0.
    std::memset(map, 0, sizeof *map);
    map->version = 1;
    map->bounds = VRect{h->outRect.top, h->outRect.left, h->outRect.bottom, h->outRect.right};
    map->imageMode = h->imageMode;
    map->rowBytes = h->outRowBytes;
    // Bytes per column equal the plane count. Planes 0..3 give 4.
    map->colBytes = int32_t(h->outHiPlane) - h->outLoPlane + 1;
    map->planeBytes = 1;
    map->baseAddr = h->outData;
}

}  // namespace qf
