// The edge filter's dialog layout hook.
#include "dialog/parameter_controls.h"
#include "filters/edge/edge_dialog.h"
#include "filters/edge/edge_layout.h"

namespace qf {

void LayoutEdgeDialogControls(int32_t id, ClientRect* out) { LayoutFromRows(kEdgeLayout, kEdgeDialogClient, id, out); }

}  // namespace qf
