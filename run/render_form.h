// The run's side of the filter's renderer. A plug-in's render takes the form that follows from what its filter
// brings: the flat form for tiles (the whole image rendered inside Start, square by square), the row form for
// rows (one output row per step of the host's Continue loop). A plug-in whose filter brings neither renders
// nothing, and its run ends at Start.
#pragma once

#include <cstdint>

#include "ground/records.h"
#include "image/image_buffer.h"

namespace qf {

// Prepare: the work buffers' sizes (the row buffer by the plug-in's factor, slot 2 49152 bytes, the others 16)
// and the host's buffer-space request of the render's form.
void SizeWorkBuffers(FilterGlobals* g);
// Start's last step: the render begins (the flat form renders the whole image and ends the run); false when
// the plug-in has no render.
bool StartFilterRender(FilterGlobals* g);
// One step of the host's Continue loop (the flat form has none left: the more-rows flag is cleared).
void StepFilterRender(FilterGlobals* g);
// The host request for the step after it: the next strip of rows, with what the render's form takes of the host.
void RequestNextFilterRows(FilterGlobals* g);
// The end of a render that ran in steps.
void FinishFilterRender(FilterGlobals* g);
// How the run's images are bound: in the tiled store for a filter that brings rows, else in the flat store.
using ImageBinding = void (*)(ImageBuffer* image, BufferProcs* allocator, FilterKernelTable* kernels);
ImageBinding RunImageBinding();
// The images of the filter's run record, bound when the run begins to the store of its render's form and the
// run's kernel table, and freed when the run ends.
void BindFilterImages(FilterGlobals* g, FilterKernelTable* kernels);
void FreeFilterImages(FilterGlobals* g);

}  // namespace qf
