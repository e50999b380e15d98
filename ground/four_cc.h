// Four-character codes of the host interface: the first character in the top byte, so FourCC("EDky") is
// 0x45446B79. Self-contained, so the native resource generator can include it.
#pragma once

#include <cstdint>

namespace qf {

constexpr uint32_t FourCC(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

}  // namespace qf
