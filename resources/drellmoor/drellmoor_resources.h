// Drellmoor's PiPL: its filter cases, and the emboss filter's parameter table, from which the terminology comes.
#pragma once

#include "filters/emboss/emboss_parameters.h"
#include "tools/resource_description.h"

namespace qf::res {

// The filter writes every output pixel itself, so the host need not copy the source first.
inline constexpr FilterCaseInfo kStraightDataNoCopy = {1, 1, 0x01, 0};

inline constexpr PluginDescription kDrellmoor = {
    .folder = "drellmoor",
    .table = &qf::kEmbossTable,
    .filterCases = {kStraightDataNoCopy, kStraightDataNoCopy, kStraightDataNoCopy, kStraightDataNoCopy,
                    kStraightDataNoCopy, kStraightDataNoCopy, kStraightDataNoCopy},
};
static_assert(IsValid(kDrellmoor));

}  // namespace qf::res
