// The edge filter's code maps and names: its table's lists through the framework's maps.
#include "filters/edge/edge_parameters.h"

namespace qf {

uint8_t EnumCodeToValue(uint32_t type, uint32_t code, int32_t* value) {
    return EnumCodeToValue(kEdgeTable.enumerations, type, code, value) ? 1 : 0;
}

void ValueToEnumCode(int32_t value, uint32_t type, uint32_t* code) {
    ValueToEnumCode(kEdgeTable.enumerations, value, type, code);
}

const char* EdgeStyleName(int32_t style) { return EnumerationItemName(kEdgeTable.enumerations, kEdgeStyleType, style); }

}  // namespace qf
