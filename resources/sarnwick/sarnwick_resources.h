// Sarnwick's PiPL and scripting terminology. The parameter rows are in the order of the key list the
// plug-in hands to the host.
#pragma once

#include "resources/common/glue_terms.h"
#include "tools/resource_description.h"

namespace qf::res {

inline constexpr TermEnumerator kSarnwickEdgeStyles[] = {
    {FourCC("ED01"), "blurry"},    {FourCC("ED02"), "thin/hard"},   {FourCC("ED03"), "thin/soft"},
    {FourCC("ED04"), "chrome"},    {FourCC("ED05"), "scribble"},    {FourCC("ED06"), "halo"},
    {FourCC("ED07"), "tangled"},   {FourCC("ED08"), "splotchy"},    {FourCC("ED09"), "racetrack"},
    {FourCC("ED10"), "zero"},      {FourCC("ED11"), "antitangled"}, {FourCC("ED12"), "checker"},
    {FourCC("ED13"), "thorny"},
};
inline constexpr TermEnumerator kSarnwickEdgeExtents[] = {
    {FourCC("EE01"), "top to bottom"}, {FourCC("EE02"), "left to right"}, {FourCC("EE03"), "both"},
};
inline constexpr TermEnumerator kSarnwickSources[] = {
    {FourCC("Es01"), "greyscale"}, {FourCC("Es02"), "red"}, {FourCC("Es03"), "green"},
    {FourCC("Es04"), "blue"},
};
inline constexpr TermEnumerator kSarnwickChromeStyles[] = {
    {FourCC("EC01"), "Phong"}, {FourCC("EC02"), "sine"},  {FourCC("EC03"), "puddles"},
    {FourCC("EC04"), "bumps"}, {FourCC("EC05"), "spike"}, {FourCC("EC06"), "raw"},
};

inline constexpr TermEnumeration kSarnwickEnumerations[] = {
    {FourCC("EDty"), kSarnwickEdgeStyles},
    {FourCC("EEty"), kSarnwickEdgeExtents},
    {FourCC("Esty"), kSarnwickSources},
    {FourCC("ECty"), kSarnwickChromeStyles},
    kGlueEnumeration,
};

// The booleans travel as booleans in descriptors but are declared "long" here.
inline constexpr TermParameter kSarnwickParameters[] = {
    {"edge style", FourCC("EDky"), FourCC("EDty")},
    {"smoothing", FourCC("0002"), kTypeLong},
    {"tweaker", FourCC("0003"), kTypeLong},
    {"edge extent", FourCC("EEky"), FourCC("EEty")},
    {"source", FourCC("Esky"), FourCC("Esty")},
    {"colorize", FourCC("0006"), kTypeLong},
    {"chrome style", FourCC("ECky"), FourCC("ECty")},
    {"angle", FourCC("0008"), kTypeLong},
    {"remove noise", FourCC("0009"), kTypeLong},
    {"glue", kGlueKey, kGlueType},
    {"flip", FourCC("0011"), kTypeLong},
};

inline constexpr PluginDescription kSarnwick = {
    .folder = "sarnwick",
    .productName = "Sarnwick",
    .eventCode = FourCC("ZKMA"),
    .suiteDescription = "Sarnwick",
    .eventDescription = "Enhances edges",
    .filterCases = {kStraightData, kStraightData, kStraightData, kStraightData, kStraightData,
                    kStraightData, kStraightData},
    .parameters = kSarnwickParameters,
    .enumerations = kSarnwickEnumerations,
};
static_assert(IsValid(kSarnwick));

}  // namespace qf::res
