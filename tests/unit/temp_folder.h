// A scratch folder of its own inside the system temporary folder, removed with its contents at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/platform.h"
#include "util/files.h"

namespace qf::test {

class TempFolderTest : public ::testing::Test {
protected:
    FileSpec folder{};

    void SetUp() override {
        static int serial = 0;
        FileSpec temp{};
        ASSERT_EQ(TempFileSpec(&temp, ""), kResultOk);
        char name[64];
        std::snprintf(name, sizeof name, "qf unit %u %d", unsigned(platform::TickCount()), ++serial);
        ASSERT_EQ(MakeSubfolder(&temp, name, &folder), kResultOk);
    }

    void TearDown() override {
        std::error_code ignored;
        if (folder.path[0]) std::filesystem::remove_all(folder.path, ignored);
    }

    FileSpec In(const char* name) const {
        FileSpec spec{};
        EXPECT_EQ(FileSpecInFolder(&folder, name, &spec), kResultOk);
        return spec;
    }

    // Writes bytes to a fresh file of the folder.
    FileSpec MakeFile(const char* name, const void* bytes, int32_t count) const {
        FileSpec spec = In(name);
        FileHandle f;
        EXPECT_EQ(OpenFileSpec(&spec, &f, 1), kResultOk);
        EXPECT_EQ(platform::WriteFile(f, bytes, count), count);
        platform::CloseFile(f);
        return spec;
    }

    static int64_t SizeOf(const FileSpec& spec) {
        FileHandle f;
        if (OpenFileSpec(&spec, &f, 0) != kResultOk) return -1;
        int64_t size = platform::FileSize(f);
        platform::CloseFile(f);
        return size;
    }
};

}  // namespace qf::test
