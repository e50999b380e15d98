// A folder of an export test's own, named by the test and the process, so that test programs running side by
// side never share one; the memory-dot and cached-settings files of its runs stay in it (native build).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "dialog/native_stand_ins.h"
#include "util/files.h"
#include "util/strings.h"

namespace qf::test {

class ExportFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("qf export " + std::to_string(getpid()) + " " +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        ASSERT_TRUE(std::filesystem::create_directories(folder / "run files"));
        const char* kept = std::getenv("TMPDIR");
        keptTemp = kept ? kept : "";
        hadTemp = kept != nullptr;
        setenv("TMPDIR", (folder / "run files").c_str(), 1);
        ShellOpenedPaths().clear();
    }
    void TearDown() override {
        if (hadTemp) setenv("TMPDIR", keptTemp.c_str(), 1);
        else unsetenv("TMPDIR");
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string PathOf(const char* name) const { return (folder / name).string(); }
    FileSpec In(const char* name) const {
        FileSpec spec = {};
        StrCopy(spec.path, PathOf(name).c_str(), kPathCapacity);
        return spec;
    }
    FileSpec MakeFile(const char* name, const char* bytes) const {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
        return In(name);
    }
    static int64_t SizeOf(const FileSpec& spec) {
        std::error_code error;
        const auto size = std::filesystem::file_size(spec.path, error);
        return error ? -1 : int64_t(size);
    }
    // The names in the folder (or its sub-folder), sorted, without the runs' own folder.
    std::vector<std::string> FolderNames(const char* sub = nullptr) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(sub ? folder / sub : folder)) {
            const std::string name = entry.path().filename().string();
            if (name != "run files") names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path folder;

private:
    std::string keptTemp;
    bool hadTemp = false;
};

}  // namespace qf::test
