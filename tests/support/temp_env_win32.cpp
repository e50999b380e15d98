// On Windows the temporary folder is TMP (then TEMP); the runtime's setter also changes the process
// environment the system reads.
#include <cstdlib>

#include "temp_env.h"

namespace qf::test {

TemporaryFolderSetting PointTemporaryFolderAt(const char* folder) {
    TemporaryFolderSetting previous;
    if (const char* v = std::getenv("TMP")) previous = {true, v};
    _putenv_s("TMP", folder);
    return previous;
}

void RestoreTemporaryFolder(const TemporaryFolderSetting& previous) {
    _putenv_s("TMP", previous.had ? previous.value.c_str() : "");
}

bool LimitFileSize(int64_t) { return false; }

void LiftFileSizeLimit() {}

void SetProcessVariable(const char* name, const char* value) { _putenv_s(name, value ? value : ""); }

}  // namespace qf::test
