// The Drellmoor plug-in: the framework's constants for it, its images in the tiled store and its render through
// the row driver. Its filter's hooks join as they are built.
#include "shell/filter_definition.h"
#include "tiled/row_render.h"
#include "tiled/tiled_store.h"

namespace qf {

namespace {
const PluginConfiguration kPlugin = {
    .productName = "Drellmoor",
    .settingsExtension = ".q2t",
    .exportOptionWord = 91,
    .exportModeWord = 134,
    .rowBufferFactor = 1,
    .memoryDotMapVersion = 190,
    .hasBandJobs = true,
    .bandJobBytes = 64,
    .filter = DriveRows({}),
    .bindImage = InitTiledImageBuffer,
    .rows = &kPassThroughRows,
};
}  // namespace

const PluginConfiguration& ThisPlugin() { return kPlugin; }

}  // namespace qf
