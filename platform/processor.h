// What the processor offers beyond the x86-64 baseline (SSE2), asked at run time. Wider code paths are
// compiled apart (files named *_avx2.cpp) and chosen by these answers, never by the machine that built them.
#pragma once

namespace qf::platform {

// AVX2, with the operating system saving the wide registers.
bool ProcessorHasAvx2();

}  // namespace qf::platform
