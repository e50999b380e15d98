// The memory-dot map in the temporary folder. Natively the temporary folder comes from TMPDIR, so each test
// points it at a scratch folder of its own and never touches a map another run keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

TEST_F(MemoryDotMapFile, WithoutAMapTheFlagsStay) {
    for (int i = 0; i < kMemoryDotCount; ++i) Flags()[i] = 5;
    LoadMemoryDotMap(&f.globals);  // no map yet
    for (int i = 0; i < kMemoryDotCount; ++i) EXPECT_EQ(Flags()[i], 5u);
    // A name that is no file is no map either.
    ASSERT_TRUE(std::filesystem::create_directory(Map().path));
    LoadMemoryDotMap(&f.globals);
    for (int i = 0; i < kMemoryDotCount; ++i) EXPECT_EQ(Flags()[i], 5u);
}

// A map cut short gives the flags it holds; a dot beyond them is in use when its file is there. The map the run
// saves at its end then keeps every dot the user has.
TEST_F(MemoryDotMapFile, AShortMapKeepsWhatItHoldsAndTheDotsWhoseFilesRemain) {
    for (int slot : {0, 2, 5, 12, 20}) {
        MakeFile(("Testplug memory dot " + std::to_string(slot) + ".qtt").c_str(), "x", 1);
    }
    std::vector<uint8_t> words(4 * (1 + 10), 0);
    words[4 * (1 + 0) + 3] = 1;
    words[4 * (1 + 5) + 3] = 1;  // slot 2's file stays from a dot the user cleared
    struct Case {
        const char* name;
        size_t bytes;
        std::vector<int> inUse;
    };
    const Case cases[] = {
        {"ten flags", words.size(), {0, 5, 12, 20}},
        {"three flags", 4 * (1 + 3), {0, 5, 12, 20}},
        {"cut inside the fourth flag", 4 * (1 + 3) + 2, {0, 5, 12, 20}},
        {"the version alone", 4, {0, 2, 5, 12, 20}},
        {"empty", 0, {0, 2, 5, 12, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Map().path);
        MakeFile("Testplug memdot map 3", words.data(), int32_t(c.bytes));
        for (int i = 0; i < kMemoryDotCount; ++i) Flags()[i] = 0;  // as every run starts
        LoadMemoryDotMap(&f.globals);
        std::vector<int> inUse;
        for (int i = 0; i < kMemoryDotCount; ++i)
            if (Flags()[i] != 0) inUse.push_back(i);
        EXPECT_EQ(inUse, c.inUse);
    }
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
