// Result codes the framework stores through the host's result pointer.
#pragma once

#include <cstdint>

namespace qf {

using ResultCode = int16_t;

enum : ResultCode {
    kResultOk = 0,
    kResultCannotRun = 1,
    kResultNoWorkBuffers = 3,
    kResultFileNotOpened = 99,
    kResultNoWorkImage = 999,
    kResultReadError = -19,
    kResultWriteError = -20,
    kResultOutOfMemory = -108,
    kResultCancelled = -128,
    kResultBadSelector = -30100,
};

}  // namespace qf
