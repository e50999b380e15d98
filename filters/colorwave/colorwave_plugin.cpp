// The Lussomer plug-in: the framework's constants for it. Its filter's hooks join as they are built.
#include "shell/filter_definition.h"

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
    .filter = {},
    .noisePermutationWord = 104,
};
}  // namespace

const PluginConfiguration& ThisPlugin() { return kPlugin; }

}  // namespace qf
