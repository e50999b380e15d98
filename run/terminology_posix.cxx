// A native module's scripting terminology: the same generated aete bytes the .8bf carries as its resource,
// handed out through the module's one export beside PluginMain, since a shared object has no resources.
// Built into each native plug-in module; QF_EXPORT comes from the build.
#include <cstdint>

namespace {

constexpr uint8_t kTerminology[] = {
#include "aete.inc"
};

}  // namespace

// The aete bytes and their count.
extern "C" QF_EXPORT const uint8_t* PluginTerminology(uint32_t* size) {
    if (size) *size = uint32_t(sizeof kTerminology);
    return kTerminology;
}
