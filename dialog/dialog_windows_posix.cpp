#include "dialog/dialog_windows.h"

namespace qf {

// The native build has no window system; alerts and the about box are reported to nobody.
int RunModalTemplate(const char* templateName, void* owner) {
    (void)templateName, (void)owner;
    return 0;
}

}  // namespace qf
