// Points the process's temporary folder (the one the plug-ins keep their run files in) at a folder of the
// test's own, and back; sets other variables of the environment the system reads.
#pragma once

#include <string>

namespace qf::test {

// Answers the setting it replaced, for RestoreTemporaryFolder.
struct TemporaryFolderSetting {
    bool had = false;
    std::string value;
};
TemporaryFolderSetting PointTemporaryFolderAt(const char* folder);
void RestoreTemporaryFolder(const TemporaryFolderSetting& previous);

// Sets a variable, or with a null value removes it.
void SetProcessVariable(const char* name, const char* value);

}  // namespace qf::test
