// Lussomer's PiPL and scripting terminology. The parameter rows are in the order of the key list the
// plug-in hands to the host; unlike the other plug-ins, its parameters carry descriptions of their own.
#pragma once

#include "resources/common/glue_terms.h"
#include "tools/resource_description.h"

namespace qf::res {

inline constexpr TermEnumeration kLussomerEnumerations[] = {
    kGlueEnumeration,
};

inline constexpr TermParameter kLussomerParameters[] = {
    {"red cycles", FourCC("0000"), kTypeLong, "density for red"},
    {"red phase", FourCC("0001"), kTypeLong, "hue for red"},
    {"red shift", FourCC("0002"), kTypeLong, "colors parameter for red"},
    {"red amplitude", FourCC("0003"), kTypeLong, "colors parameter for red"},
    {"green cycles", FourCC("0004"), kTypeLong, "density for green"},
    {"green phase", FourCC("0005"), kTypeLong, "hue for green"},
    {"green shift", FourCC("0006"), kTypeLong, "colors parameter for green"},
    {"green amplitude", FourCC("0007"), kTypeLong, "colors parameter for green"},
    {"blue cycles", FourCC("0008"), kTypeLong, "density for blue"},
    {"blue phase", FourCC("0009"), kTypeLong, "hue for blue"},
    {"blue shift", FourCC("0010"), kTypeLong, "colors parameter for blue"},
    {"blue amplitude", FourCC("0011"), kTypeLong, "colors parameter for blue"},
    {"density", FourCC("0012"), kTypeLong, "density"},
    {kGlueName, kGlueKey, kGlueType, "glue"},
};

inline constexpr PluginDescription kLussomer = {
    .folder = "lussomer",
    .productName = "Lussomer",
    .eventCode = FourCC("ZKMD"),
    .suiteDescription = "Lussomers of image",
    .eventDescription = "A filter which modifies the image colors",
    .filterCases = {kStraightData, kStraightData, kStraightData, kStraightData, kStraightData,
                    kStraightData, kStraightData},
    .parameters = kLussomerParameters,
    .enumerations = kLussomerEnumerations,
};
static_assert(IsValid(kLussomer));

}  // namespace qf::res
