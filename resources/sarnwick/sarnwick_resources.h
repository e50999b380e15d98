// Sarnwick's PiPL, aete and dialog template: its filter cases, the edge filter's parameter table, from which the
// terminology comes, and its dialog rows.
#pragma once

#include "filters/edge/edge_dialog_rows.h"
#include "filters/edge/edge_parameters.h"
#include "resources/common/resource_description.h"

namespace qf::res {

inline constexpr PluginDescription kSarnwick = {
    .folder = "sarnwick",
    .table = &qf::kEdgeTable,
    .filterCases = {kStraightData, kStraightData, kStraightData, kStraightData, kStraightData, kStraightData,
                    kStraightData},
    .dialog = &qf::kEdgeDialog,
};
static_assert(IsValid(kSarnwick));

}  // namespace qf::res
