// Drellmoor's PiPL and scripting terminology. The parameter rows are in the order of the key list the
// plug-in hands to the host.
#pragma once

#include "resources/common/glue_terms.h"
#include "tools/resource_description.h"

namespace qf::res {

inline constexpr TermEnumerator kDrellmoorSources[] = {
    {FourCC("BC01"), "grayscale"}, {FourCC("BC02"), "red"},   {FourCC("BC03"), "green"},
    {FourCC("BC04"), "blue"},      {FourCC("BC05"), "color"}, {FourCC("BC06"), "3-channel"},
};

inline constexpr TermEnumeration kDrellmoorEnumerations[] = {
    {FourCC("BCty"), kDrellmoorSources},
    kGlueEnumeration,
};

// "unsparkle" travels as a boolean in descriptors but is declared "long" here.
inline constexpr TermParameter kDrellmoorParameters[] = {
    {"height", FourCC("0000"), kTypeLong},
    {"relief", FourCC("0001"), kTypeLong},
    {"creasing", FourCC("0002"), kTypeLong},
    {"source", FourCC("BCky"), FourCC("BCty")},
    {"unsparkle", FourCC("0004"), kTypeLong},
    {"angle", FourCC("0005"), kTypeLong},
    {kGlueName, kGlueKey, kGlueType},
    {"melt", FourCC("0006"), kTypeLong},
};

// The filter writes every output pixel itself, so the host need not copy the source first.
inline constexpr FilterCaseInfo kStraightDataNoCopy = {1, 1, 0x01, 0};

inline constexpr PluginDescription kDrellmoor = {
    .folder = "drellmoor",
    .productName = "Drellmoor",
    .eventCode = FourCC("ZKMB"),
    .suiteDescription = "Drellmoor",
    .eventDescription = "Creates deep embossing",
    .filterCases = {kStraightDataNoCopy, kStraightDataNoCopy, kStraightDataNoCopy, kStraightDataNoCopy,
                    kStraightDataNoCopy, kStraightDataNoCopy, kStraightDataNoCopy},
    .parameters = kDrellmoorParameters,
    .enumerations = kDrellmoorEnumerations,
};
static_assert(IsValid(kDrellmoor));

}  // namespace qf::res
