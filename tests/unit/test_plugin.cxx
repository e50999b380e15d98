// A neutral plug-in configuration for the framework's unit tests.
#include "tests/unit/test_plugin.h"

namespace qf {

namespace {
PluginConfiguration gPlugin = {
    .productName = "Testplug",
    .settingsExtension = ".qtt",
    .exportOptionWord = 91,
    .exportModeWord = 132,
    .rowBufferFactor = 1,
    .memoryDotMapVersion = 190,
};
DialogDefinition gDialog = {};
FilterRender gRender = {};
}  // namespace

const PluginConfiguration& ThisPlugin() { return gPlugin; }
const DialogDefinition& FilterDialog() { return gDialog; }
const FilterRender& Filter() { return gRender; }

namespace test {
// Tests of the run lifecycle install hooks of their own here (and put the neutral ones back).
PluginConfiguration& MutableTestPlugin() { return gPlugin; }
DialogDefinition& MutableTestDialog() { return gDialog; }
FilterRender& MutableTestRender() { return gRender; }
}  // namespace test

}  // namespace qf
