// Fixtures the tests of the filters' parameters share: runs of the plug-in this test program is, with a
// descriptor handed over, and a settings file saved and loaded through the framework by the filter's table (a scratch folder, a
// settings thumbnail of one colour, the filter's defaults, the file's big-endian words).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "ground/filter_definition.h"
#include "ground/parameters.h"
#include "host/host.h"
#include "image/accessors.h"
#include "image/kernel_table.h"
#include "image/run_images.h"
#include "presets/export_files.h"
#include "presets/settings_files.h"
#include "presets/settings_words.h"
#include "presets/thumbnail.h"
#include "run/dispatch.h"
#include "tests/unit/shell_test_support.h"
#include "tests/unit/temp_folder.h"

namespace qf::test {

// Runs of the plug-in this test program is, through the test host, on a small document.
class ScriptedRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseEntryPoint(host, DispatchSelector);
        host.document = host::MakeDocument(4, 3, 3, 8);
    }
    void TearDown() override { host::ClosePlugin(host); }
    // A run with the descriptor handed over (none: no descriptor); the parameter words it left.
    std::vector<int32_t> Run(std::optional<host::Descriptor> d) {
        host.inputDescriptor = std::move(d);
        EXPECT_EQ(host::RunFilter(host).result, 0);
        const std::vector<uint8_t> block = host::ParameterBlock(host);
        std::vector<int32_t> words(kParameterWords);
        std::memcpy(words.data(), block.data(), words.size() * sizeof(int32_t));
        return words;
    }
    host::Host host;
};

class SettingsStreamTest : public TempFolderTest {
protected:
    ShellFixture shell;
    FilterGlobals* g = &shell.globals;

    // The folder, the thumbnail painted in the colour, and the filter's defaults.
    void Start(int32_t r, int32_t gr, int32_t b) {
        TempFolderTest::SetUp();
        BuildSincKernel(&ImagesOf(shell.work.get())->kernelTable);
        InitImageBuffer(&ImagesOf(g)->settingsThumbnail, g->host->bufferProcs, &ImagesOf(shell.work.get())->kernelTable);
        ASSERT_TRUE(CreateImageBuffer(&ImagesOf(g)->settingsThumbnail, kThumbnailSide, kThumbnailSide, kPixelRGBA8, 0, false));
        for (int32_t y = 0; y < kThumbnailSide; ++y)
            for (int32_t x = 0; x < kThumbnailSide; ++x) SetPixelRGBA8(x, y, &ImagesOf(g)->settingsThumbnail, 0, r, gr, b, 255);
        SetFilterDefaults(g);
    }
    void TearDown() override {
        FreeImageBuffer(&ImagesOf(g)->settingsThumbnail);
        TempFolderTest::TearDown();
    }
    std::vector<uint8_t> Save(const char* name) {
        const FileSpec spec = In(name);
        FileHandle file;
        EXPECT_EQ(OpenFileSpec(&spec, &file, 1), kResultOk);
        EXPECT_EQ(WriteFilterSettings(g, file), kResultOk);
        platform::CloseFile(file);
        std::vector<uint8_t> bytes(size_t(SizeOf(spec)));
        EXPECT_EQ(ReadFileInto(&spec, bytes.data(), int32_t(bytes.size())), kResultOk);
        return bytes;
    }
    int16_t Load(const char* name, int16_t mode, uint8_t* thumbnailRead) {
        const FileSpec spec = In(name);
        *thumbnailRead = 0;
        return ReadSettingsFileMode(g, &spec, mode, thumbnailRead);
    }
    // Mode 1 reads the file's thumbnail alone: every word stays as it was.
    void ExpectThumbnailAloneRead(const char* name) {
        const FilterParameters before = shell.parameters;
        uint8_t read = 0;
        EXPECT_EQ(Load(name, 1, &read), kResultOk);
        EXPECT_EQ(read, 1);
        EXPECT_EQ(std::memcmp(&shell.parameters, &before, sizeof before), 0);
    }
    // A file that cannot be read whole gets the result, and no word and no thumbnail is taken from it.
    void ExpectRefused(const char* name, int16_t result) {
        const FilterParameters before = shell.parameters;
        uint8_t read = 9;
        EXPECT_EQ(Load(name, 0, &read), result) << name;
        EXPECT_EQ(read, 0) << name;
        EXPECT_EQ(std::memcmp(&shell.parameters, &before, sizeof before), 0) << name;
    }
    static int32_t WordAt(const std::vector<uint8_t>& bytes, size_t i) {
        return int32_t(uint32_t(bytes[4 * i]) << 24 | uint32_t(bytes[4 * i + 1]) << 16 |
                       uint32_t(bytes[4 * i + 2]) << 8 | uint32_t(bytes[4 * i + 3]));
    }
    static void PutWord(std::vector<uint8_t>& bytes, size_t i, int32_t v) {
        for (int32_t k = 0; k < 4; ++k) bytes[4 * i + size_t(k)] = uint8_t(uint32_t(v) >> (24 - 8 * k));
    }
};

// A filter's snapshot hook there (direction 0) and back (1): the settings name and the words `stored` names
// are copied, every other word is left zero in the snapshot and untouched in the parameters.
inline void ExpectSnapshotCopiesStoredWordsOnly(void (*copy)(FilterParameters*, FilterGlobals*, int32_t),
                                                bool (*stored)(int32_t), const char* there, const char* back) {
    ShellFixture f;
    for (int32_t w = 0; w < kParameterWords; ++w) f.parameters.words[w] = 5000 + w;
    std::strcpy(f.parameters.settingsName, there);
    FilterParameters snapshot{};
    copy(&snapshot, &f.globals, 0);
    EXPECT_STREQ(snapshot.settingsName, there);
    for (int32_t w = 0; w < kParameterWords; ++w) EXPECT_EQ(snapshot.words[w], stored(w) ? 5000 + w : 0) << w;

    for (int32_t w = 0; w < kParameterWords; ++w) snapshot.words[w] = -w;
    std::strcpy(snapshot.settingsName, back);
    copy(&snapshot, &f.globals, 1);
    EXPECT_STREQ(f.parameters.settingsName, back);
    for (int32_t w = 0; w < kParameterWords; ++w) EXPECT_EQ(f.parameters.words[w], stored(w) ? -w : 5000 + w) << w;
}

}  // namespace qf::test
