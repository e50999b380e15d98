/*
 * Rect16 helpers that keep every result as 16-bit coordinates through S16, and the code that
 * writes request rectangles, plane ranges, sampling rates and edge padding into the host's filter
 * record. The strip, whole-rectangle, input-only and preview requests each set inRect, outRect and
 * maskRect first. They then set planes and rates, either through RequestAllPlanesUnitRates or
 * inline for the preview. SetRowBounds turns the rectangles into row bounds in FilterGlobals,
 * relative to the filter rectangle's top. SetWorkingRect records the working size and writes the
 * sampling factor into word 73. Only RequestPreviewImage calls the host's advance-state callback
 * itself.
 */
#include "ground/rects.h"

#include <algorithm>

#include "ground/host_abi.h"
#include "ground/host_record_check.h"

namespace qf {

namespace {
// Keeps only the low 16 bits and never clamps, so 40000 becomes -25536.
int16_t S16(int32_t v) { return int16_t(v); }
// Compared with the host record's hostSig; on such a host a sampled preview places its mask
// rectangle differently.
constexpr OSType kSigPSP8 = FourCC("PSP8");
}  // namespace

// A null rectangle is ignored here and in RectOffset and RectInset, but not in the other helpers.
void RectSet(Rect16* r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!r) return;
    r->left = S16(left);
    r->top = S16(top);
    r->right = S16(right);
    r->bottom = S16(bottom);
}

void RectCopy(const Rect16* source, Rect16* destination) { *destination = *source; }

void RectOffset(Rect16* r, int32_t dx, int32_t dy) {
    if (!r) return;
    r->left = S16(r->left + dx);
    r->right = S16(r->right + dx);
    r->top = S16(r->top + dy);
    r->bottom = S16(r->bottom + dy);
}

// Positive values shrink the rectangle and negative ones grow it: an inset of 2 on left 0, top 0,
// right 10, bottom 10 gives 2, 2, 8, 8.
void RectInsetUnchecked(Rect16* r, int32_t dx, int32_t dy) {
    r->left = S16(r->left + dx);
    r->right = S16(r->right - dx);
    r->top = S16(r->top + dy);
    r->bottom = S16(r->bottom - dy);
}

void RectInset(Rect16* r, int32_t dx, int32_t dy) {
    if (r) RectInsetUnchecked(r, dx, dy);
}

// The top-left stays put; only right and bottom move.
void RectSetSize(Rect16* r, int32_t width, int32_t height) {
    r->right = S16(r->left + width);
    r->bottom = S16(r->top + height);
}

// A rectangle with zero or negative width or height counts as empty.
bool RectIsEmpty(const Rect16* r) { return r->left >= r->right || r->top >= r->bottom; }

bool RectEqual(const Rect16* a, const Rect16* b) {
    return a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}

// Rect16 is built in top, left, bottom, right order. For example, 0,0,10,10 intersected with
// 5,5,20,20 gives 5,5,10,10. An empty overlap zeroes the destination and returns false.
bool RectIntersect(const Rect16* a, const Rect16* b, Rect16* destination) {
    Rect16 r{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
             std::min(a->right, b->right)};
    if (RectIsEmpty(&r)) {
        *destination = Rect16{0, 0, 0, 0};
        return false;
    }
    *destination = r;
    return true;
}

// Unlike RectIntersect, the result can be inverted when r lies wholly outside bounds; nothing
// zeroes it.
void RectClip(Rect16* r, const Rect16* bounds) {
    r->top = std::max(r->top, bounds->top);
    r->left = std::max(r->left, bounds->left);
    r->bottom = std::min(r->bottom, bounds->bottom);
    r->right = std::min(r->right, bounds->right);
}

// Integer division truncates toward zero, so right 101 scaled by 1/2 gives 50 and left -3 gives
// -1. A zero denominator is treated as 1.
void RectScale(Rect16* r, int32_t num, int32_t den) {
    if (den == 0) den = 1;
    r->top = S16(int32_t(r->top) * num / den);
    r->left = S16(int32_t(r->left) * num / den);
    r->bottom = S16(int32_t(r->bottom) * num / den);
    r->right = S16(int32_t(r->right) * num / den);
}

