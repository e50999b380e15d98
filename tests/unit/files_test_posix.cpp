// Natively the temporary folder comes from TMPDIR, so a missing one can be staged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/files.h"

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

}  // namespace
}  // namespace qf
