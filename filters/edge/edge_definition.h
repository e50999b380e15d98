// What the edge filter adds to its parameter table: its random settings, the render copy among its defaults,
// its dialog strings and its keywords.
#pragma once

#include <cstdint>

#include "ground/filter_definition.h"

namespace qf {

void RandomizeEdgeParameters(FilterGlobals* g, WindowRef dialog);

const char* EdgeDialogString(int32_t number);
bool IsEdgeLinkedControl(uint16_t id);

// The keyword of an exported picture: the edge style's name.
const char* EdgeEffectKeyword(FilterGlobals* g);

}  // namespace qf
