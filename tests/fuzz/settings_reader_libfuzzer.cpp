// The settings reader under libFuzzer (clang builds with QF_FUZZ):
//   settings_reader_fuzzer [libFuzzer options] [corpus folder]
#include <cstdint>
#include <cstdlib>

#include "settings_reader_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!qf::fuzz::StartSettingsReaderTarget()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qf::fuzz::FuzzSettingsReader(data, size);
    return 0;
}
