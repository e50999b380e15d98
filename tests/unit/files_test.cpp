/*
 * Exercises the helpers that build, split and copy fixed-capacity file specs, and the routines
 * that open, read, write, seek, truncate, move and search files, mostly inside a scratch folder
 * from TempFolderTest. Path builders are expected to clear the path on any failure, so a stale
 * path is never opened. They are also expected to add the platform separator only when the folder
 * does not already end in one. File tests open with mode 1 to write and 0 to read, and close each
 * handle through platform::CloseFile before checking sizes or contents.
 */
#include "util/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "util/streams.h"

namespace qf {
namespace {

// Expected paths are built with the platform's own separator, so the same tables hold on Windows
// and POSIX.
const std::string kSep(1, platform::kPathSeparator);

TEST(FileSpecs, JoinPathTable) {
    struct Case {
        // Each case holds a folder, a name and the expected path, which is empty when JoinPath
        // must fail. A folder ending in either slash gets no extra separator, and an empty folder
        // yields the bare name. 200 + 1 + 58 plus the terminator fills 260 bytes exactly.
        std::string folder, name, want;
    } cases[] = {
        {"C:\\Temp", "a.q4t", "C:\\Temp" + kSep + "a.q4t"},
        {"C:\\Temp\\", "a.q4t", "C:\\Temp\\a.q4t"},
        {"C:/Temp/", "a.q4t", "C:/Temp/a.q4t"},
        {"", "a.q4t", "a.q4t"},
        {std::string(200, 'f'), std::string(58, 'n'), std::string(200, 'f') + kSep + std::string(58, 'n')},
        {std::string(200, 'f'), std::string(59, 'n'), ""},  // 200 + 1 + 59 + 1 > 260
        {std::string(259, 'f') + "\\", "", ""},
    };
    for (const Case& c : cases) {
        FileSpec out;
        // Filling the spec with 'Z' first shows exactly which bytes JoinPath writes: the path is
        // always terminated, even on failure, and the header stays 'Z'.
        std::memset(&out, 'Z', sizeof out);
        ResultCode r = JoinPath(&out, c.folder.c_str(), c.name.c_str(), kPathCapacity);
        // Running out of capacity is reported as kResultFileNotOpened, not as a separate code.
        EXPECT_EQ(r, c.want.empty() ? kResultFileNotOpened : kResultOk) << c.folder << " + " << c.name;
        EXPECT_EQ(std::string(out.path), c.want);
        EXPECT_EQ(out.header[0], 'Z');  // the header is never touched
    }
    FileSpec out{};
    std::strcpy(out.path, "old/path");
    // A null folder also fails, and must clear the old path rather than keep it.
    JoinPath(&out, nullptr, "a", kPathCapacity);
    EXPECT_STREQ(out.path, "");  // a stale path is never left to be opened
}

TEST(FileSpecs, FolderAndNameParts) {
    FileSpec in{}, out{};
    std::strcpy(in.path, "C:\\a\\b.txt");
    EXPECT_EQ(FolderSpecOf(&in, &out), kResultOk);
    EXPECT_STREQ(out.path, "C:\\a\\");
    std::strcpy(in.path, "b.txt");
    FolderSpecOf(&in, &out);
    // A bare name with no separator yields "*" as its folder spec.
    EXPECT_STREQ(out.path, "*");
    EXPECT_EQ(FolderSpecOf(nullptr, &out), kResultNoFolderSpecArgument);
    EXPECT_EQ(FolderSpecOf(&in, nullptr), kResultNoFolderSpecArgument);

    char name[kPathCapacity] = "junk";
    std::strcpy(in.path, "C:\\x\\shot.q4t");
    NameOfFileSpec(&in, name);
    EXPECT_STREQ(name, "shot.q4t");
    // With a null spec, the only expectation is that the call returns; the name buffer is not
    // checked.
    NameOfFileSpec(nullptr, name);

    FileSpec folder{};
    std::strcpy(folder.path, "D:\\presets\\");
    EXPECT_EQ(FileSpecInFolder(&folder, "a.q4t", &out), kResultOk);
    EXPECT_STREQ(out.path, "D:\\presets\\a.q4t");
    EXPECT_EQ(FolderSpecInFolder(&folder, "web_images", &out), kResultOk);
    // A subfolder spec ends in the platform separator, so names can be appended to it directly.
    EXPECT_EQ(std::string(out.path), "D:\\presets\\web_images" + kSep);
    uint8_t flag = 9;
    // Both call shapes, with the flag pointer fourth or after a 0, are expected to reset the flag
    // from 9 to 0.
    EXPECT_EQ(FileSpecInFolderAndFlag(&folder, "b", &out, &flag), kResultOk);
    EXPECT_EQ(flag, 0);
    flag = 9;
    EXPECT_EQ(FileSpecInFolderAndFlag(&folder, "b", &out, 0, &flag), kResultOk);
    EXPECT_EQ(flag, 0);
    EXPECT_STREQ(out.path, "D:\\presets\\b");

    std::strcpy(in.path, "D:\\presets\\old.q4t");
    // The sibling spec keeps the folder of the input and replaces only its last component.
    EXPECT_EQ(SiblingFileSpec(&in, "new.q4t", &out), kResultOk);
    EXPECT_STREQ(out.path, "D:\\presets\\new.q4t");
    // A null source fails, and the output path is left empty as well.
    EXPECT_NE(SiblingFileSpec(nullptr, "new.q4t", &out), kResultOk);
    EXPECT_STREQ(out.path, "");

    std::string longName(255, 'n');  // the separator no longer fits
    EXPECT_EQ(FolderSpecInFolder(&folder, longName.c_str(), &out), kResultFileNotOpened);
    EXPECT_STREQ(out.path, "");
}

TEST(FileSpecs, CopySpecNameNeedsATerminatorWithinThePath) {
    // The source is 10 bytes longer than a path, so the unterminated case can run past
    // kPathCapacity.
    char source[kPathCapacity + 10];
    std::memset(source, 'p', sizeof source);
    std::strcpy(source, "C:\\x\\y.q4t");
    FileSpec out{};
    EXPECT_EQ(CopySpecName(&out, source, kPathCapacity), kResultOk);
    EXPECT_STREQ(out.path, "C:\\x\\y.q4t");
    std::memset(source, 'p', sizeof source);
    // All 'p' bytes mean no terminator falls within the stated length, so the copy is refused and
    // the path cleared. A length of 0 is refused too.
    EXPECT_EQ(CopySpecName(&out, source, kPathCapacity + 10), kResultFileNotOpened);
    EXPECT_STREQ(out.path, "");
    EXPECT_EQ(CopySpecName(&out, source, 0), kResultFileNotOpened);
}

TEST(FileSpecs, NumberedFileName) {
    struct Case {
        const char* name;
        int32_t number;
        const char* want;
    } cases[] = {
        {"frame.jpg", 3, "frame 3.jpg"},
        {"settings", 12, "settings 12"},
        {"a.b.c", 1, "a.b 1.c"},
        {"x", -4, "x -4"},
    };
    // The number goes before the last dot with a space ("a.b.c" becomes "a.b 1.c"), or after the
    // name when there is no dot; negative numbers keep their sign.
    for (const Case& c : cases) {
        char text[kPathCapacity];
        EXPECT_EQ(NumberedFileName(text, c.name, c.number), kResultOk);
        EXPECT_STREQ(text, c.want);
    }
    char text[8] = "junk";
    // "frame 3.jpg" needs 12 bytes with its terminator, so an 8-byte buffer fails and is left
    // empty.
    EXPECT_EQ(NumberedFileName(text, "frame.jpg", 3, 8), kResultFileNotOpened);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(NumberedFileName(nullptr, "a", 1), kResultFileNotOpened);
}

TEST(FileSpecs, WellKnownFolders) {
    // A null output spec is rejected with its own codes before any folder is looked up.
    EXPECT_EQ(TempFileSpec(nullptr, "x"), kResultNoFileSpec);
    EXPECT_EQ(TempSubfolderSpec(nullptr, "x"), kResultNoFileSpec);
    EXPECT_EQ(DesktopFileSpec(nullptr, "x"), kResultNoFileSpec);
    EXPECT_EQ(MakeSubfolder(nullptr, "x", nullptr), kResultNoSubfolderArgument);

    FileSpec temp{}, file{}, sub{};
    ASSERT_EQ(TempFileSpec(&temp, nullptr), kResultOk);
    ASSERT_TRUE(platform::FolderExists(temp.path)) << temp.path;
    std::string folder = temp.path;
    ASSERT_FALSE(folder.empty());
    char last = folder.back();
    // The temporary folder spec ends with a separator, so names are appended without one, as the
    // next checks expect.
    EXPECT_TRUE(last == '\\' || last == '/');
    ASSERT_EQ(TempFileSpec(&file, "Testplug undo 0"), kResultOk);
    EXPECT_EQ(std::string(file.path), folder + "Testplug undo 0");
    ASSERT_EQ(TempSubfolderSpec(&sub, "dir"), kResultOk);
    EXPECT_EQ(std::string(sub.path), folder + "dir" + kSep);

    std::string longName(300, 'n');
    std::strcpy(file.path, "stale");
    // 300 characters cannot fit, so the call fails and clears the stale "stale" path.
    EXPECT_EQ(TempFileSpec(&file, longName.c_str()), kResultFileNotOpened);
    EXPECT_STREQ(file.path, "");

    FileSpec desk{};
    ASSERT_EQ(DesktopFileSpec(&desk, "dump.txt"), kResultOk);
    std::string d = desk.path;
    // The last 9 characters are the separator followed by the 8 of "dump.txt".
    EXPECT_EQ(d.substr(d.size() - 9), kSep + "dump.txt");
    EXPECT_EQ(DesktopFileSpec(&desk, longName.c_str()), kResultFileNotOpened);
    EXPECT_STREQ(desk.path, "");
}

using Files = test::TempFolderTest;

TEST_F(Files, WriteReopenReadBack) {
    FileSpec spec = In("a.q4t");
    FileHandle f;
    ASSERT_EQ(OpenFileSpec(&spec, &f, 1), kResultOk);
    // WriteInt32BE stores the most significant byte first, so 0x01020304 becomes bytes 01 02 03
    // 04, followed by "hello".
    ASSERT_EQ(WriteInt32BE(0x01020304, f), kResultOk);
    ASSERT_EQ(WriteCString("hello", f), kResultOk);
    platform::CloseFile(f);

    uint8_t buffer[16] = {};
    EXPECT_EQ(ReadFileInto(&spec, buffer, sizeof buffer), kResultOk);
    EXPECT_EQ(std::memcmp(buffer, "\x01\x02\x03\x04hello", 9), 0);
    uint8_t small[4] = {};
    EXPECT_EQ(ReadFileInto(&spec, small, 3), kResultOk);  // only the limit
    // The fourth byte keeps its 0, showing ReadFileInto stops at the given limit.
    EXPECT_EQ(std::memcmp(small, "\x01\x02\x03\x00", 4), 0);

    FileSpec missing = In("missing.q4t");
    EXPECT_EQ(ReadFileInto(&missing, buffer, sizeof buffer), kResultFileNotOpened);
    FileHandle untouched = 1234;
    EXPECT_EQ(OpenFileSpec(&missing, &untouched, 0), kResultFileNotOpened);
    // A failed open must leave the caller's handle value as it was.
    EXPECT_EQ(untouched, 1234);
    EXPECT_EQ(OpenFileSpec(nullptr, &untouched, 0), kResultFileNotOpened);
}

// A device is no file, in either mode: its reads would never end (natively /dev/zero) or hold nothing. On
// Windows a device is also reached through its reserved name in any folder, with any extension.
TEST_F(Files, DevicesAndFoldersAreNoFiles) {
    // The scratch folder itself comes first: a folder must not open as a file either.
    std::vector<std::string> names = {std::string(folder.path)};
    if (platform::kPathSeparator == '/') {
        names.insert(names.end(), {"/dev/zero", "/dev/null"});
    } else {
        // Windows reserves NUL in any folder and with any extension, in either letter case.
        names.insert(names.end(), {"NUL", std::string(folder.path) + "NUL", std::string(folder.path) + "nul.q4t"});
    }
    for (const std::string& name : names) {
        FileSpec spec{};
        ASSERT_TRUE(StrCopy(spec.path, name.c_str(), kPathCapacity));
        // Both read mode 0 and write mode 1 must refuse each name.
        for (uint8_t mode : {0, 1}) {
            FileHandle untouched = 1234;
            EXPECT_EQ(OpenFileSpec(&spec, &untouched, mode), kResultFileNotOpened) << name << " mode " << int(mode);
            EXPECT_EQ(untouched, 1234);
        }
    }
}

TEST_F(Files, OpeningForWritingKeepsContentsUntilTruncated) {
    std::vector<uint8_t> longer(100, 7);
    FileSpec spec = MakeFile("map", longer.data(), 100);
    FileHandle f;
    ASSERT_EQ(OpenFileSpec(&spec, &f, 1), kResultOk);
    platform::CloseFile(f);  // a writer that gives up before its first byte destroys nothing
    EXPECT_EQ(SizeOf(spec), 100);

    ASSERT_EQ(OpenFileSpec(&spec, &f, 1), kResultOk);
    ASSERT_EQ(WriteInt32BE(42, f), kResultOk);
    platform::CloseFile(f);
    uint8_t bytes[100];
    ASSERT_EQ(ReadFileInto(&spec, bytes, 100), kResultOk);
    // Writing 42 replaced only the first four bytes and byte five is still 7: opening for writing
    // does not truncate.
    EXPECT_EQ(std::memcmp(bytes, "\0\0\0\x2a\x07", 5), 0);  // the old tail is still there

    ASSERT_EQ(OpenFileSpec(&spec, &f, 1), kResultOk);
    ASSERT_EQ(WriteInt32BE(43, f), kResultOk);
    // TruncateFile cuts the file at the current position, 4, after the word is written.
    EXPECT_EQ(TruncateFile(f), kResultOk);
    platform::CloseFile(f);
    EXPECT_EQ(SizeOf(spec), 4);
}

TEST_F(Files, TruncateAndSeek) {
    std::vector<uint8_t> bytes(100);
    for (int32_t i = 0; i < 100; ++i) bytes[i] = uint8_t(i);
    FileSpec spec = MakeFile("t.bin", bytes.data(), 100);

    FileHandle f;
    ASSERT_EQ(OpenFileSpec(&spec, &f, 0), kResultOk);
    ASSERT_EQ(SeekFilePosition(f, 40, platform::SeekFrom::Start), kResultOk);
    uint8_t b = 0;
    EXPECT_EQ(ReadByte(&b, f), kResultOk);
    EXPECT_EQ(b, 40);
    // A negative offset from the start is refused as a read error.
    EXPECT_EQ(SeekFilePosition(f, -1, platform::SeekFrom::Start), kResultReadError);
    platform::CloseFile(f);

    ASSERT_EQ(OpenFileSpec(&spec, &f, 1), kResultOk);
    ASSERT_EQ(platform::WriteFile(f, bytes.data(), 100), 100);
    ASSERT_EQ(SeekFilePosition(f, 40, platform::SeekFrom::Start), kResultOk);
    // After writing all 100 bytes and seeking back to 40, truncation leaves exactly 40.
    EXPECT_EQ(TruncateFile(f), kResultOk);
    platform::CloseFile(f);
    EXPECT_EQ(SizeOf(spec), 40);
}

TEST_F(Files, ShortReadsAndFailedWritesAreErrors) {
    FileSpec spec = MakeFile("two", "\x12\x34", 2);
    FileHandle f;
    ASSERT_EQ(OpenFileSpec(&spec, &f, 0), kResultOk);
    int32_t value = -7;
    // Two bytes cannot fill an int32, so the read fails and the output keeps its -7.
    EXPECT_EQ(ReadInt32BE(&value, f), kResultReadError);
    EXPECT_EQ(value, -7);
    EXPECT_EQ(WriteInt32BE(1, f), kResultWriteError);  // a read-only handle
    platform::CloseFile(f);

    ASSERT_EQ(OpenFileSpec(&spec, &f, 0), kResultOk);
    uint8_t buffer[8];
    int32_t count = 8;
    EXPECT_EQ(ReadBuffer(f, &count, buffer), kResultReadError);
    // Even on the error, count is lowered to the 2 bytes actually read.
    EXPECT_EQ(count, 2);
    platform::CloseFile(f);
}

TEST_F(Files, FilesOfTwoGigabytesAreRefused) {
    FileSpec spec = In("huge.bin");
    FileHandle f;
    ASSERT_EQ(OpenFileSpec(&spec, &f, 1), kResultOk);
    // Seeking to 2^31 and truncating there sets the size without writing any data.
    ASSERT_EQ(SeekFilePosition(f, int64_t(1) << 31, platform::SeekFrom::Start), kResultOk);
    ASSERT_EQ(TruncateFile(f), kResultOk);  // a sparse file of exactly 2 GiB
    platform::CloseFile(f);
    ASSERT_EQ(SizeOf(spec), int64_t(1) << 31);
    uint8_t buffer[16];
    // A file of exactly 2^31 bytes is refused with a read error, even when only 16 bytes are asked
    // for.
    EXPECT_EQ(ReadFileInto(&spec, buffer, sizeof buffer), kResultReadError);
}

TEST_F(Files, SubfoldersMovesAndSearch) {
    FileSpec sub{};
    ASSERT_EQ(MakeSubfolder(&folder, "web_images", &sub), kResultOk);
    EXPECT_EQ(std::string(sub.path), std::string(folder.path) + "web_images" + kSep);
    EXPECT_TRUE(platform::FolderExists(sub.path));
    EXPECT_EQ(MakeSubfolder(&folder, "web_images", &sub), kResultOk);  // already there: fine
    FileSpec nowhere{};
    std::strcpy(nowhere.path, std::string(folder.path + std::string("no") + kSep + "such" + kSep).c_str());
    // A missing parent folder is not created along the way; the call fails with kResultWriteError.
    EXPECT_EQ(MakeSubfolder(&nowhere, "x", &sub), kResultWriteError);

    // The lower-case ".q4t" file is moved away below, leaving only the upper-case "b.Q4T" to match
    // the pattern.
    FileSpec a = MakeFile("x q9q.q4t", "a", 1);
    MakeFile("b.Q4T", "b", 1);
    MakeFile("c.txt", "c", 1);
    FileSpec moved = In("x q9q.q5q");
    EXPECT_EQ(MoveFileSpec(&a, &moved), kResultOk);
    EXPECT_FALSE(platform::FileExists(a.path));
    EXPECT_TRUE(platform::FileExists(moved.path));
    FileSpec c = In("c.txt");
    EXPECT_EQ(MoveFileSpec(&moved, &c), kResultWriteError);  // never replaces a file
    EXPECT_TRUE(platform::FileExists(moved.path));

    struct Seen {
        std::vector<std::string> files, folders;
    } seen;
    // The visitor files each entry under folders or files by isFolder, in the Seen passed as
    // context, and returns true for every entry.
    auto visit = [](const FolderEntry& e, void* context) {
        auto* s = static_cast<Seen*>(context);
        (e.isFolder ? s->folders : s->files).push_back(e.name);
        return true;
    };
    EXPECT_EQ(SearchFolder(&folder, "*.q4t", visit, &seen), kResultOk);
    // The pattern matches the extension in any letter case: "b.Q4T" is found, while ".q5q" and
    // ".txt" are not.
    EXPECT_EQ(seen.files, std::vector<std::string>{"b.Q4T"});
    seen = {};
    EXPECT_EQ(SearchFolder(&folder, nullptr, visit, &seen), kResultOk);
    // A null pattern lists every entry: the three files (moved, b.Q4T, c.txt) plus the web_images
    // folder.
    EXPECT_EQ(seen.files.size(), 3u);
    EXPECT_NE(std::find(seen.folders.begin(), seen.folders.end(), "web_images"), seen.folders.end());
    // Searching a folder that does not exist reports kResultFileNotOpened.
    EXPECT_EQ(SearchFolder(&nowhere, nullptr, visit, &seen), kResultFileNotOpened);
}

}  // namespace
}  // namespace qf