// Moves r so its top-left equals the reference's, keeping its size.
void AlignRectTopLeft(Rect16* r, const Rect16* reference) {
    RectOffset(r, int32_t(reference->left) - r->left, int32_t(reference->top) - r->top);
}

// The centre is the reference's integer midpoint minus half the size. A reference from 0 to 100
// and a width of 30 give left 35 and right 65.
void CenterRect(Rect16* r, const Rect16* reference) {
    int32_t w = RectWidth(*r), h = RectHeight(*r);
    int32_t left = (int32_t(reference->left) + reference->right) / 2 - w / 2;
    int32_t top = (int32_t(reference->top) + reference->bottom) / 2 - h / 2;
    RectSet(r, left, top, left + w, top + h);
}

// The box loses 2 pixels on each side, then is capped to the image's size while keeping its
// top-left.
void FitPreviewRect(const Rect16* image, const Rect16* box, Rect16* destination) {
    Rect16 b = *box;
    RectInsetUnchecked(&b, 2, 2);
    CapRectSize(image, &b);
    *destination = b;
}

// Only ever shrinks b's right and bottom; b never grows and never moves.
void CapRectSize(const Rect16* a, Rect16* b) {
    if (RectWidth(*b) > RectWidth(*a)) b->right = S16(b->left + RectWidth(*a));
    if (RectHeight(*b) > RectHeight(*a)) b->bottom = S16(b->top + RectHeight(*a));
}

// Moves a without resizing it. When a is larger than b, the right and bottom checks run last, so a
// ends aligned to b's right and bottom and sticks out at the left and top.
void MoveRectInside(Rect16* a, const Rect16* b) {
    if (a->left < b->left) RectOffset(a, int32_t(b->left) - a->left, 0);
    if (a->right > b->right) RectOffset(a, int32_t(b->right) - a->right, 0);
    if (a->top < b->top) RectOffset(a, 0, int32_t(b->top) - a->top);
    if (a->bottom > b->bottom) RectOffset(a, 0, int32_t(b->bottom) - a->bottom);
}

// Grows b until it covers a as well.
void RectUnionInto(const Rect16* a, Rect16* b) {
    b->top = std::min(a->top, b->top);
    b->left = std::min(a->left, b->left);
    b->bottom = std::max(a->bottom, b->bottom);
    b->right = std::max(a->right, b->right);
}

// True when any edge of a lies outside b.
bool RectExceeds(const Rect16* a, const Rect16* b) {
    return a->left < b->left || a->top < b->top || a->right > b->right || a->bottom > b->bottom;
}

// The vertical coordinate is in the low 16 bits and the horizontal one in the high 16. Right and
// bottom edges count as inside here, unlike the half-open rectangles elsewhere.
bool PointInRectInclusive(uint32_t packedPoint, const Rect16* r) {
    if (!r) return false;
    int16_t v = int16_t(packedPoint & 0xFFFF);
    int16_t h = int16_t(packedPoint >> 16);
    return r->left <= h && h <= r->right && r->top <= v && v <= r->bottom;
}

bool HostHasAdvanceState(FilterGlobals* g) { return g->host->advanceState != nullptr; }
bool HostCanPreview(FilterGlobals* g) { return g->host->advanceState && g->host->displayPixels; }
// True as soon as either display callback is missing or the host reports no sampling support.
bool HostCannotSample(FilterGlobals* g) {
    return !g->host->advanceState || !g->host->displayPixels || g->host->samplingSupport == 0;
}
bool HostSupportsSampling(FilterGlobals* g) { return g->host->samplingSupport != 0; }

int32_t HostSampleBits(const HostFilterRecord* host) {
    if (host->imageMode == kModeRGB96 || host->imageMode == kModeGray32 || host->depth == 32) return 32;
    if (host->imageMode == kModeGray16 || host->imageMode == kModeRGB48 || host->depth == 16) return 16;
    return 8;
}

// A zero-size rectangle at the filter rectangle's top-left: it asks for nothing but stays inside
// the filter area.
void EmptyRectAtFilterOrigin(FilterGlobals* g, Rect16* r) {
    const Rect16& f = g->host->filterRect;
    RectSet(r, f.left, f.top, f.left, f.top);
}

