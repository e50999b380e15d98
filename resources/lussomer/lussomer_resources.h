// Lussomer's PiPL, aete and dialog template: its filter cases, the colour-wave filter's parameter table, from
// which the terminology comes, and its dialog rows.
#pragma once

#include "filters/colorwave/colorwave_dialog_rows.h"
#include "filters/colorwave/colorwave_parameters.h"
#include "resources/common/resource_description.h"

namespace qf::res {

inline constexpr PluginDescription kLussomer = {
    .folder = "lussomer",
    .table = &qf::kColorWaveTable,
    .filterCases = {kStraightData, kStraightData, kStraightData, kStraightData, kStraightData, kStraightData,
                    kStraightData},
    .dialog = &qf::kColorWaveDialog,
};
static_assert(IsValid(kLussomer));

}  // namespace qf::res
