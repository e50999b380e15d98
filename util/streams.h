// Unbuffered readers and writers of the framework's file formats (integers big-endian unless the name says
// LE), byte swapping, and the 400-byte buffered writer and reader.
// Reads give kResultReadError (-19) when the system call fails or delivers fewer bytes than asked; a reader
// then leaves its variable unchanged. Writes give kResultWriteError (-20) when not every byte was written.
#pragma once

#include <cstdint>

#include "util/files.h"
#include "util/result_codes.h"

namespace qf {

enum : ResultCode {
    kResultReadRefused = 999,  // ReadInt32BEOrRefuse told to refuse
};

// count: in, the bytes to move; out, the bytes moved.
ResultCode WriteBuffer(FileHandle file, int32_t* count, const void* data);
ResultCode ReadBuffer(FileHandle file, int32_t* count, void* buffer);
ResultCode ReadBytes(FileHandle file, void* buffer, int32_t count);

ResultCode WriteInt32BE(int32_t value, FileHandle file);
ResultCode WriteInt32LE(int32_t value, FileHandle file);
ResultCode WriteInt16BE(int16_t value, FileHandle file);
ResultCode WriteByte(uint8_t value, FileHandle file);
// count zero bytes; nothing for a count below 1.
ResultCode WriteZeroBytes(int16_t count, FileHandle file);
// trunc(value x 100000) as a big-endian int32, limited to the int32 range (NaN writes 0).
ResultCode WriteFixedBE(float value, FileHandle file);
ResultCode WriteFloatBE(float value, FileHandle file);
ResultCode WriteFloatLE(float value, FileHandle file);
// Without / with the terminator; kResultFileNotOpened for a null string.
ResultCode WriteCString(const char* s, FileHandle file);
ResultCode WriteCStringTerminated(const char* s, FileHandle file);

ResultCode ReadInt32BE(int32_t* value, FileHandle file);
ResultCode ReadInt32BEOrRefuse(int32_t* value, FileHandle file, int32_t unused, uint8_t refuse);
ResultCode ReadInt16BE(int16_t* value, FileHandle file);
ResultCode ReadByte(uint8_t* value, FileHandle file);
// 0..255, or -1 when no byte arrives.
int32_t ReadByteOrEOF(FileHandle file);
ResultCode ReadFixedBE(float* value, FileHandle file);
ResultCode ReadFloatBE(float* value, FileHandle file);
ResultCode ReadFloatLE(float* value, FileHandle file);
// Empties the buffer; mode 2 then refuses (kResultFileNotOpened), any other mode reads the n-byte field and
// its terminator (n + 1 bytes). The buffer always ends terminated at n.
ResultCode ReadStringField(char* buffer, int32_t n, FileHandle file, int32_t unused, int16_t mode);
// Stands in for ReadInt32BE when a settings reader runs without reading.
ResultCode ReadNothing(int32_t* value, FileHandle file);
ResultCode ReadNothing();
ResultCode SkipBytes(int32_t count, FileHandle file);

uint32_t SwapInt32(uint32_t value);
uint16_t SwapInt16(uint16_t value);
void SwapInt32InPlace(uint32_t* value);
void SwapInt32InPlace(int32_t* value);
void SwapInt16InPlace(uint16_t* value);
void SwapInt16InPlace(int16_t* value);

constexpr int32_t kBufferedFileSize = 400;

// A buffered writer or reader over one file, never both. The first failure sticks in error (-20 writing,
// -19 reading); after a failed write nothing more is written, so a short file is never taken for a whole one.
struct BufferedFile {
    uint8_t buffer[kBufferedFileSize];
    int32_t fillCount;     // writing: bytes held
    int32_t bytesLeft;     // reading: bytes not yet handed out
    int32_t readPosition;  // reading: next byte to hand out
    FileHandle file;
    ResultCode error;
};

void BufferedFileInit(BufferedFile* f, FileHandle file);
// The puts return the record's error so far.
ResultCode BufferedPutByte(uint8_t value, BufferedFile* f);
// Least significant byte first: pass values through SwapInt16 / SwapInt32 to store them big-endian.
ResultCode BufferedPutInt16(uint16_t value, BufferedFile* f);
ResultCode BufferedPutInt32(uint32_t value, BufferedFile* f);
// Writes what is held; returns the record's error (kResultWriteError when any write failed).
ResultCode BufferedFlush(BufferedFile* f);
ResultCode BufferedFill(BufferedFile* f);
// The next byte; 0 once the file is exhausted (error then holds kResultReadError).
uint8_t BufferedGetByte(BufferedFile* f);

}  // namespace qf
