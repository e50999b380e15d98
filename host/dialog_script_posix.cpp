// Natively no dialog opens, so a script has nothing to drive.
#include "host/dialog_script.h"

namespace qf::host {

std::function<bool(void*, int32_t)> DialogScriptDriver(DialogScript, std::function<void(const std::string&)> report,
                                                       bool* failed) {
    return [report, failed](void*, int32_t) {
        if (failed) *failed = true;
        report("dialogs open only in the win64 build");
        return false;
    };
}

}  // namespace qf::host
