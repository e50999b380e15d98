// Drellmoor's PiPL, aete and dialog template: its filter cases, the emboss filter's parameter table, from which
// the terminology comes, and its dialog rows.
#pragma once

#include "filters/emboss/emboss_dialog_rows.h"
#include "filters/emboss/emboss_parameters.h"
#include "resources/common/resource_description.h"

namespace qf::res {

// The filter writes every output pixel itself, so the host need not copy the source first.
inline constexpr FilterCaseInfo kStraightDataNoCopy = {1, 1, 0x01, 0};

inline constexpr PluginDescription kDrellmoor = {
    .folder = "drellmoor",
    .table = &qf::kEmbossTable,
    .filterCases = {kStraightDataNoCopy, kStraightDataNoCopy, kStraightDataNoCopy, kStraightDataNoCopy,
                    kStraightDataNoCopy, kStraightDataNoCopy, kStraightDataNoCopy},
    .dialog = &qf::kEmbossDialog,
};
static_assert(IsValid(kDrellmoor));

}  // namespace qf::res
