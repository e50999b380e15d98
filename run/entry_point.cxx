// The plug-in's only export, built into each plug-in module. QF_EXPORT comes from the build.
#include <cstdint>

#include "run/dispatch.h"

extern "C" QF_EXPORT void PluginMain(int16_t selector, void* record, intptr_t* data, int16_t* result) {
    qf::DispatchSelector(selector, record, data, result);
}
