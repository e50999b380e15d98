// The edge filter's dialog layout hook.
#include "dialog/controls.h"
#include "filters/edge/edge_dialog.h"
#include "filters/edge/edge_layout.h"

namespace qf {

void LayoutEdgeDialogControls(int32_t id, ClientRect* out) {
    *out = ClientRect{0, 0, 0, 0};
    if (id < 0 || id > 150) return;
    const LayoutRow* row = id == 0 ? &kEdgeDialogClient : EdgeLayoutRow(id);
    if (row == nullptr) return;
    *out = ClientRect{row->left, row->top, row->right, row->bottom};
    // Buttons grow by two pixels to the left and upward; the zoom caption only upward.
    const int32_t kind = id == 0 ? kKindNone : GetControlKind(id);
    if (kind == kKindPushButton || kind == kKindIconButton) {
        out->left -= 2;
        out->top -= 2;
    }
    if (id == ThisPlugin().dialogIds.zoomToFull) out->top -= 2;
}

}  // namespace qf
