#include "dialog/parameter_controls.h"

#include "blend/glue.h"
#include "blend/glue_modes.h"
#include "dialog/controls.h"

namespace qf {

bool ControlEntryFromRows(std::span<const ParameterRow> rows, int32_t id, int32_t sliderTrackBitmap,
                          ControlTableEntry* out) {
    if (id < 0 || id == kNoControl) return false;
    for (const ParameterRow& row : rows) {
        if (row.labelControl == id) {
            *out = DefaultControlEntry();
            out->kind = kKindLabel;
            out->label = row.labelString;
            return true;
        }
        if (row.editPartner != kNoControl && (row.control == id || row.editPartner == id)) {
            *out = DefaultControlEntry();
            out->kind = kKindSlider;
            out->mainId = row.control;
            out->editId = row.editPartner;
            out->bitmaps[0] = sliderTrackBitmap;
            out->label = -1;
            out->minimum = row.minimum;
            out->maximum = row.maximum;
            return true;
        }
    }
    return false;
}

bool ControlEntryFromFilterRows(std::span<const FilterControlRow> rows, int32_t id, ControlTableEntry* out) {
    for (const FilterControlRow& row : rows) {
        if (row.id != id) continue;
        *out = DefaultControlEntry();
        out->kind = row.kind;
        if (row.kind != kKindLabel) out->mainId = uint16_t(id);
        for (int32_t i = 0; i < 4; ++i) out->bitmaps[i] = row.bitmaps[size_t(i)];
        out->label = row.label;
        return true;
    }
    if (id < kFirstMemoryDotControl || id >= kFirstMemoryDotControl + kMemoryDotCount) return false;
    *out = DefaultControlEntry();
    out->kind = kKindMemoryDot;
    out->mainId = uint16_t(id);
    return true;
}

void SyncRowsAndControls(WindowRef dialog, FilterGlobals* g, std::span<const ParameterRow> rows, int32_t direction) {
    int32_t* w = Parameters(g)->words;
    for (const ParameterRow& row : rows) {
        if (row.control == kNoControl) continue;
        if (direction == 1) w[row.word] = GetControlInteger(dialog, row.control);
        else SetControlValue(dialog, row.control, double(w[row.word]));
    }
}

void FillRowList(WindowRef dialog, const ParameterRow& row, std::span<const EnumerationList> lists) {
    for (int32_t n = row.minimum; n <= row.maximum; ++n) {
        // The glue list shows every mode's own name; the terminology names two of them otherwise.
        const char* name = row.termType == kGlueEnumeration.type ? GlueModeName(n)
                                                                 : EnumerationItemName(lists, row.termType, n);
        AddListItem(dialog, row.control, n, name);
    }
}

}  // namespace qf
