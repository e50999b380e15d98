// The emboss filter's lists and the synchronisation of its controls.
#include "dialog/controls.h"
#include "dialog/parameter_controls.h"
#include "filters/emboss/emboss_dialog.h"
#include "filters/emboss/emboss_dialog_rows.h"
#include "filters/emboss/emboss_parameters.h"

namespace qf {

namespace {

// The lists in the order they are filled, each by the word its list shows.
constexpr int16_t kListFillOrder[] = {kWordGlueMode, kWordEmbossSource};

}  // namespace

void FillEmbossParameterLists(WindowRef dialog, FilterGlobals*) {
    RestartPopupItems();
    for (int16_t word : kListFillOrder) FillRowList(dialog, kEmbossDialog, word, kEmbossEnumerations);
}

void SyncEmbossControlsAndParameters(WindowRef dialog, FilterGlobals* g, int32_t, int32_t direction) {
    SyncRowsAndControls(dialog, g, kEmbossDialog, direction);
}

void UpdateEmbossLinkedControls(WindowRef dialog, FilterGlobals* g, uint16_t) { ControlsToParameters(dialog, g); }

void DisableEmbossDeepImageControls(WindowRef dialog, FilterGlobals* g) {
    DisableGlueControlsOnFloat(dialog, g, kEmbossDialog);
}

}  // namespace qf
