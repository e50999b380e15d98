// Quentrel's PiPL: its filter cases, and the pattern filter's parameter table, from which the terminology comes.
#pragma once

#include "filters/pattern/pattern_parameters.h"
#include "tools/resource_description.h"

namespace qf::res {

// Cases 4 to 7 (editable and protected transparency) may hand over a completely blank layer; the
// pattern needs no input pixels, so it runs on one.
inline constexpr FilterCaseInfo kStraightDataBlankOk = {1, 1, 0x02, 0};

inline constexpr PluginDescription kQuentrel = {
    .folder = "quentrel",
    .table = &qf::kPatternTable,
    .filterCases = {kStraightData, kStraightData, kStraightData, kStraightDataBlankOk, kStraightDataBlankOk,
                    kStraightDataBlankOk, kStraightDataBlankOk},
};
static_assert(IsValid(kQuentrel));

}  // namespace qf::res
