// Natively there is no window system: no alert can be shown.
#include "dialog/alerts.h"

namespace qf {

int32_t RunAlert(const char* templateName, void* owner) {
    (void)templateName, (void)owner;
    return kAlertFailed;
}

}  // namespace qf
