// Every plug-in's parameter table, in the order of plugins.txt, for tests that go through every one.
#pragma once

#include <cstdint>

#include "filters/colorwave/colorwave_parameters.h"
#include "filters/edge/edge_parameters.h"
#include "filters/emboss/emboss_parameters.h"
#include "filters/pattern/pattern_parameters.h"

namespace qf::test {

struct NamedTable {
    const char* name;
    const ParameterTable* table;
    int32_t wordsBeforeThumbnail;  // the version and every slot of its settings file
};
inline constexpr NamedTable kTables[] = {
    {"edge", &kEdgeTable, 15}, {"emboss", &kEmbossTable, 15}, {"pattern", &kPatternTable, 39},
    {"colorwave", &kColorWaveTable, 16},
};

}  // namespace qf::test
