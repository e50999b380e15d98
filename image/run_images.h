// The images of a run: the kernel table every image of the run is bound to, the settings thumbnail, the
// export image, the capture image an export render writes instead of the host's output, and the big memory
// dot's picture. The run keeps them beside its WorkRecord, which points to them, from Start to its end.
#pragma once

#include <cstdint>

#include "ground/records.h"
#include "image/image_buffer.h"

namespace qf {

struct RunImages {
    FilterKernelTable kernelTable;
    ImageBuffer settingsThumbnail;
    ImageBuffer exportImage;
    ImageBuffer* captureImage;
    ImageBuffer memoryDotImage;
};

// The run's images (the WorkRecord holds them untyped, as the ground cannot see this floor's types).
inline RunImages* ImagesOf(const WorkRecord* w) { return static_cast<RunImages*>(w->images); }
// The run's images, or null outside a run.
inline RunImages* ImagesOf(FilterGlobals* g) { return g != nullptr && g->work != nullptr ? ImagesOf(g->work) : nullptr; }

// The capture image while an export renders (OutputTarget 2), else none.
ImageBuffer* GetOutputImage(FilterGlobals* g);
// The width and height of the host's output rectangle, or, for the capture target, of the capture image.
int32_t OutputWidth(FilterGlobals* g);
int32_t OutputHeight(FilterGlobals* g);

}  // namespace qf
