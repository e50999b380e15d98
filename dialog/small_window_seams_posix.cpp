#include "dialog/dialog_services.h"

namespace qf {

void CenterWindow(WindowRef) {}

}  // namespace qf
