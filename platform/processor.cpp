#include "platform/processor.h"

namespace qf::platform {

bool ProcessorHasAvx2() {
    // The compiler's query reads cpuid and checks that the system enables the AVX state (xgetbv).
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}

}  // namespace qf::platform
