// Natively there is no window system: the file and colour dialogs cannot open.
#include "dialog/file_dialogs.h"

namespace qf {

namespace {
bool NoDialog(ResultCode* failure) {
    if (failure) *failure = kResultCannotRun;
    return false;
}
}  // namespace

bool AskSaveFileName(char*, char*, char*, int32_t, const char*, void*, ResultCode* failure) {
    if (FileDialogBusy()) return false;
    return NoDialog(failure);
}

bool AskOpenFileName(char* path, char*, char*, int32_t, const char*, FilterGlobals*, void*, ResultCode* failure) {
    if (path) path[0] = 0;
    if (FileDialogBusy()) return false;
    return NoDialog(failure);
}

bool AskColor(FilterGlobals* g, const char* title, const RGBColor16& colour, RGBColor16* out, void*) {
    return AskHostColor(g, title, colour, out) == HostColourAnswer::kChosen;
}

}  // namespace qf
