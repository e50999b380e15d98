// The plug-ins' resource descriptions, for the generator and the tests that read its output: one for each
// plug-in of plugins.txt.
#pragma once

#include <string_view>

#include "resources/common/resource_description.h"
// After the description's type: each plug-in's description and kPluginDescriptions.
#include "plugin_resources.h"

namespace qf::res {

// Null when no plug-in has that folder name.
constexpr const PluginDescription* FindPluginDescription(std::string_view folder) {
    for (const PluginDescription* d : kPluginDescriptions)
        if (d->folder == folder) return d;
    return nullptr;
}

}  // namespace qf::res
