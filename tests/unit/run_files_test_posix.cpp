// The memory-dot map in the temporary folder. Natively the temporary folder comes from TMPDIR, so each test
// points it at a scratch folder of its own and never touches a map another run keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "presets/run_files.h"
#include "shell_test_support.h"
#include "temp_folder.h"

namespace qf {
namespace {

class MemoryDotMapFile : public test::TempFolderTest {
protected:
    test::ShellFixture f;
    std::string savedTemp;
    bool hadTemp = false;

    void SetUp() override {
        test::TempFolderTest::SetUp();
        const char* saved = std::getenv("TMPDIR");
        hadTemp = saved != nullptr;
        if (saved) savedTemp = saved;
        setenv("TMPDIR", folder.path, 1);
    }

    void TearDown() override {
        if (hadTemp) {
            setenv("TMPDIR", savedTemp.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        test::TempFolderTest::TearDown();
    }

    FileSpec Map() const { return In("Testplug memdot map 3"); }

    std::vector<uint8_t> MapBytes() const {
        FileSpec spec = Map();
        int64_t size = SizeOf(spec);
        std::vector<uint8_t> bytes(size > 0 ? size_t(size) : 0);
        if (!bytes.empty()) {
            EXPECT_EQ(ReadFileInto(&spec, bytes.data(), int32_t(bytes.size())), kResultOk);
        }
        return bytes;
    }

    uint32_t* Flags() { return f.work->memoryDots.inUse; }
};

TEST_F(MemoryDotMapFile, SavesVersionThenFlagsBigEndianAndLoadsThemBack) {
    for (int i = 0; i < kMemoryDotCount; ++i) Flags()[i] = uint32_t(i % 3 == 0);
    Flags()[1] = 0x01020304;
    SaveMemoryDotMap(&f.globals);
    std::vector<uint8_t> bytes = MapBytes();
    ASSERT_EQ(bytes.size(), size_t(4 * (1 + kMemoryDotCount)));
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[3], 190);  // the configuration's map version
    EXPECT_EQ(bytes[8], 1);
    EXPECT_EQ(bytes[11], 4);
    EXPECT_EQ(bytes[4 * (1 + 3) + 3], 1);

    for (int i = 0; i < kMemoryDotCount; ++i) Flags()[i] = 7;
    LoadMemoryDotMap(&f.globals);
    EXPECT_EQ(Flags()[0], 1u);
    EXPECT_EQ(Flags()[1], 0x01020304u);
    EXPECT_EQ(Flags()[2], 0u);
    EXPECT_EQ(Flags()[kMemoryDotCount - 1], uint32_t((kMemoryDotCount - 1) % 3 == 0));
}

TEST_F(MemoryDotMapFile, ShortOrMissingMapLeavesTheFlags) {
    for (int i = 0; i < kMemoryDotCount; ++i) Flags()[i] = 5;
    LoadMemoryDotMap(&f.globals);  // no map yet
    for (int i = 0; i < kMemoryDotCount; ++i) EXPECT_EQ(Flags()[i], 5u);

    std::vector<uint8_t> shortMap(4 * kMemoryDotCount, 1);  // one word short
    MakeFile("Testplug memdot map 3", shortMap.data(), int32_t(shortMap.size()));
    LoadMemoryDotMap(&f.globals);
    for (int i = 0; i < kMemoryDotCount; ++i) EXPECT_EQ(Flags()[i], 5u);
}

TEST_F(MemoryDotMapFile, SavingOverALongerFileEndsItAfterTheMap) {
    std::vector<uint8_t> longer(1000, 0xEE);
    MakeFile("Testplug memdot map 3", longer.data(), int32_t(longer.size()));
    SaveMemoryDotMap(&f.globals);
    std::vector<uint8_t> bytes = MapBytes();
    ASSERT_EQ(bytes.size(), size_t(4 * (1 + kMemoryDotCount)));
    EXPECT_EQ(bytes[3], 190);
    EXPECT_EQ(bytes.back(), 0);
}

}  // namespace
}  // namespace qf
