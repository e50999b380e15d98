// Sarnwick's PiPL and scripting terminology. The parameters, their enumerations and the event's words
// come from the edge filter's parameter table and the glue list from the glue modes, so the dictionary
// follows the descriptor reader and writer.
#pragma once

#include "filters/edge/edge_parameters.h"
#include "resources/common/glue_terms.h"
#include "tools/resource_description.h"

namespace qf::res {

inline constexpr auto kSarnwickParameters = TermParametersFromRows<qf::kEdgeParameters>();
inline constexpr auto kSarnwickEnumerations = TermEnumerationsFromLists<qf::kEdgeEnumerations, kGlueEnumeration>();

// The edge table's glue row names the shared glue list, which the terminology takes from the glue modes.
constexpr bool EdgeGlueRowMatchesGlueModes() {
    for (const qf::ParameterRow& row : qf::kEdgeParameters)
        if (row.word == qf::kWordEdgeGlue)
            return row.key == kGlueKey && row.termType == kGlueType && std::string_view(row.termName) == kGlueName;
    return false;
}
static_assert(EdgeGlueRowMatchesGlueModes());

// The generator writes one code as suite id, event class and event id, and the maker as suite name.
static_assert(qf::kEdgeTerminology.suiteId == qf::kEdgeTerminology.eventClass &&
              qf::kEdgeTerminology.eventClass == qf::kEdgeTerminology.eventId);
static_assert(std::string_view(qf::kEdgeTerminology.suiteName) == kMakerName);

inline constexpr PluginDescription kSarnwick = {
    .folder = "sarnwick",
    .productName = qf::kEdgeTerminology.eventName,
    .eventCode = qf::kEdgeTerminology.eventClass,
    .suiteDescription = qf::kEdgeTerminology.suiteDescription,
    .eventDescription = qf::kEdgeTerminology.eventDescription,
    .filterCases = {kStraightData, kStraightData, kStraightData, kStraightData, kStraightData,
                    kStraightData, kStraightData},
    .parameters = kSarnwickParameters,
    .enumerations = kSarnwickEnumerations,
};
static_assert(IsValid(kSarnwick));

}  // namespace qf::res
