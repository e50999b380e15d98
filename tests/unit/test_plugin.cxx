// A neutral plug-in configuration for the framework's unit tests.
#include "ground/filter_definition.h"

namespace qf {

namespace {
PluginConfiguration gPlugin = {
    .productName = "Testplug",
    .settingsExtension = ".qtt",
    .exportOptionWord = 91,
    .exportModeWord = 132,
    .rowBufferFactor = 1,
    .memoryDotMapVersion = 190,
    .filter = {},
};
}  // namespace

const PluginConfiguration& ThisPlugin() { return gPlugin; }

namespace test {
// Tests of the run lifecycle install hooks of their own here (and put the neutral ones back).
PluginConfiguration& MutableTestPlugin() { return gPlugin; }
}  // namespace test

}  // namespace qf
