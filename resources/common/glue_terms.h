// The glue enumeration "GLty" as every plug-in's scripting dictionary lists it: one entry per glue
// mode, in value order, taken from the glue modes' own list (code and dictionary name), so the
// dictionary cannot drift from the modes the descriptor maps read and write.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "blend/glue_modes.h"
#include "tools/resource_description.h"

namespace qf::res {

constexpr std::array<TermEnumerator, qf::kGlueModeCount> GlueTermsFromModes() {
    std::array<TermEnumerator, qf::kGlueModeCount> terms{};
    for (std::size_t i = 0; i < terms.size(); ++i)
        terms[i] = {FourCC(qf::kGlueModes[i].code), std::string_view(qf::kGlueModes[i].termName)};
    return terms;
}

inline constexpr std::array<TermEnumerator, qf::kGlueModeCount> kGlueTerms = GlueTermsFromModes();

inline constexpr uint32_t kGlueKey = FourCC(qf::kGlueParameterKey);
inline constexpr uint32_t kGlueType = FourCC(qf::kGlueEnumerationType);
inline constexpr std::string_view kGlueName = qf::kGlueParameterName;
inline constexpr TermEnumeration kGlueEnumeration = {kGlueType, kGlueTerms};

}  // namespace qf::res
