/*
 * Moves parameter words between Parameters(g)->words and the dialog's controls by way of the
 * design's row table. It also disables controls when the host's samples are 32 bits wide, and
 * fills the lists of enumerated words. Rows whose word has no control are skipped.
 */
#include "dialog/parameter_controls.h"

#include "blend/glue.h"
#include "blend/glue_modes.h"
#include "dialog/controls.h"
#include "dialog/filter_dialog.h"
#include "ground/rects.h"

namespace qf {

void SyncRowsAndControls(WindowRef dialog, FilterGlobals* g, const DialogDesign& design, int32_t direction) {
    int32_t* w = Parameters(g)->words;
    for (const ParameterRow& row : design.parameters) {
        const uint16_t control = ControlOfWord(design, row.word);
        if (control == kNoControl) continue;
        // Only 1 reads the controls; any other direction, not just 0, writes the words into them.
        if (direction == 1) w[row.word] = GetControlInteger(dialog, control);
        else SetControlValue(dialog, control, double(w[row.word]));
    }
}

void DisableGlueControlsOnFloat(WindowRef dialog, FilterGlobals* g, const DialogDesign& design) {
    const int32_t ids[3] = {ControlOfWord(design, kGlueWord), LabelOfWord(design, kGlueWord),
                            FilterDialog().ids.nextGlue};
    DisableControlsOnFloat(dialog, g, ids);
}

void DisableControlsOnFloat(WindowRef dialog, FilterGlobals* g, std::span<const int32_t> ids) {
    // Only 32-bit samples disable anything; every other depth leaves the controls as they are.
    if (HostSampleBits(g->host) != 32) return;
    for (int32_t id : ids) {
        if (id == kNoControl) continue;
        SetControlEnabled(g, id, false);
        EnableControlByKind(id, dialog, g);
    }
}

void FillRowList(WindowRef dialog, const DialogDesign& design, int16_t word, std::span<const EnumerationList> lists) {
    // The word must have a row in design.parameters, since FindRow's answer is dereferenced
    // unchecked.
    const ParameterRow& row = *FindRow(design.parameters, word);
    // The range is inclusive: minimum 1 and maximum 3 add items 1, 2 and 3, in that order.
    for (int32_t n = row.minimum; n <= row.maximum; ++n) {
        // The glue list shows every mode's own name; the terminology names two of them otherwise.
        const char* name = row.termType == kGlueEnumeration.type ? GlueModeName(n)
                                                                 : EnumerationItemName(lists, row.termType, n);
        AddListItem(dialog, ControlOfWord(design, word), n, name);
    }
}

}  // namespace qf
