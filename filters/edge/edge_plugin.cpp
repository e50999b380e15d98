// The Sarnwick plug-in: the framework's constants and the edge filter's hooks.
#include "image/image_buffer.h"
#include "shell/filter_definition.h"

namespace qf {

namespace {

void BindEdgeImages(FilterGlobals* g, FilterKernelTable* kernels) { InitImageBuffer(&g->workingCanvas, g, kernels); }
void FreeEdgeImages(FilterGlobals* g) { FreeImageBuffer(&g->workingCanvas); }

const PluginConfiguration kPlugin = {
    .productName = "Sarnwick",
    .settingsExtension = ".q4t",
    .exportOptionWord = 91,
    .exportModeWord = 132,
    .rowBufferFactor = 1,
    .memoryDotMapVersion = 190,
    .hasBandJobs = false,
    .bandJobBytes = 0,
    .filter = {.BindFilterImages = BindEdgeImages, .FreeFilterImages = FreeEdgeImages},
};

}  // namespace

const PluginConfiguration& ThisPlugin() { return kPlugin; }

}  // namespace qf
