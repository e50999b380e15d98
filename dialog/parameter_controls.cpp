#include "dialog/parameter_controls.h"

#include "blend/glue.h"
#include "blend/glue_modes.h"
#include "dialog/controls.h"
#include "ground/rects.h"

namespace qf {

namespace {

// The controls every filter's dialog has, answered after the filter's own rows.
constexpr ControlRow kDialogControlRows[] = {
    {kCancelControl, kKindPushButton, kNoControlArt, 0},
    {kOkControl, kKindPushButton, kNoControlArt, 0},
    {kResetControl, kKindIconButton, IconArt(225), 0},
    {kPsdExportControl, kKindIconButton, IconArt(232), 0},
    {kBigDotControl, kKindBigDot, kNoControlArt, 0},        // the memory-dot thumbnail
    {kPresetPageControl, kKindIconButton, IconArt(236), 0}, // the HTML page of a preset folder
};

bool ControlEntryFromControlRows(std::span<const ControlRow> controls, int16_t id, ControlTableEntry* out) {
    for (const ControlRow& row : controls) {
        if (row.id != id) continue;
        out->kind = row.kind;
        if (row.kind != kKindLabel) out->mainId = uint16_t(id);
        for (int32_t i = 0; i < 4; ++i) out->bitmaps[i] = row.bitmaps[size_t(i)];
        out->label = row.label;
        if (row.kind == kKindLabel) out->minimum = row.alignment;
        return true;
    }
    return false;
}

}  // namespace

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

void ControlEntryFromTables(std::span<const ParameterRow> rows, std::span<const ControlRow> controls,
                            int32_t sliderTrackBitmap, int16_t id, ControlTableEntry* out) {
    *out = DefaultControlEntry();
    if (id < 0) return;
    if (ControlEntryFromRows(rows, id, sliderTrackBitmap, out)) return;
    if (ControlEntryFromControlRows(controls, id, out)) return;
    if (ControlEntryFromControlRows(kDialogControlRows, id, out)) return;
    if (id >= kFirstMemoryDotControl && id < kFirstMemoryDotControl + kMemoryDotCount) {
        out->kind = kKindMemoryDot;
        out->mainId = uint16_t(id);
    }
}

bool PlaceFromRows(std::span<const LayoutRow> rows, const LayoutRow& client, int32_t id, ClientRect* out) {
    *out = ClientRect{0, 0, 0, 0};
    if (id < 0 || id > 150) return false;
    const LayoutRow* row = id == 0 ? &client : FindLayoutRow(rows, id);
    if (row == nullptr) return false;
    *out = ClientRect{row->left, row->top, row->right, row->bottom};
    return true;
}

void LayoutFromRows(std::span<const LayoutRow> rows, const LayoutRow& client, int32_t id, ClientRect* out) {
    if (!PlaceFromRows(rows, client, id, out)) return;
    // Buttons grow by two pixels to the left and upward; the zoom caption only upward.
    const int32_t kind = id == 0 ? kKindNone : GetControlKind(id);
    if (kind == kKindPushButton || kind == kKindIconButton) {
        out->left -= 2;
        out->top -= 2;
    }
    if (id == ThisPlugin().dialogIds.zoomToFull) out->top -= 2;
}

void SyncRowsAndControls(WindowRef dialog, FilterGlobals* g, std::span<const ParameterRow> rows, int32_t direction) {
    int32_t* w = Parameters(g)->words;
    for (const ParameterRow& row : rows) {
        if (row.control == kNoControl) continue;
        if (direction == 1) w[row.word] = GetControlInteger(dialog, row.control);
        else SetControlValue(dialog, row.control, double(w[row.word]));
    }
}

void DisableGlueControlsOnFloat(WindowRef dialog, FilterGlobals* g, std::span<const ParameterRow> rows) {
    const ParameterRow* glue = FindRow(rows, kWordGlueMode);
    const int32_t ids[3] = {glue ? glue->control : kNoControl, glue ? glue->labelControl : kNoControl,
                            ThisPlugin().dialogIds.nextGlue};
    DisableControlsOnFloat(dialog, g, ids);
}

void DisableControlsOnFloat(WindowRef dialog, FilterGlobals* g, std::span<const int32_t> ids) {
    if (HostSampleBits(g->host) != 32) return;
    for (int32_t id : ids) {
        if (id == kNoControl) continue;
        SetControlEnabled(g, id, false);
        EnableControlByKind(id, dialog, g);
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
