// The Lussomer plug-in: the framework's constants for it, its images in the tiled store and its render through
// the row driver. Its filter's hooks join as they are built.
#include "shell/filter_definition.h"
#include "tiled/row_render.h"
#include "tiled/tiled_store.h"

namespace qf {

namespace {
const PluginConfiguration kPlugin = {
    .productName = "Lussomer",
    .settingsExtension = ".q3t",
    .exportOptionWord = 113,
    .exportModeWord = 124,
    .rowBufferFactor = 1,
    .memoryDotMapVersion = 200,
    .hasBandJobs = false,
    .bandJobBytes = 0,
    .filter = DriveRows({}),
    .noisePermutationWord = 104,
    .bindImage = InitTiledImageBuffer,
    .rows = &kPassThroughRows,
};
}  // namespace

const PluginConfiguration& ThisPlugin() { return kPlugin; }

}  // namespace qf
