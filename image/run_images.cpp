/*
 * Picks where a run's output goes. The capture image is used only when the output target word
 * names capture and the run has images; otherwise sizes come from the host's output rectangle.
 */
#include "image/run_images.h"

#include "ground/rects.h"

namespace qf {

ImageBuffer* GetOutputImage(FilterGlobals* g) {
    RunImages* images = ImagesOf(g);
    if (Word(g, kWordOutputTarget) == kTargetCapture && images != nullptr) return images->captureImage;
    return nullptr;
}

int32_t OutputWidth(FilterGlobals* g) {
    if (const ImageBuffer* capture = GetOutputImage(g)) return capture->rowLength[0];
    return RectWidth(g->host->outRect);
}

int32_t OutputHeight(FilterGlobals* g) {
    if (const ImageBuffer* capture = GetOutputImage(g)) return capture->levelHeight[0];
    return RectHeight(g->host->outRect);
}

}  // namespace qf
