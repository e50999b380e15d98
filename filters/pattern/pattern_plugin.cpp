// The Quentrel plug-in: the framework's constants for it. Its filter's hooks join as they are built.
#include "shell/filter_definition.h"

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
    .filter = {},
};
}  // namespace

const PluginConfiguration& ThisPlugin() { return kPlugin; }

}  // namespace qf
