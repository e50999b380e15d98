// Enumeration code maps and names of the edge filter's parameters.
#include "filters/edge/edge_parameters.h"

namespace qf {

namespace {

// The legacy "IQty" list is known to the maps but has no terminology entry.
constexpr EnumerationList kLegacyIqList = {kLegacyIqType, kLegacyIqItems, 3, false};

const EnumerationList* FindList(uint32_t type) {
    for (const EnumerationList& list : kEdgeEnumerations)
        if (list.type == type) return &list;
    if (type == kLegacyIqType) return &kLegacyIqList;
    return nullptr;
}

// The code at place n of a list; the glue list is the value in two digits after "GL".
uint32_t CodeAt(const EnumerationList& list, int32_t n) {
    if (!list.shared) return list.items[n - 1].code;
    return (uint32_t('G') << 24) | (uint32_t('L') << 16) | (uint32_t('0' + n / 10) << 8) | uint32_t('0' + n % 10);
}

}  // namespace

uint8_t EnumCodeToValue(uint32_t type, uint32_t code, int32_t* value) {
    *value = 0;
    const EnumerationList* list = FindList(type);
    if (list == nullptr) return 0;
    for (int32_t n = 1; n <= list->count; ++n) {
        if (CodeAt(*list, n) == code) {
            *value = n;
            return 1;
        }
    }
    return 0;
}

void ValueToEnumCode(int32_t value, uint32_t type, uint32_t* code) {
    *code = kNoEnumCode;
    const EnumerationList* list = FindList(type);
    if (list == nullptr || value < 1 || value > list->count) return;
    *code = CodeAt(*list, value);
}

const char* EnumerationItemName(uint32_t type, int32_t n) {
    const EnumerationList* list = FindList(type);
    if (list == nullptr || list->shared || n < 1 || n > list->count) return "";
    return list->items[n - 1].name;
}

const char* EdgeStyleName(int32_t style) { return EnumerationItemName(kEdgeStyleType, style); }

}  // namespace qf
