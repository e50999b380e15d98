// Lussomer's PiPL: its filter cases, and the colour-wave filter's parameter table, from which the terminology
// comes.
#pragma once

#include "filters/colorwave/colorwave_parameters.h"
#include "tools/resource_description.h"

namespace qf::res {

inline constexpr PluginDescription kLussomer = {
    .folder = "lussomer",
    .table = &qf::kColorWaveTable,
    .filterCases = {kStraightData, kStraightData, kStraightData, kStraightData, kStraightData, kStraightData,
                    kStraightData},
};
static_assert(IsValid(kLussomer));

}  // namespace qf::res
