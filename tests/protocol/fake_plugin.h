// The test host's own small plug-in: its parameter block is a script the host tests write, and it
// reports what it saw back into the same block.
#pragma once

#include <cstdint>

#include "ground/host_abi.h"

namespace qf::fake {

constexpr uint32_t kMagic = 0x46414B45;  // "FAKE"

enum Flags : int32_t {
    kRows = 1,             // inverted copy of the filter area, one row per request
    kViaAdvanceState = 2,  // serve the requests by calling advance-state (else one per Continue)
    kUseBuffers = 4,       // a work buffer through the buffer suite for the run (heap when refused)
    kUseHandle = 8,        // new, lock, unlock and dispose a scratch handle at Start
    kReadDescriptor = 16,  // read 'Int1', 'Boo1', 'Enm1' at Start
    kWriteDescriptor = 32, // write them back at Finish
    kPollAbort = 64,       // ask the abort callback before every row
    kDisplay = 128,        // show a 2 x 2 RGB pixel map at (row 5, column 7) at Start
    kLeakBuffer = 256,     // forget to free the work buffer
    kLeakHandle = 512,     // forget to dispose the scratch handle
    kFirstRowAtStart = 1024,  // with kRows: Start serves the first row's request by advance-state and leaves it
};

struct Request {
    Rect16 in, out, mask;
    int16_t inLo, inHi, outLo, outHi;
    int32_t inputRate, maskRate;
    int16_t inputPadding, outputPadding, maskPadding;
    int16_t invert;  // 1: output = maximum - input (same rectangle sizes)
};

struct Script {
    uint32_t magic;
    int32_t flags;
    int32_t bufferBytes;
    int32_t requestCount;
    Request requests[8];
    // Written by the plug-in.
    int32_t calls[6];
    int32_t descriptorInteger;
    int32_t descriptorBoolean;
    uint32_t descriptorEnum;
    int32_t keysRead;
    uint32_t keysAfterRead[3];  // the key list as the host left it
    int32_t bufferSource;  // 1 host buffer, 2 heap fallback, 0 none
    int32_t row;
    int32_t requestIndex;
    int16_t lastAdvanceResult;
};

}  // namespace qf::fake
