// The Quentrel plug-in: the framework's constants for it, its images in the tiled store and its render through
// the row driver. Its filter's hooks join as they are built.
#include "shell/filter_definition.h"
#include "tiled/row_render.h"
#include "tiled/tiled_store.h"

namespace qf {

namespace {
const PluginConfiguration kPlugin = {
    .productName = "Quentrel",
    .settingsExtension = ".q1r",
    .exportOptionWord = 91,
    .exportModeWord = 138,
    .rowBufferFactor = 4,
    .memoryDotMapVersion = 190,
    .hasBandJobs = false,
    .bandJobBytes = 0,
    .filter = DriveRows({}),
    .bindImage = InitTiledImageBuffer,
    .rows = &kPassThroughRows,
};
}  // namespace

const PluginConfiguration& ThisPlugin() { return kPlugin; }

}  // namespace qf
