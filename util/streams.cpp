/*
 * Fixed-width integers, fixed-point and raw floats, and strings are moved through WriteAll and
 * ReadAll, which count anything short of the full byte count as failure; the Put and Get helpers
 * fix the byte order. BufferedFile is a separate path for byte-by-byte work: puts fill its 400
 * bytes and write them when full, gets refill it with one read, and the first failure stays in its
 * error field. A buffered writer must call BufferedFlush after its last put.
 */
#include "util/streams.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace qf {

namespace {

// A negative return from the platform never equals count, so it fails too.
ResultCode WriteAll(FileHandle file, const void* data, int64_t count) {
    return platform::WriteFile(file, data, count) == count ? kResultOk : kResultWriteError;
}

ResultCode ReadAll(FileHandle file, void* buffer, int64_t count) {
    return platform::ReadFile(file, buffer, count) == count ? kResultOk : kResultReadError;
}

// 0x01020304 gives 01 02 03 04 here and 04 03 02 01 from PutLE32.
void PutBE32(uint32_t v, uint8_t* b) {
    b[0] = uint8_t(v >> 24), b[1] = uint8_t(v >> 16), b[2] = uint8_t(v >> 8), b[3] = uint8_t(v);
}
void PutLE32(uint32_t v, uint8_t* b) {
    b[0] = uint8_t(v), b[1] = uint8_t(v >> 8), b[2] = uint8_t(v >> 16), b[3] = uint8_t(v >> 24);
}
uint32_t GetBE32(const uint8_t* b) { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; }
uint32_t GetLE32(const uint8_t* b) { return uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]; }


ResultCode WriteWord(uint32_t value, bool bigEndian, FileHandle file) {
    uint8_t b[4];
    bigEndian ? PutBE32(value, b) : PutLE32(value, b);
    return WriteAll(file, b, 4);
}

ResultCode ReadWord(uint32_t* value, bool bigEndian, FileHandle file) {
    uint8_t b[4];
    ResultCode r = ReadAll(file, b, 4);
    // The value is stored only after all four bytes have arrived.
    if (r == kResultOk) *value = bigEndian ? GetBE32(b) : GetLE32(b);
    return r;
}

// trunc(value x 100000) without the undefined conversion of an out-of-range float.
int32_t FixedOf(float value) {
    // 1.5 gives 150000 and -1.5 gives -150000, truncated toward zero.
    float scaled = value * 100000;
    // NaN fails every comparison, so it must be caught before them.
    if (std::isnan(scaled)) return 0;
    // INT32_MAX cannot be held by a float, so the bound is 2^31; everything at or above it is
    // limited, and 30000 (3e9 scaled) gives INT32_MAX.
    if (scaled >= 2147483648.0f) return INT32_MAX;
    if (scaled <= -2147483648.0f) return INT32_MIN;
    return int32_t(scaled);
}

// Writes what the record holds, unless an earlier write failed.
void BufferedWriteHeld(BufferedFile* f) {
    if (f->error == kResultOk && WriteAll(f->file, f->buffer, f->fillCount) != kResultOk) f->error = kResultWriteError;
    // Emptied even after a failure, so later puts keep room in the buffer while nothing more is
    // written.
    f->fillCount = 0;
}

}  // namespace

ResultCode WriteBuffer(FileHandle file, int32_t* count, const void* data) {
    // Null data is allowed only for a count of 0.
    if (!count || *count < 0 || (!data && *count > 0)) return kResultWriteError;
    int64_t wanted = *count;
    int64_t done = platform::WriteFile(file, data, wanted);
    *count = done < 0 ? 0 : int32_t(done);
    return done == wanted ? kResultOk : kResultWriteError;
}

ResultCode ReadBuffer(FileHandle file, int32_t* count, void* buffer) {
    if (!count || *count < 0 || (!buffer && *count > 0)) return kResultReadError;
    int64_t wanted = *count;
    int64_t done = platform::ReadFile(file, buffer, wanted);
    *count = done < 0 ? 0 : int32_t(done);
    return done == wanted ? kResultOk : kResultReadError;
}

ResultCode ReadBytes(FileHandle file, void* buffer, int32_t count) {
    // A local count, so the caller's count is never overwritten.
    int32_t n = count;
    return ReadBuffer(file, &n, buffer);
}

