// The host's scripting descriptors: reading recorded parameters at Start, recording them at Finish.
#pragma once

#include <cstdint>

#include "ground/records.h"

namespace qf {

bool DescriptorProcsUsable(FilterGlobals* g);
bool IsPsp8Or9Host(FilterGlobals* g);
// Opens a reader over the descriptor the host handed in; null when there is none.
PIReadDescriptor OpenReadDescriptor(FilterGlobals* g, uint32_t* keys);
// Closes the reader, disposes of the host's descriptor handle and answers the close error.
OSErr CloseReadDescriptor(FilterGlobals* g, PIReadDescriptor token);
OSErr CloseWriteDescriptor(FilterGlobals* g, PIWriteDescriptor token);
bool DialogRequested(FilterGlobals* g);
bool HasScriptingParameters(FilterGlobals* g);

}  // namespace qf
