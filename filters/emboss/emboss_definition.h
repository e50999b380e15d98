// What the emboss filter adds to its parameter table: the rule for words read and its random settings; its
// dialog strings.
#pragma once

#include <cstdint>

#include "ground/filter_definition.h"

namespace qf {

// Every word of the filter's table inside its row: numbers to the nearer end, an enumeration outside its list
// to its default, and the angle turned into 0..359 (360 is 0, -90 is 270). The filter's rule for words read.
void LimitEmbossParameters(FilterParameters* parameters);
// The random-settings button's draws, in their fixed order; unsparkle is left as it is.
void RandomizeEmbossParameters(FilterGlobals* g, WindowRef dialog);
// No emboss control changes another.
bool IsEmbossLinkedControl(uint16_t id);
// The label and message texts by number; "-undef string-" for a number without one.
const char* EmbossDialogString(int32_t number);

}  // namespace qf
