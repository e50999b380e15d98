// Sarnwick's PiPL and scripting terminology. The parameters, their enumerations and the event's words
// come from the edge filter's parameter table, so the dictionary follows the descriptor reader and
// writer.
#pragma once

#include "filters/edge/edge_parameters.h"
#include "resources/common/glue_terms.h"
#include "tools/resource_description.h"

namespace qf::res {

inline constexpr auto kSarnwickParameters = TermParametersFromRows<qf::kEdgeParameters>();
inline constexpr auto kSarnwickEnumerations = TermEnumerationsFromLists<qf::kEdgeEnumerations, kGlueEnumeration>();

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
