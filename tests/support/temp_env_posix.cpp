// Natively the temporary folder is TMPDIR.
#include <cstdlib>

#include "temp_env.h"

namespace qf::test {

TemporaryFolderSetting PointTemporaryFolderAt(const char* folder) {
    TemporaryFolderSetting previous;
    if (const char* v = std::getenv("TMPDIR")) previous = {true, v};
    setenv("TMPDIR", folder, 1);
    return previous;
}

void RestoreTemporaryFolder(const TemporaryFolderSetting& previous) {
    if (previous.had) setenv("TMPDIR", previous.value.c_str(), 1);
    else unsetenv("TMPDIR");
}

void SetProcessVariable(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

}  // namespace qf::test
