#include "presets/export_descriptor.h"

#include "shell/filter_definition.h"
#include "shell/rects.h"

namespace qf {

int32_t ExportBytesPerChannel(int16_t imageMode, int32_t depth) {
    if (imageMode == kModeRGB96 || imageMode == kModeGray32 || depth == 32) return 4;
    if ((imageMode == kModeGray16 || imageMode == kModeRGB48) && depth == 16) return 2;
    return 1;
}

void DescribeExport(FilterGlobals* g, ExportDescriptor* d) {
    const PluginConfiguration& plugin = ThisPlugin();
    const int32_t mode = Word(g, plugin.exportModeWord);
    d->channels = 4;
    d->layers = 1;
    if (mode == 6) {
        // The export size options sit fourth and fifth among the plug-in's five export words.
        d->width = Word(g, plugin.exportOptionWord + 3);
        d->height = Word(g, plugin.exportOptionWord + 4);
    } else {
        d->width = RectWidth(g->filterRectAtPrepare);
        d->height = RectHeight(g->filterRectAtPrepare);
    }
    d->firstRenderIndex = 1;
    d->exportMode = mode;
    d->unused = -1;
    d->bytesPerChannel = ExportBytesPerChannel(g->host->imageMode, g->host->depth);
    d->filePerLayer = 0;
    d->currentLayer = -1;
}

}  // namespace qf