void ClearImageRects(FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    h->inRect = h->outRect = h->maskRect = Rect16{0, 0, 0, 0};
}

// Bounds are relative to filterRect.top, and the bottoms are inclusive. With filter top 100 and
// inRect rows 110 to 120, inputTop is 10 and inputBottom is 19; an empty rectangle gives bottom =
// top - 1.
void SetRowBounds(FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    int32_t top = h->filterRect.top;
    g->maskTop = h->maskRect.top - top;
    g->maskBottom = h->maskRect.bottom - top - 1;
    g->inputTop = h->inRect.top - top;
    g->inputBottom = h->inRect.bottom - top - 1;
}

// All planes, unit rates, repeated edges.
static void RequestAllPlanesUnitRates(FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    h->inLoPlane = h->outLoPlane = 0;
    h->inHiPlane = h->outHiPlane = int16_t(h->planes - 1);
    // 0x10000 is a rate of 1 in 16.16 fixed point.
    h->inputRate = h->maskRate = 0x10000;
    h->inputPadding = h->outputPadding = h->maskPadding = -1;
}

// For example, with filter top 50, height 100, currentRow 98 and stripRows 5, the row stays 98 and
// the row count is clamped to 2, so rows 148 to 150 are asked for. The mask covers 146 to 150: up
// to two rows above and one below, bounded by the filter rectangle.
void SetupNextStrip(FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    SetWorkingRect(g, &h->filterRect, 1);
    h->inRect = h->outRect = h->filterRect;
    EmptyRectAtFilterOrigin(g, &h->maskRect);
    int32_t height = RectHeight(h->filterRect);
    // An empty filter rectangle gives row 0 and a row count of 1.
    const int32_t row = std::clamp(g->currentRow, 0, std::max(height - 1, 0));
    const int32_t rows = std::clamp(g->stripRows, 1, std::max(height - row, 1));
    int32_t y = row + h->filterRect.top;
    h->inRect.top = h->outRect.top = S16(y);
    h->inRect.bottom = h->outRect.bottom = S16(y + rows);
    if (h->haveMask) {
        h->maskRect = h->filterRect;
        h->maskRect.top = S16(std::max<int32_t>(y - 2, h->filterRect.top));
        h->maskRect.bottom = S16(std::min<int32_t>(y + rows + 1, h->filterRect.bottom));
        // Keeps at least one mask row even where the clamping leaves none.
        if (h->maskRect.bottom <= h->maskRect.top) h->maskRect.bottom = S16(h->maskRect.top + 1);
    }
    // Runs after the mask has been computed, so maskWanted can always drop it.
    if (!g->maskWanted) EmptyRectAtFilterOrigin(g, &h->maskRect);
    RequestAllPlanesUnitRates(g);
    // Row bounds are taken before the capture offset below, so maskTop and maskBottom stay
    // relative to the filter rectangle.
    SetRowBounds(g);
    if (Word(g, kWordOutputTarget) == kTargetCapture)
        RectOffset(&h->maskRect, g->filterRectAtPrepare.left, g->filterRectAtPrepare.top);
}

void SetupWholeRect(FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    SetWorkingRect(g, &h->filterRect, 1);
    h->inRect = h->outRect = h->filterRect;
    EmptyRectAtFilterOrigin(g, &h->maskRect);
    if (h->haveMask) h->maskRect = h->filterRect;
    if (!g->maskWanted) EmptyRectAtFilterOrigin(g, &h->maskRect);
    RequestAllPlanesUnitRates(g);
    SetRowBounds(g);
}

// r is shifted from filter-relative into host coordinates. Output and mask become empty, and row
// bounds are not updated.
void RequestInputRect(FilterGlobals* g, const Rect16* r) {
    HostFilterRecord* h = g->host;
    h->inRect = *r;
    RectOffset(&h->inRect, h->filterRect.left, h->filterRect.top);
    EmptyRectAtFilterOrigin(g, &h->maskRect);
    EmptyRectAtFilterOrigin(g, &h->outRect);
    RequestAllPlanesUnitRates(g);
}

