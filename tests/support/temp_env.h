// Points the process's temporary folder (the one the plug-ins keep their run files in) at a folder of the
// test's own, and back.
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

}  // namespace qf::test
