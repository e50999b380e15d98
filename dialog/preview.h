// The preview of the filter dialog: showing pixel maps through the host's display callback (deep data
// converted to 8 bits), the pan limits and the re-centring on a zoom change, the unfiltered source shown
// while the user pans, small images drawn the same way, and the zoom buttons.
#pragma once

#include <cstdint>

#include "ground/filter_definition.h"
#include "image/image_buffer.h"

namespace qf {

// The preview well's window rectangle in dialog client coordinates; false without a well.
bool PreviewWellRect(WindowRef dialog, Rect16* out);

// One 16-bit sample shown at 8 bits: v >> 7, at most 255 (32768 and 32767 both show as 255).
inline uint8_t Sample16To8(uint16_t v) { return v >> 7 >= 255 ? 255 : uint8_t(v >> 7); }
// One float sample shown at 8 bits: trunc(v x 255) limited to 0..255, no gamma.
uint8_t SampleFloatTo8(float v);

// Shows a pixel map through the host's display-pixels callback at (dstRow, dstCol) of the context; 16-bit
// and float maps are first converted to 8 bits in a temporary host buffer. Nothing without the callback, a
// buffer or pixels.
void DisplayPixelMap(FilterGlobals* g, const PSPixelMap* map, const VRect* source, int32_t dstRow, int32_t dstCol,
                     void* context);

// The host's current output buffer as the display record the preview pane is drawn from.
void PreviewPanePixelMap(FilterGlobals* g, PSPixelMap* map);

// Limits the pan offsets [76] and [77] to the image at a sampling factor (a factor below 1 counts as 1).
void ClampPreviewOffsets(FilterGlobals* g, int32_t factor);
// Moves the pan offsets so that the image point in the middle of the view stays there at the new factor.
void RecenterPreviewForZoom(FilterGlobals* g, int32_t oldFactor, int32_t newFactor);
// The unfiltered image at the current pan position, over the checkerboard where the selection is partial,
// copied into the preview's output buffer row by row.
void TransferSourceRows(FilterGlobals* g);
void CopySourceRowToPreview(FilterGlobals* g);

// Draws part of an image (nearest pixels of the pyramid level for the scale) into a dialog rectangle through
// the host's display callback.
void DrawImageBuffer(WindowRef dialog, const ClientRect* destination, const ImageBuffer* image, int32_t x0, int32_t y0,
                     int32_t scale, FilterGlobals* g, void* context);

// The normalised centre of pixel (x, y) of a width x height grid.
void PixelCenterToUnit(int32_t x, int32_t y, float* u, float* v, float width, float height);
// Scales a size so that its larger side becomes the maximum, keeping the aspect; each side at least 1. A
// maximum of 0 or less, or two empty sides, change nothing.
void FitSizeInto(int32_t* width, int32_t* height, int32_t maximum);

// The zoom buttons: zoom in and out step the sampling factor between 1 and the largest level, zoom to
// 100 % goes to 1; each keeps the middle of the view and asks for the new preview image.
void HandleZoomButtons(FilterGlobals* g, WindowRef dialog, int32_t id, bool* changed);
// Enables the zoom buttons for the current factor and puts the zoom on the 100 % button's caption.
void UpdateZoomButtons(WindowRef dialog, FilterGlobals* g);

}  // namespace qf
