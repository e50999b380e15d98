// The selector dispatcher behind PluginMain.
#pragma once

#include <cstdint>

#include "ground/records.h"

namespace qf {

void DispatchSelector(int16_t selector, void* record, intptr_t* data, int16_t* result);
// The globals in the host's data slot: made (zero-filled) on the first call, locked on later ones; the result
// pointer and the filter record go into them. Null when the handle cannot be made or locked.
FilterGlobals* AcquireInstanceGlobals(int16_t* result, HostFilterRecord* record, HandleProcs* procs, int32_t size,
                                      intptr_t* data);

}  // namespace qf