// The preview offsets in words 76 and 77 shift the filter rectangle, which is clipped back into it
// and scaled down by s. For example, left 0 to right 800 with dx 100 and s 2 gives 100 to 800,
// then 50 to 400. The result is capped to the preview box's size.
void RequestPreviewImage(FilterGlobals* g, int32_t s) {
    HostFilterRecord* h = g->host;
    h->inLoPlane = h->outLoPlane = 0;
    h->inHiPlane = h->outHiPlane = int16_t(h->planes - 1);
    // Without sampling support the factor is forced to 1, and word 73 records that.
    if (HostCannotSample(g)) {
        s = 1;
        Word(g, kWordSamplingFactor) = 1;
    }
    if (s < 1) s = 1;
    int32_t dx = Word(g, kWordPreviewOffsetX), dy = Word(g, kWordPreviewOffsetY);
    Rect16 in = h->filterRect;
    RectOffset(&in, dx, dy);
    RectClip(&in, &h->filterRect);
    RectScale(&in, 1, s);
    CapRectSize(&g->previewBox, &in);
    h->inRect = in;
    h->outRect = in;
    h->maskRect = in;
    AlignRectTopLeft(&h->outRect, &h->filterRect);
    // On this host, when sampling, the mask is moved to the origin and then by the offset divided
    // by the factor.
    if (h->hostSig == kSigPSP8 && s > 1) {
        Rect16 origin{0, 0, 0, 0};
        AlignRectTopLeft(&h->maskRect, &origin);
        RectOffset(&h->maskRect, dx / s, dy / s);
    }
    // The factor as 16.16 fixed point: s = 3 gives 0x30000.
    h->inputRate = h->maskRate = s << 16;
    h->inputPadding = h->outputPadding = h->maskPadding = -1;
    SetRowBounds(g);
    // Without the callback, Result keeps its earlier value, and the working rectangle below
    // depends on that value.
    if (h->advanceState) Result(g) = CallHostProc(h->advanceState);
    // The preview renders what the host delivered only when it fits the record.
    if (Result(g) == 0 && h->advanceState) Result(g) = CheckHostDelivery(h);
    // The working area is the delivered rectangle in the sampled grid, at factor s.
    if (Result(g) == 0) SetWorkingRect(g, &h->inRect, s);
}

// The box is first limited to the image's size, then s is the larger ceiling ratio. An image of
// 1000 by 600 and a box of 300 by 300 give max(4, 2) = 4. The box becomes the image's coordinates
// divided by 4, which is 250 by 150 at the origin.
void ComputeSamplingFactor(FilterGlobals* g, const Rect16* image, Rect16* box, int32_t* factor) {
    int32_t iw = RectWidth(*image), ih = RectHeight(*image);
    int32_t bw = std::min(RectWidth(*box), iw), bh = std::min(RectHeight(*box), ih);
    int32_t s = 1;
    // An empty box or image has nothing to fit; factor 1 keeps every later division safe.
    if (iw > 0 && ih > 0 && bw > 0 && bh > 0) s = std::max((iw + bw - 1) / bw, (ih + bh - 1) / bh);
    *box = *image;
    RectScale(box, 1, s);
    g->previewSamplingFactor = s;
    *factor = HostCannotSample(g) ? 1 : s;
}

OSErr CallHostProc(AdvanceStateProc proc) { return proc(); }

// The work bounds are inclusive, so an empty rectangle gives workBottom and workRight of -1.
void SetWorkingRect(FilterGlobals* g, const Rect16* r, int32_t factor) {
    Word(g, kWordSamplingFactor) = factor;
    g->workingWidth = RectWidth(*r);
    g->workingHeight = RectHeight(*r);
    g->workTop = 0;
    g->workBottom = g->workingHeight - 1;
    g->workLeft = 0;
    g->workRight = g->workingWidth - 1;
}

// RectClip does not normalise, so a rectangle outside the filter area ends up inverted rather than
// zeroed.
void ClipRequestRects(FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    RectClip(&h->inRect, &h->filterRect);
    RectClip(&h->outRect, &h->filterRect);
    RectClip(&h->maskRect, &h->filterRect);
}

}  // namespace qf
