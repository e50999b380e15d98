/*
 * Unit tests of the binary stream helpers: the exact bytes of each writer, round trips through the
 * matching readers, what short reads, refusals and skips leave behind, the byte swaps, and the
 * buffered writer and reader. The Streams fixture keeps one file in a scratch folder. Open(1)
 * recreates it empty for writing and Open(0) reopens it for reading at offset 0, each closing any
 * earlier handle first. Bytes() closes the handle before reading the whole file back, so every
 * write made through the handle is in the file when it is compared.
 */
#include "util/streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "temp_folder.h"

namespace qf {
namespace {

class Streams : public test::TempFolderTest {
protected:
    // The single file every test of the fixture writes and reads, named inside the scratch folder
    // by SetUp.
    FileSpec spec{};
    // kNoFile marks "no handle open"; Close() tests for it, so a test may call Open or Bytes any
    // number of times without closing twice.
    FileHandle file = platform::kNoFile;

    void SetUp() override {
        TempFolderTest::SetUp();
        spec = In("stream.bin");
    }
    void TearDown() override {
        // The handle is closed before the base class removes the folder, so the file is not still
        // open when it is deleted.
        Close();
        TempFolderTest::TearDown();
    }
    // Writing starts from an empty file: opening for writing keeps what was there.
    void Open(uint8_t mode) {
        Close();
        if (mode == 1) platform::DeleteFile(spec.path);
        ASSERT_EQ(OpenFileSpec(&spec, &file, mode), kResultOk);
    }
    void Close() {
        if (file != platform::kNoFile) platform::CloseFile(file);
        file = platform::kNoFile;
    }
    // Returns the whole file as bytes and leaves no handle open; a test that goes on reading or
    // writing must call Open again.
    std::vector<uint8_t> Bytes() {
        Close();
        std::vector<uint8_t> out(size_t(SizeOf(spec)));
        // An empty file gives an empty vector, and ReadFileInto is never asked for zero bytes.
        if (!out.empty()) {
            EXPECT_EQ(ReadFileInto(&spec, out.data(), int32_t(out.size())), kResultOk);
        }
        return out;
    }
    // Runs one writer against a freshly emptied file and returns exactly what it wrote, so each
    // table case starts from zero bytes.
    std::vector<uint8_t> Written(ResultCode (*write)(FileHandle)) {
        Open(1);
        EXPECT_EQ(write(file), kResultOk);
        return Bytes();
    }
    // Puts known bytes in the file, then leaves it open for reading at offset 0, so the test can
    // call a reader on `file` straight away.
    void WriteRaw(const std::vector<uint8_t>& bytes) {
        Open(1);
        ASSERT_EQ(platform::WriteFile(file, bytes.data(), int64_t(bytes.size())), int64_t(bytes.size()));
        Open(0);
    }
};

using B = std::vector<uint8_t>;

TEST_F(Streams, ByteOrderOfEveryWriter) {
    struct Case {
        const char* what;
        ResultCode (*write)(FileHandle);
        B bytes;
    } cases[] = {
        {"Int32BE", [](FileHandle f) { return WriteInt32BE(0x01020304, f); }, {1, 2, 3, 4}},
        {"Int32LE", [](FileHandle f) { return WriteInt32LE(0x01020304, f); }, {4, 3, 2, 1}},
        {"Int16BE", [](FileHandle f) { return WriteInt16BE(int16_t(0xA1B2), f); }, {0xA1, 0xB2}},
        {"Byte", [](FileHandle f) { return WriteByte(0xFE, f); }, {0xFE}},
        {"FloatBE", [](FileHandle f) { return WriteFloatBE(1.0f, f); }, {0x3F, 0x80, 0, 0}},
        {"FloatLE", [](FileHandle f) { return WriteFloatLE(-2.0f, f); }, {0, 0, 0, 0xC0}},
        {"Fixed 1.5", [](FileHandle f) { return WriteFixedBE(1.5f, f); }, {0x00, 0x02, 0x49, 0xF0}},
        {"Fixed 0.000009", [](FileHandle f) { return WriteFixedBE(0.000009f, f); }, {0, 0, 0, 0}},
        {"Fixed -0.000019", [](FileHandle f) { return WriteFixedBE(-0.000019f, f); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"Fixed huge", [](FileHandle f) { return WriteFixedBE(1e30f, f); }, {0x7F, 0xFF, 0xFF, 0xFF}},
        {"Fixed NaN",
         [](FileHandle f) { return WriteFixedBE(std::numeric_limits<float>::quiet_NaN(), f); }, {0, 0, 0, 0}},
        {"CString", [](FileHandle f) { return WriteCString("ab", f); }, {'a', 'b'}},
        {"CStringTerminated", [](FileHandle f) { return WriteCStringTerminated("ab", f); }, {'a', 'b', 0}},
        {"Zero 0", [](FileHandle f) { return WriteZeroBytes(0, f); }, {}},
        {"Zero -3", [](FileHandle f) { return WriteZeroBytes(-3, f); }, {}},
        {"Zero 3", [](FileHandle f) { return WriteZeroBytes(3, f); }, {0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Written(c.write), c.bytes) << c.what;

    Open(1);
    // 600 zero bytes are more than any single small write, so this checks that a long run of zeros
    // is written whole.
    EXPECT_EQ(WriteZeroBytes(600, file), kResultOk);
    EXPECT_EQ(Bytes(), B(600, 0));
    Open(1);
    // A null string is refused with kResultFileNotOpened and writes nothing, as the empty file
    // read back next shows.
    EXPECT_EQ(WriteCString(nullptr, file), kResultFileNotOpened);
    EXPECT_EQ(WriteCStringTerminated(nullptr, file), kResultFileNotOpened);
    EXPECT_TRUE(Bytes().empty());
}

// Writes one value of every type back to back, then reads them in the same order, so any reader
// that consumed the wrong number of bytes would shift every later value.
TEST_F(Streams, EveryTypeRoundTrips) {
    Open(1);
    ASSERT_EQ(WriteInt32BE(-123456789, file), kResultOk);
    ASSERT_EQ(WriteInt16BE(-2, file), kResultOk);
    ASSERT_EQ(WriteByte(200, file), kResultOk);
    ASSERT_EQ(WriteFixedBE(-3.25f, file), kResultOk);
    ASSERT_EQ(WriteFloatBE(3.14159f, file), kResultOk);
    ASSERT_EQ(WriteFloatLE(-0.5f, file), kResultOk);
    ASSERT_EQ(WriteCStringTerminated("name", file), kResultOk);
    int32_t count = 3;
    // WriteBuffer takes the byte count by pointer; after the call it still holds 3, the number of
    // bytes actually written.
    ASSERT_EQ(WriteBuffer(file, &count, "xyz"), kResultOk);
    EXPECT_EQ(count, 3);
    Open(0);

    int32_t i32 = 0;
    int16_t i16 = 0;
    uint8_t u8 = 0;
    float fixed = 0, fbe = 0, fle = 0;
    char field[5];
    char tail[3];
    EXPECT_EQ(ReadInt32BE(&i32, file), kResultOk);
    EXPECT_EQ(ReadInt16BE(&i16, file), kResultOk);
    EXPECT_EQ(ReadByte(&u8, file), kResultOk);
    EXPECT_EQ(ReadFixedBE(&fixed, file), kResultOk);
    EXPECT_EQ(ReadFloatBE(&fbe, file), kResultOk);
    EXPECT_EQ(ReadFloatLE(&fle, file), kResultOk);
    // The field reader consumes capacity + 1 bytes: the four letters of "name" and the terminator
    // written after them. That leaves "xyz" for ReadBytes.
    EXPECT_EQ(ReadStringField(field, 4, file, 0, 0), kResultOk);
    EXPECT_EQ(ReadBytes(file, tail, 3), kResultOk);
    EXPECT_EQ(i32, -123456789);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u8, 200);
    EXPECT_EQ(fixed, -3.25f);
    EXPECT_EQ(fbe, 3.14159f);
    EXPECT_EQ(fle, -0.5f);
    EXPECT_STREQ(field, "name");
    EXPECT_EQ(std::memcmp(tail, "xyz", 3), 0);
    // Every byte has been consumed, so the reader reports the end with -1 rather than a byte
    // value.
    EXPECT_EQ(ReadByteOrEOF(file), -1);
}

TEST_F(Streams, FixedPointReadsThroughDouble) {
    WriteRaw({0x00, 0x02, 0x49, 0xF0});  // 150000
    float v = 0;
    EXPECT_EQ(ReadFixedBE(&v, file), kResultOk);
    EXPECT_EQ(v, 1.5f);
    // 7 in fixed form is 7 * 0.00001. The expectation is computed in double and then narrowed to
    // float, so the reader must compute the same way to match exactly.
    WriteRaw({0x00, 0x00, 0x00, 0x07});
    EXPECT_EQ(ReadFixedBE(&v, file), kResultOk);
    EXPECT_EQ(v, float(7 * 0.00001));
}

// The file holds only 3 bytes, so each 4-byte read fails, and the target variable keeps its old
// value instead of a partial one.
TEST_F(Streams, ShortReadsLeaveVariablesUnchanged) {
    WriteRaw({1, 2, 3});
    int32_t i32 = 77;
    float f = 7.0f;
    EXPECT_EQ(ReadInt32BE(&i32, file), kResultReadError);
    EXPECT_EQ(i32, 77);
    Open(0);
    EXPECT_EQ(ReadFloatBE(&f, file), kResultReadError);
    EXPECT_EQ(f, 7.0f);
    Open(0);
    EXPECT_EQ(ReadFixedBE(&f, file), kResultReadError);
    Open(0);
    int16_t i16 = 5;
    uint8_t u8 = 9;
    EXPECT_EQ(ReadInt16BE(&i16, file), kResultOk);
    EXPECT_EQ(i16, 0x0102);
    // One byte remains, so the 2-byte read fails; that byte is still consumed, as the failing
    // ReadByte and the -1 after it show.
    EXPECT_EQ(ReadInt16BE(&i16, file), kResultReadError);  // one byte left
    EXPECT_EQ(i16, 0x0102);
    EXPECT_EQ(ReadByte(&u8, file), kResultReadError);
    EXPECT_EQ(u8, 9);
    EXPECT_EQ(ReadByteOrEOF(file), -1);

    Open(0);
    char field[8] = "junk";
    // A field read of 5 + 1 bytes from a 3-byte file fails, and the field is left empty rather
    // than holding the old "junk" or partial bytes.
    EXPECT_EQ(ReadStringField(field, 5, file, 0, 0), kResultReadError);
    EXPECT_STREQ(field, "");
}

TEST_F(Streams, StringFieldsAreAlwaysTerminated) {
    WriteRaw({'a', 'b', 'c', 'd', 'e', 'f'});
    char field[4] = "xx";
    EXPECT_EQ(ReadStringField(field, 2, file, 0, 2), kResultFileNotOpened);  // mode 2 reads nothing
    EXPECT_STREQ(field, "");
    // A null field is refused before anything is read; the next read still starts at 'a'.
    EXPECT_EQ(ReadStringField(nullptr, 2, file, 0, 0), kResultFileNotOpened);
    EXPECT_EQ(ReadStringField(field, 3, file, 0, 0), kResultOk);
    EXPECT_STREQ(field, "abc");  // the byte where the terminator belongs was 'd'
    EXPECT_EQ(ReadByteOrEOF(file), 'e');
}

// Bytes follow i * 7 (mod 256), so the value read back identifies the offset it came from.
TEST_F(Streams, RefusingAndSkipping) {
    B bytes(1000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
    WriteRaw(bytes);
    int32_t v = 3;
    // A final argument of 1 makes the read refuse without consuming anything or changing v. The
    // read with 0 below therefore starts at offset 0 and gets 00 07 0E 15.
    EXPECT_EQ(ReadInt32BEOrRefuse(&v, file, 0, 1), kResultReadRefused);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(ReadNothing(&v, file), kResultOk);
    EXPECT_EQ(ReadNothing(), kResultOk);
    EXPECT_EQ(ReadInt32BEOrRefuse(&v, file, 0, 0), kResultOk);  // nothing was consumed before
    EXPECT_EQ(v, int32_t(0x00070E15));

    // Each case reopens the file, skips from offset 0, and reads one byte to find where the skip
    // stopped. A negative skip moves nothing, a skip of exactly the file size lands at the end
    // with success, and one byte more is a read error.
    struct Case {
        int32_t skip;
        int32_t next;  // offset of the next byte read, or -1 for the end
        ResultCode result;
    } cases[] = {{0, 0, kResultOk}, {-5, 0, kResultOk}, {1, 1, kResultOk}, {257, 257, kResultOk},
                 {512, 512, kResultOk}, {999, 999, kResultOk}, {1000, -1, kResultOk}, {1001, -1, kResultReadError}};
    for (const Case& c : cases) {
        Open(0);
        EXPECT_EQ(SkipBytes(c.skip, file), c.result) << c.skip;
        EXPECT_EQ(ReadByteOrEOF(file), c.next < 0 ? -1 : bytes[size_t(c.next)]) << c.skip;
    }
}

TEST(ByteSwaps, ReverseTheBytes) {
    EXPECT_EQ(SwapInt32(0x01020304u), 0x04030201u);
    EXPECT_EQ(SwapInt16(0xA1B2u), 0xB2A1u);
    uint32_t a = 0x11223344u;
    // 0x80000001 has its top and bottom bytes set, so the swap is checked on a value with the sign
    // bit on, as well as on plain values.
    int32_t b = int32_t(0x80000001u);
    uint16_t c = 0x1234;
    int16_t d = int16_t(0xFF00);
    SwapInt32InPlace(&a);
    SwapInt32InPlace(&b);
    SwapInt16InPlace(&c);
    SwapInt16InPlace(&d);
    EXPECT_EQ(a, 0x44332211u);
    EXPECT_EQ(uint32_t(b), 0x01000080u);
    EXPECT_EQ(c, 0x3412);
    EXPECT_EQ(d, 0x00FF);
}

TEST_F(Streams, BufferedWriterByteOrderAndBatching) {
    Open(1);
    BufferedFile out;
    BufferedFileInit(&out, file);
    // The first put comes out as 4 3 2 1 and the swapped value as 1 2 3 4; the 16-bit puts behave
    // the same way, as the bytes compared at the end show.
    EXPECT_EQ(BufferedPutInt32(0x01020304u, &out), kResultOk);
    EXPECT_EQ(BufferedPutInt32(SwapInt32(0x01020304u), &out), kResultOk);
    EXPECT_EQ(BufferedPutInt16(0x0A0Bu, &out), kResultOk);
    EXPECT_EQ(BufferedPutInt16(SwapInt16(0x0A0Bu), &out), kResultOk);
    EXPECT_EQ(platform::FileSize(file), 0);  // held until 400 bytes or a flush
    // The 12 bytes already held plus 387 more make 399, one short of the 400 that trigger a write.
    for (int32_t i = 12; i < 399; ++i) BufferedPutByte(uint8_t(i), &out);
    EXPECT_EQ(platform::FileSize(file), 0);
    EXPECT_EQ(BufferedPutByte(0xEE, &out), kResultOk);  // the 400th byte
    EXPECT_EQ(platform::FileSize(file), 400);
    // After the 400-byte write the buffer is empty again, so the following flush has nothing to
    // write.
    EXPECT_EQ(out.fillCount, 0);
    EXPECT_EQ(BufferedFlush(&out), kResultOk);  // nothing held: nothing written
    EXPECT_EQ(platform::FileSize(file), 400);
    BufferedPutByte(0x55, &out);
    EXPECT_EQ(BufferedFlush(&out), kResultOk);
    B bytes = Bytes();
    ASSERT_EQ(bytes.size(), 401u);
    EXPECT_EQ(B(bytes.begin(), bytes.begin() + 12), (B{4, 3, 2, 1, 1, 2, 3, 4, 0x0B, 0x0A, 0x0A, 0x0B}));
    EXPECT_EQ(bytes[399], 0xEE);
    EXPECT_EQ(bytes[400], 0x55);
}

TEST_F(Streams, BufferedWriteFailuresAreReported) {
    // WriteRaw leaves the handle open for reading, so every write through it fails.
    WriteRaw({1});  // a handle open for reading only: every write fails
    BufferedFile out;
    BufferedFileInit(&out, file);
    BufferedPutByte(1, &out);
    EXPECT_EQ(BufferedFlush(&out), kResultWriteError);
    // Reinitialising gives a fresh buffer and clears the earlier error for the second half of the
    // test.
    BufferedFileInit(&out, file);
    ResultCode r = kResultOk;
    // Only the 400th put triggers a write, so only its result shows the failure.
    for (int32_t i = 0; i < 400; ++i) r = BufferedPutByte(uint8_t(i), &out);
    EXPECT_EQ(r, kResultWriteError);
    // Once a write has failed, later puts and flushes keep returning kResultWriteError.
    EXPECT_EQ(BufferedPutInt32(5, &out), kResultWriteError);  // the failure sticks
    EXPECT_EQ(BufferedFlush(&out), kResultWriteError);
}

TEST_F(Streams, BufferedReaderAcrossFills) {
    B bytes(1000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 13 + 1);
    WriteRaw(bytes);
    BufferedFile in;
    BufferedFileInit(&in, file);
    // 1000 bytes need several refills of the read buffer; each byte follows i * 13 + 1, so a
    // refill from the wrong offset shows up at the index printed.
    for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(BufferedGetByte(&in), bytes[i]) << i;
    EXPECT_EQ(in.error, kResultOk);
    // After the end the reader returns 0 and records kResultReadError in the error field, which is
    // the only way to tell a real 0 byte from exhaustion.
    EXPECT_EQ(BufferedGetByte(&in), 0);  // exhausted
    EXPECT_EQ(in.error, kResultReadError);
}

}  // namespace
}  // namespace qf
