// The Drellmoor plug-in: the framework's constants for it. Its filter's hooks join as they are built.
#include "shell/filter_definition.h"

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
    .filter = {},
};
}  // namespace

const PluginConfiguration& ThisPlugin() { return kPlugin; }

}  // namespace qf