ResultCode WriteInt32BE(int32_t value, FileHandle file) { return WriteWord(uint32_t(value), true, file); }
ResultCode WriteInt32LE(int32_t value, FileHandle file) { return WriteWord(uint32_t(value), false, file); }

ResultCode WriteInt16BE(int16_t value, FileHandle file) {
    // -2 is written as FF FE.
    uint8_t b[2] = {uint8_t(uint16_t(value) >> 8), uint8_t(value)};
    return WriteAll(file, b, 2);
}

ResultCode WriteByte(uint8_t value, FileHandle file) { return WriteAll(file, &value, 1); }

ResultCode WriteZeroBytes(int16_t count, FileHandle file) {
    if (count < 1) return kResultOk;
    uint8_t zeros[256] = {};
    // The largest count, 32767, takes 128 chunks; a failed chunk stops the loop and the earlier
    // chunks stay written.
    for (int32_t left = count; left > 0; left -= 256) {
        ResultCode r = WriteAll(file, zeros, left < 256 ? left : 256);
        if (r != kResultOk) return r;
    }
    return kResultOk;
}

ResultCode WriteFixedBE(float value, FileHandle file) { return WriteInt32BE(FixedOf(value), file); }
ResultCode WriteFloatBE(float value, FileHandle file) { return WriteWord(std::bit_cast<uint32_t>(value), true, file); }
ResultCode WriteFloatLE(float value, FileHandle file) { return WriteWord(std::bit_cast<uint32_t>(value), false, file); }

ResultCode WriteCString(const char* s, FileHandle file) {
    // A null string gives kResultFileNotOpened, not a write error.
    if (!s) return kResultFileNotOpened;
    return WriteAll(file, s, int64_t(std::strlen(s)));
}

ResultCode WriteCStringTerminated(const char* s, FileHandle file) {
    if (!s) return kResultFileNotOpened;
    return WriteAll(file, s, int64_t(std::strlen(s)) + 1);
}

ResultCode ReadInt32BE(int32_t* value, FileHandle file) {
    uint32_t v;
    ResultCode r = ReadWord(&v, true, file);
    if (r == kResultOk) *value = int32_t(v);
    return r;
}

ResultCode ReadInt32BEOrRefuse(int32_t* value, FileHandle file, int32_t, uint8_t refuse) {
    // Refusing reads nothing, so the file position and value stay as they were.
    if (refuse) return kResultReadRefused;
    return ReadInt32BE(value, file);
}

ResultCode ReadInt16BE(int16_t* value, FileHandle file) {
    uint8_t b[2];
    ResultCode r = ReadAll(file, b, 2);
    // FF FE gives -2.
    if (r == kResultOk) *value = int16_t(uint16_t(b[0] << 8 | b[1]));
    return r;
}

ResultCode ReadByte(uint8_t* value, FileHandle file) {
    uint8_t b;
    ResultCode r = ReadAll(file, &b, 1);
    if (r == kResultOk) *value = b;
    return r;
}

int32_t ReadByteOrEOF(FileHandle file) {
    uint8_t b;
    // -1 lies outside 0..255, so it cannot be taken for a byte; a read error gives it too.
    return ReadAll(file, &b, 1) == kResultOk ? int32_t(b) : -1;
}

ResultCode ReadFixedBE(float* value, FileHandle file) {
    int32_t v;
    ResultCode r = ReadInt32BE(&v, file);
    // 150000 gives 1.5, undoing FixedOf.
    if (r == kResultOk) *value = float(double(v) * 0.00001);
    return r;
}

ResultCode ReadFloatBE(float* value, FileHandle file) {
    uint32_t v;
    ResultCode r = ReadWord(&v, true, file);
    if (r == kResultOk) *value = std::bit_cast<float>(v);
    return r;
}

ResultCode ReadFloatLE(float* value, FileHandle file) {
    uint32_t v;
    ResultCode r = ReadWord(&v, false, file);
    if (r == kResultOk) *value = std::bit_cast<float>(v);
    return r;
}

