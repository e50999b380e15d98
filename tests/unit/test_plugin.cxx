// A neutral plug-in configuration for the framework's unit tests.
#include "shell/filter_definition.h"

namespace qf {

namespace {
const PluginConfiguration kPlugin = {
    .productName = "Testplug",
    .settingsExtension = ".qtt",
    .exportOptionWord = 91,
    .exportModeWord = 132,
    .rowBufferFactor = 1,
    .memoryDotMapVersion = 190,
    .hasBandJobs = false,
    .bandJobBytes = 0,
    .filter = {},
};
}  // namespace

const PluginConfiguration& ThisPlugin() { return kPlugin; }

}  // namespace qf
