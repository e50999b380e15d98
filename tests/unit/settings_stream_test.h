// A filter's settings stream written and read through the hooks of the plug-in the test is linked with, in a
// folder of the test's own, with a settings thumbnail of one colour; and the stream's big-endian words.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/accessors.h"
#include "image/kernel_table.h"
#include "presets/thumbnail.h"
#include "shell/filter_definition.h"
#include "tests/unit/shell_test_support.h"
#include "tests/unit/temp_folder.h"

namespace qf::test {

class SettingsStreamTest : public TempFolderTest {
protected:
    ShellFixture shell;
    FilterGlobals* g = &shell.globals;

    void SetUp() override {
        TempFolderTest::SetUp();
        BuildSincKernel(&shell.work->kernelTable);
        InitImageBuffer(&g->settingsThumbnail, g, &shell.work->kernelTable);
        ASSERT_TRUE(CreateImageBuffer(&g->settingsThumbnail, kThumbnailSide, kThumbnailSide, kPixelRGBA8, 0, false));
        for (int32_t y = 0; y < kThumbnailSide; ++y)
            for (int32_t x = 0; x < kThumbnailSide; ++x) SetPixelRGBA8(x, y, &g->settingsThumbnail, 0, 30, 140, 220, 255);
        Filter().SetDefaultParameters(g);
    }
    void TearDown() override {
        FreeImageBuffer(&g->settingsThumbnail);
        TempFolderTest::TearDown();
    }
    // The stream the filter writes for its settings file, as the file holds it.
    std::vector<uint8_t> Save(const char* name) {
        const FileSpec spec = In(name);
        FileHandle file;
        EXPECT_EQ(OpenFileSpec(&spec, &file, 1), kResultOk);
        EXPECT_EQ(Filter().WriteParameters(g, file, 1, nullptr), kResultOk);
        platform::CloseFile(file);
        std::vector<uint8_t> bytes(size_t(SizeOf(spec)));
        EXPECT_EQ(ReadFileInto(&spec, bytes.data(), int32_t(bytes.size())), kResultOk);
        return bytes;
    }
    int16_t Load(const char* name, int16_t mode, uint8_t* thumbnailRead) {
        const FileSpec spec = In(name);
        *thumbnailRead = 0;
        return Filter().ReadSettingsFile(g, &spec, 0, mode, thumbnailRead);
    }
    static int32_t WordAt(const std::vector<uint8_t>& bytes, size_t i) {
        return int32_t(uint32_t(bytes[4 * i]) << 24 | uint32_t(bytes[4 * i + 1]) << 16 |
                       uint32_t(bytes[4 * i + 2]) << 8 | uint32_t(bytes[4 * i + 3]));
    }
    static void PutWord(std::vector<uint8_t>& bytes, size_t i, int32_t v) {
        for (int32_t b = 0; b < 4; ++b) bytes[4 * i + size_t(b)] = uint8_t(uint32_t(v) >> (24 - 8 * b));
    }
};

}  // namespace qf::test