// The buffer needs n + 1 bytes; it is emptied first so every failure leaves an empty string, and n
// = 0 reads only the terminator byte.
ResultCode ReadStringField(char* buffer, int32_t n, FileHandle file, int32_t, int16_t mode) {
    if (!buffer) return kResultFileNotOpened;
    buffer[0] = 0;
    if (mode == 2) return kResultFileNotOpened;
    if (n < 0) return kResultReadError;
    ResultCode r = ReadAll(file, buffer, int64_t(n) + 1);
    if (r != kResultOk) {
        buffer[0] = 0;
        return r;
    }
    buffer[n] = 0;  // the file's terminator is not trusted
    return kResultOk;
}

ResultCode ReadNothing(int32_t*, FileHandle) { return kResultOk; }
ResultCode ReadNothing() { return kResultOk; }

ResultCode SkipBytes(int32_t count, FileHandle file) {
    uint8_t scratch[256];
    // Counts below 1 skip nothing; the bytes are read and dropped in 256-byte pieces.
    for (int32_t left = count; left > 0; left -= 256) {
        ResultCode r = ReadAll(file, scratch, left < 256 ? left : 256);
        if (r != kResultOk) return r;
    }
    return kResultOk;
}

// 0x11223344 becomes 0x44332211.
uint32_t SwapInt32(uint32_t v) { return v >> 24 | (v >> 8 & 0xFF00u) | (v << 8 & 0xFF0000u) | v << 24; }
uint16_t SwapInt16(uint16_t v) { return uint16_t(v >> 8 | v << 8); }
void SwapInt32InPlace(uint32_t* v) { *v = SwapInt32(*v); }
void SwapInt32InPlace(int32_t* v) { *v = int32_t(SwapInt32(uint32_t(*v))); }
void SwapInt16InPlace(uint16_t* v) { *v = SwapInt16(*v); }
void SwapInt16InPlace(int16_t* v) { *v = int16_t(SwapInt16(uint16_t(*v))); }

// Must run before the first put or get; the buffer's old bytes need no clearing since both counts
// start at 0.
void BufferedFileInit(BufferedFile* f, FileHandle file) {
    f->file = file;
    f->fillCount = 0;
    f->bytesLeft = 0;
    f->readPosition = 0;
    f->error = kResultOk;
}

ResultCode BufferedPutByte(uint8_t value, BufferedFile* f) {
    f->buffer[f->fillCount++] = value;
    // The byte is stored before the check, so fillCount is back at 0 whenever it reaches 400.
    if (f->fillCount >= kBufferedFileSize) BufferedWriteHeld(f);
    return f->error;
}

ResultCode BufferedPutInt16(uint16_t value, BufferedFile* f) {
    // The first put's result can be ignored because error is sticky; 0x1234 goes out as 34 12.
    BufferedPutByte(uint8_t(value), f);
    return BufferedPutByte(uint8_t(value >> 8), f);
}

ResultCode BufferedPutInt32(uint32_t value, BufferedFile* f) {
    // 0x11223344 goes out as 44 33 22 11.
    for (int32_t i = 0; i < 4; ++i) BufferedPutByte(uint8_t(value >> (8 * i)), f);
    return f->error;
}

ResultCode BufferedFlush(BufferedFile* f) {
    // Bytes still held are not written unless this runs before the file is closed.
    if (f->fillCount > 0) BufferedWriteHeld(f);
    return f->error;
}

ResultCode BufferedFill(BufferedFile* f) {
    int64_t got = platform::ReadFile(f->file, f->buffer, kBufferedFileSize);
    // A return of 0 at end of file is not an error here; bytesLeft 0 lets BufferedGetByte mark it.
    f->bytesLeft = got < 0 ? 0 : int32_t(got);
    f->readPosition = 0;
    if (got < 0) f->error = kResultReadError;
    return got < 0 ? kResultReadError : kResultOk;
}

uint8_t BufferedGetByte(BufferedFile* f) {
    // Each get at end of file tries another read; a returned 0 looks like a data byte, so callers
    // check error.
    if (f->bytesLeft < 1) BufferedFill(f);
    if (f->bytesLeft < 1) {
        f->error = kResultReadError;
        return 0;
    }
    --f->bytesLeft;
    return f->buffer[f->readPosition++];
}

}  // namespace qf
