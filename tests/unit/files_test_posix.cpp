// Natively the temporary folder comes from TMPDIR and the desktop from HOME, so missing ones can be staged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "util/files.h"

namespace qf {
namespace {

TEST(FileSpecs, MissingTemporaryFolderIsAnErrorNotAFallBack) {
    const char* saved = std::getenv("TMPDIR");
    std::string keep = saved ? saved : "";
    setenv("TMPDIR", "/nonexistent/qf-temp", 1);
    FileSpec spec{};
    std::strcpy(spec.path, "stale");
    EXPECT_EQ(TempFileSpec(&spec, "Testplug cached settings C"), kResultFileNotOpened);
    EXPECT_STREQ(spec.path, "");
    EXPECT_EQ(TempSubfolderSpec(&spec, "dir"), kResultFileNotOpened);
    EXPECT_STREQ(spec.path, "");
    FileHandle f = 99;
    EXPECT_EQ(OpenFileSpec(&spec, &f, 1), kResultFileNotOpened);  // and nothing gets written anywhere
    if (saved) {
        setenv("TMPDIR", keep.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

TEST(FileSpecs, MissingDesktopFallsBackOnDriveC) {
    const char* saved = std::getenv("HOME");
    std::string keep = saved ? saved : "";
    unsetenv("HOME");
    FileSpec spec{};
    EXPECT_EQ(DesktopFileSpec(&spec, "page.html"), kResultOk);
    EXPECT_STREQ(spec.path, "C:/page.html");
    EXPECT_EQ(DesktopFileSpec(&spec, nullptr), kResultOk);
    EXPECT_STREQ(spec.path, "C:/");
    if (saved) setenv("HOME", keep.c_str(), 1);
}

}  // namespace
}  // namespace qf
