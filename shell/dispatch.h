// The selector dispatcher behind PluginMain.
#pragma once

#include <cstdint>

#include "shell/records.h"

namespace qf {

void DispatchSelector(int16_t selector, void* record, intptr_t* data, int16_t* result);
FilterGlobals* AcquireInstanceGlobals(int16_t* result, HostFilterRecord* record, HandleProcs* procs, int32_t size,
                                      intptr_t* data, void (*initHook)(FilterGlobals*));
void InitGlobalsHook(FilterGlobals* g);
// PluginMain keeps the host pointers of every call in module variables.
void RememberHostPointers(void* record, intptr_t* data, int16_t* result, bool isAbout);

// Instance-handle routines that work from the module variables of the latest call.
ResultCode NewInstanceHandle();
ResultCode LockInstanceHandles();
void UnlockInstanceHandles();

}  // namespace qf
