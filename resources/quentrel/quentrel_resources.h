// Quentrel's PiPL and scripting terminology. The parameter rows are in the order of the key list the
// plug-in hands to the host; there is no "0032" or "0035": glue and symmetry take those places.
#pragma once

#include "resources/common/glue_terms.h"
#include "tools/resource_description.h"

namespace qf::res {

inline constexpr TermEnumerator kQuentrelSymmetries[] = {
    {FourCC("SY01"), "2-fold"}, {FourCC("SY02"), "3-fold"}, {FourCC("SY03"), "4-fold"},
    {FourCC("SY04"), "5-fold"},
};

inline constexpr TermEnumeration kQuentrelEnumerations[] = {
    {FourCC("SYty"), kQuentrelSymmetries},
    kGlueEnumeration,
};

// The invert, mirror, weave, aspect and smooth switches travel as booleans in descriptors but are
// declared "long" here.
inline constexpr TermParameter kQuentrelParameters[] = {
    {"mixer 1", FourCC("0001"), kTypeLong},
    {"mixer 2", FourCC("0002"), kTypeLong},
    {"mixer 3", FourCC("0003"), kTypeLong},
    {"sharpness 1", FourCC("0004"), kTypeLong},
    {"sharpness 2", FourCC("0005"), kTypeLong},
    {"sharpness 3", FourCC("0006"), kTypeLong},
    {"amount 11", FourCC("0007"), kTypeLong},
    {"amount 21", FourCC("0008"), kTypeLong},
    {"amount 31", FourCC("0009"), kTypeLong},
    {"amount 12", FourCC("0010"), kTypeLong},
    {"amount 22", FourCC("0011"), kTypeLong},
    {"amount 32", FourCC("0012"), kTypeLong},
    {"invert 1", FourCC("0013"), kTypeLong},
    {"invert 2", FourCC("0014"), kTypeLong},
    {"invert 3", FourCC("0015"), kTypeLong},
    {"mirror", FourCC("0016"), kTypeLong},
    {"sharpness", FourCC("0017"), kTypeLong},
    {"weave", FourCC("0018"), kTypeLong},
    {"red cycles", FourCC("0019"), kTypeLong},
    {"red phase", FourCC("0020"), kTypeLong},
    {"red shift", FourCC("0021"), kTypeLong},
    {"red amplitude", FourCC("0022"), kTypeLong},
    {"green cycles", FourCC("0023"), kTypeLong},
    {"green phase", FourCC("0024"), kTypeLong},
    {"green shift", FourCC("0025"), kTypeLong},
    {"green amplitude", FourCC("0026"), kTypeLong},
    {"blue cycles", FourCC("0027"), kTypeLong},
    {"blue phase", FourCC("0028"), kTypeLong},
    {"blue shift", FourCC("0029"), kTypeLong},
    {"blue amplitude", FourCC("0030"), kTypeLong},
    {"density", FourCC("0031"), kTypeLong},
    {kGlueName, kGlueKey, kGlueType},
    {"zoom", FourCC("0033"), kTypeLong},
    {"aspect", FourCC("0034"), kTypeLong},
    {"symmetry", FourCC("SYky"), FourCC("SYty")},
    {"smooth", FourCC("0036"), kTypeLong},
};

// Cases 4 to 7 (editable and protected transparency) may hand over a completely blank layer; the
// pattern needs no input pixels, so it runs on one.
inline constexpr FilterCaseInfo kStraightDataBlankOk = {1, 1, 0x02, 0};

inline constexpr PluginDescription kQuentrel = {
    .folder = "quentrel",
    .productName = "Quentrel",
    .eventCode = FourCC("ZKMC"),
    .suiteDescription = "Quentrel",
    .eventDescription = "Creates symmetrical patterns",
    .filterCases = {kStraightData, kStraightData, kStraightData, kStraightDataBlankOk,
                    kStraightDataBlankOk, kStraightDataBlankOk, kStraightDataBlankOk},
    .parameters = kQuentrelParameters,
    .enumerations = kQuentrelEnumerations,
};
static_assert(IsValid(kQuentrel));

}  // namespace qf::res
