// Sarnwick's PiPL: its filter cases, and the edge filter's parameter table, from which the terminology comes.
#pragma once

#include "filters/edge/edge_parameters.h"
#include "tools/resource_description.h"

namespace qf::res {

inline constexpr PluginDescription kSarnwick = {
    .folder = "sarnwick",
    .table = &qf::kEdgeTable,
    .filterCases = {kStraightData, kStraightData, kStraightData, kStraightData, kStraightData, kStraightData,
                    kStraightData},
};
static_assert(IsValid(kSarnwick));

}  // namespace qf::res
