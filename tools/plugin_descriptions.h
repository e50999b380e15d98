// The four plug-ins' resource descriptions, for the generator and the tests that read its output.
#pragma once

#include <array>
#include <string_view>

#include "resources/drellmoor/drellmoor_resources.h"
#include "resources/lussomer/lussomer_resources.h"
#include "resources/quentrel/quentrel_resources.h"
#include "resources/sarnwick/sarnwick_resources.h"
#include "tools/resource_description.h"

namespace qf::res {

inline constexpr std::array<const PluginDescription*, 4> kPluginDescriptions = {
    &kSarnwick, &kDrellmoor, &kQuentrel, &kLussomer};

// Null when no plug-in has that folder name.
constexpr const PluginDescription* FindPluginDescription(std::string_view folder) {
    for (const PluginDescription* d : kPluginDescriptions)
        if (d->folder == folder) return d;
    return nullptr;
}

}  // namespace qf::res
