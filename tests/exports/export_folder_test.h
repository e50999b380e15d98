// A test whose runs export into a folder of its own, named by the test and the process so that test programs
// running side by side never share one; the runs' memory-dot and cached-settings files stay in it too (the
// temporary folder points into it while the test runs). Native build.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialog/native_stand_ins.h"

namespace qf::test {

class ExportFolderTest : public ::testing::Test {
protected:
    std::filesystem::path folder;

    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("qf export " + std::to_string(getpid()) + " " +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        ASSERT_TRUE(std::filesystem::create_directories(folder / "run files"));
        const char* kept = std::getenv("TMPDIR");
        keptTemp_ = kept ? kept : "";
        hadTemp_ = kept != nullptr;
        setenv("TMPDIR", (folder / "run files").c_str(), 1);
        ShellOpenedPaths().clear();
    }
    void TearDown() override {
        if (hadTemp_) setenv("TMPDIR", keptTemp_.c_str(), 1);
        else unsetenv("TMPDIR");
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string PathOf(const char* name) const { return (folder / name).string(); }

private:
    std::string keptTemp_;
    bool hadTemp_ = false;
};

}  // namespace qf::test
