// Quentrel's PiPL, aete and dialog template: its filter cases, the pattern filter's parameter table, from which
// the terminology comes, and its dialog rows.
#pragma once

#include "filters/pattern/pattern_dialog_rows.h"
#include "filters/pattern/pattern_parameters.h"
#include "resources/common/resource_description.h"

namespace qf::res {

// Cases 4 to 7 (editable and protected transparency) may hand over a completely blank layer; the
// pattern needs no input pixels, so it runs on one.
inline constexpr FilterCaseInfo kStraightDataBlankOk = {1, 1, 0x02, 0};

inline constexpr PluginDescription kQuentrel = {
    .folder = "quentrel",
    .table = &qf::kPatternTable,
    .filterCases = {kStraightData, kStraightData, kStraightData, kStraightDataBlankOk, kStraightDataBlankOk,
                    kStraightDataBlankOk, kStraightDataBlankOk},
    .dialog = &qf::kPatternDialog,
};
static_assert(IsValid(kQuentrel));

}  // namespace qf::res
