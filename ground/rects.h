// Rect16 geometry and the requests written into the host's filter record.
#pragma once

#include <cstdint>

#include "ground/records.h"

namespace qf {

void RectSet(Rect16* r, int32_t left, int32_t top, int32_t right, int32_t bottom);
void RectCopy(const Rect16* source, Rect16* destination);
void RectOffset(Rect16* r, int32_t dx, int32_t dy);
void RectInset(Rect16* r, int32_t dx, int32_t dy);
void RectInsetUnchecked(Rect16* r, int32_t dx, int32_t dy);
void RectSetSize(Rect16* r, int32_t width, int32_t height);
bool RectIsEmpty(const Rect16* r);
bool RectEqual(const Rect16* a, const Rect16* b);
bool RectIntersect(const Rect16* a, const Rect16* b, Rect16* destination);
void RectClip(Rect16* r, const Rect16* bounds);
void RectScale(Rect16* r, int32_t num, int32_t den);
void AlignRectTopLeft(Rect16* r, const Rect16* reference);
void CenterRect(Rect16* r, const Rect16* reference);
void FitPreviewRect(const Rect16* image, const Rect16* box, Rect16* destination);
void CapRectSize(const Rect16* a, Rect16* b);
void MoveRectInside(Rect16* a, const Rect16* b);
void RectUnionInto(const Rect16* a, Rect16* b);
bool RectExceeds(const Rect16* a, const Rect16* b);
bool PointInRectInclusive(uint32_t packedPoint, const Rect16* r);
inline int32_t RectWidth(const Rect16& r) { return int32_t(r.right) - r.left; }
inline int32_t RectHeight(const Rect16& r) { return int32_t(r.bottom) - r.top; }

bool HostHasAdvanceState(FilterGlobals* g);
bool HostCanPreview(FilterGlobals* g);
bool HostCannotSample(FilterGlobals* g);
bool HostSupportsSampling(FilterGlobals* g);
// Bits per sample of the host's image: 32 (float) for modes 16 and 17 or depth 32, 16 for modes 10 and 11
// or depth 16, else 8. Every reader and writer of host pixels asks this one place, so an old host that
// leaves the depth field 0 is still read at the width it delivers.
int32_t HostSampleBits(const HostFilterRecord* host);

// The working area: a render covers r at that sampling factor (word [73] takes the factor).
void SetWorkingRect(FilterGlobals* g, const Rect16* r, int32_t factor);
// The host's advance-state callback (or any callback without arguments), its answer unchanged.
OSErr CallHostProc(AdvanceStateProc proc);
void ClearImageRects(FilterGlobals* g);
// Asks for stripRows rows (at least one, at most to the bottom) of the filter rectangle from currentRow on.
void SetupNextStrip(FilterGlobals* g);
void SetupWholeRect(FilterGlobals* g);
// Asks for the input over r (relative to the filter rectangle), and for no output or mask.
void RequestInputRect(FilterGlobals* g, const Rect16* r);
void RequestPreviewImage(FilterGlobals* g, int32_t factor);
void ComputeSamplingFactor(FilterGlobals* g, const Rect16* image, Rect16* box, int32_t* factor);
void EmptyRectAtFilterOrigin(FilterGlobals* g, Rect16* r);
void ClipRequestRects(FilterGlobals* g);
// Row bounds of FilterGlobals from the current mask and input rectangles.
void SetRowBounds(FilterGlobals* g);

}  // namespace qf
