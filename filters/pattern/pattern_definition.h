// What the pattern filter adds to its parameter table: its random settings and its keywords.
#pragma once

#include <cstdint>

#include "ground/filter_definition.h"

namespace qf {

// The random-settings button draws nothing in this filter: its dice are buttons of their own.
void RandomizePatternParameters(FilterGlobals* g, WindowRef dialog);
// The keyword of an exported picture: "symmetry2" to "symmetry5".
const char* PatternKeyword(FilterGlobals* g);

}  // namespace qf
