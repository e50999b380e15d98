# The plug-ins of plugins.txt. QF_PLUGINS holds NAME:FILTER for each and QF_PLUGIN_NAMES their names; three
# headers in QF_GENERATED_DIR, the build tree's generated/ folder, give the list to the tools, the tests and the
# benchmarks, which put that folder on their own include path (no floor reads it): plugin_list.h (each
# plug-in's name, resource folder, filter folder and main-job runs), plugin_resources.h (its resource
# description, resources/<folder>/<folder>_resources.h, qf::res::k<Name>) and plugin_art_list.h (its pictures,
# resources/<folder>/<folder>_art.h, qf::art::k<Name>Art).
set(QF_PLUGIN_LIST_FILE ${CMAKE_SOURCE_DIR}/plugins.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QF_PLUGIN_LIST_FILE})
file(STRINGS ${QF_PLUGIN_LIST_FILE} lines REGEX "^[^#]")

set(QF_PLUGINS)
set(QF_PLUGIN_NAMES)
set(listing "")
set(description_includes "")
set(descriptions)
set(art_includes "")
set(arts)
foreach(line IN LISTS lines)
  string(REGEX MATCHALL "[^ \t]+" fields "${line}")
  list(LENGTH fields count)
  if(count LESS 2)
    message(FATAL_ERROR "plugins.txt: '${line}' names no filter")
  endif()
  list(GET fields 0 name)
  list(GET fields 1 filter)
  list(SUBLIST fields 2 -1 runs)
  string(JOIN " " runs ${runs})
  string(TOLOWER ${name} folder)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/filters/${filter} OR NOT EXISTS ${CMAKE_SOURCE_DIR}/resources/${folder})
    message(FATAL_ERROR "plugins.txt: ${name} needs filters/${filter}/ and resources/${folder}/")
  endif()
  list(APPEND QF_PLUGINS ${name}:${filter})
  list(APPEND QF_PLUGIN_NAMES ${name})
  string(APPEND listing "    {\"${name}\", \"${folder}\", \"${filter}\", \"${runs}\"},\n")
  string(APPEND description_includes "#include \"resources/${folder}/${folder}_resources.h\"\n")
  list(APPEND descriptions "&k${name}")
  string(APPEND art_includes "#include \"resources/${folder}/${folder}_art.h\"\n")
  list(APPEND arts "&k${name}Art")
endforeach()
list(LENGTH QF_PLUGINS QF_PLUGIN_COUNT)
string(JOIN ", " descriptions ${descriptions})
string(JOIN ", " arts ${arts})

set(QF_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(CONFIGURE OUTPUT ${QF_GENERATED_DIR}/plugin_list.h @ONLY CONTENT [[
// The plug-ins of plugins.txt, written when the build is configured.
#pragma once

#include <array>
#include <string_view>

namespace qf {

struct PluginListing {
    std::string_view name;         // "Sarnwick": the module and the product
    std::string_view folder;       // "sarnwick": resources/<folder>/, build/resources/<folder>/
    std::string_view filter;       // "edge": filters/<filter>/
    std::string_view mainJobRuns;  // beside the defaults: "KEY CODE...", "settings" or nothing
};

inline constexpr std::array<PluginListing, @QF_PLUGIN_COUNT@> kPluginList = {{
@listing@}};

}  // namespace qf
]])
file(CONFIGURE OUTPUT ${QF_GENERATED_DIR}/plugin_resources.h @ONLY CONTENT [[
// The resource descriptions of the plug-ins of plugins.txt, in its order; written when the build is configured.
#pragma once

#include <array>

@description_includes@
namespace qf::res {

inline constexpr std::array<const PluginDescription*, @QF_PLUGIN_COUNT@> kPluginDescriptions = {@descriptions@};

}  // namespace qf::res
]])
file(CONFIGURE OUTPUT ${QF_GENERATED_DIR}/plugin_art_list.h @ONLY CONTENT [[
// The pictures of the plug-ins of plugins.txt, in its order; written when the build is configured.
#pragma once

#include <array>

@art_includes@
namespace qf::art {

inline constexpr std::array<const PluginArt*, @QF_PLUGIN_COUNT@> kPluginArts = {@arts@};

}  // namespace qf::art
]])
