// Files of the system temporary folder that carry state from one run to the next.
#pragma once

#include "shell/records.h"

namespace qf {

void LoadCachedSettings(FilterGlobals* g);
void SaveCachedSettings(FilterGlobals* g);
void LoadMemoryDotMap(FilterGlobals* g);
void SaveMemoryDotMap(FilterGlobals* g);

}  // namespace qf
