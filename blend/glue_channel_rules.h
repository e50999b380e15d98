// The glue modes' rules that work on one channel at a time, at 8 bits (0..255) and 16 bits (0..32768), and
// their spans: glue_modes.cpp builds them for the x86-64 baseline and glue_modes_avx2.cpp for AVX2. Everything
// here has internal linkage, so each file keeps its own copy compiled for its own instruction set and no AVX2
// code can be reached from the baseline. Both give the same values.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "blend/color.h"
#include "blend/glue.h"

namespace qf {

// The span of a mode that works channel by channel, built for AVX2: only where platform::ProcessorHasAvx2(),
// null for a mode that reads the whole pixel.
GlueSpanFunction ChannelGlueSpanAvx2(int32_t depth, int32_t mode);

namespace {

// The constants of the 8-bit rules and their 16-bit replacements: 255 and 256 become 32768, 128 becomes
// 16384, >> 8 becomes >> 15 and >> 7 becomes >> 14.
struct Scale8 {
    static constexpr int32_t kFull = 255;  // "255"
    static constexpr int32_t kOne = 256;   // "256"
    static constexpr int32_t kHalf = 128;
    static constexpr int32_t kShift = 8;
    static constexpr int32_t kHalfShift = 7;
};
struct Scale16 {
    static constexpr int32_t kFull = 32768;
    static constexpr int32_t kOne = 32768;
    static constexpr int32_t kHalf = 16384;
    static constexpr int32_t kShift = 15;
    static constexpr int32_t kHalfShift = 14;
};

template <typename K>
inline int32_t Clamp(int32_t v) {
    return v < 0 ? 0 : (v > K::kFull ? K::kFull : v);
}
inline int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

// Overlay rule O(a, k).
template <typename K>
[[gnu::always_inline]] inline int32_t Overlay(int32_t a, int32_t k) {
    if (k < K::kHalf) return (a * k) >> K::kHalfShift;
    return K::kFull - (((K::kFull - a) * (K::kFull - k)) >> K::kHalfShift);
}

// Pin rule P(a, k).
template <typename K>
inline int32_t Pin(int32_t a, int32_t k) {
    if (k < K::kHalf) return Min(a, 2 * k);
    return Max(a, 2 * k - K::kFull);
}

inline int32_t Luma(int32_t r, int32_t g, int32_t b) { return (77 * r + 150 * g + 28 * b) >> 8; }

// "vivid a" at 8 bits before its clamp.
inline int32_t VividA8Unclamped(int32_t e, int32_t s) {
    if (e < 128) return ((s - 255) * 256) / (2 * e + 1) + 255;
    return (s * 256) / (511 - 2 * e);
}

// A 16-bit value brought to 8 bits as the 16-bit "vivid a" and the capture store do.
inline int32_t To8(int32_t v) { return Min(((v + 1) >> 7) & 511, 255); }

template <typename K>
inline int32_t Superlay(int32_t e, int32_t s) {
    int32_t a = K::kFull - ((e * s) >> K::kShift);
    int32_t a2 = (a * a) >> K::kShift;
    int32_t b = K::kFull - (((K::kFull - e) * s) >> K::kShift) - e;
    int32_t b2 = (b * b) >> K::kShift;
    if (K::kFull - a2 < K::kHalf) return ((K::kFull - b2) * (K::kFull - a2)) >> K::kHalfShift;
    return K::kFull - ((b2 * a2) >> K::kHalfShift);
}

inline int32_t SoftLightUpper8(int32_t e, int32_t s) {
    return 255 - (((((255 - s) * (255 - s)) >> 8) * (e - 130) + (258 - e) * (255 - s)) >> 7);
}

// The per-channel rules written in place, shared by both depths where the 16-bit form is "by rule".
template <typename K>
inline int32_t ChannelByRule(int32_t mode, int32_t e, int32_t s) {
    switch (mode) {
        case 3: return Min(K::kFull, e + ((e * s) >> K::kShift));
        case 4: return ((K::kFull - e) * s + (K::kFull - s) * e) >> K::kShift;
        case 5: return Max(e, s);
        case 6: return Min(e, s);
        case 7: return Min(K::kFull, e + s);
        case 8: return Max(0, e - s);
        case 9: return (e * s) >> K::kShift;
        case 10: return e + (((K::kFull - e) * s) >> K::kShift);
        case 11: return Overlay<K>(s, e);
        case 12: return Overlay<K>(e, s);
        case 13: return Superlay<K>(e, s);
        case 17:
            if (e < K::kHalf) return Max(0, s + 2 * e - K::kOne);
            return Min(K::kFull, s + 2 * e - K::kFull);
        case 18: return Pin<K>(s, e);
        case 19: return Pin<K>(e, s);
        case 21: return Clamp<K>(2 * e - s);
        case 24: return K::kFull - std::abs(e + s - K::kFull);
        case 26: return std::abs(e - s);
        case 31: return Clamp<K>(((s - K::kFull) * K::kOne) / (e + 1) + K::kFull);
        case 32: return (e * e + (K::kOne - e) * s) >> K::kShift;
        case 36: return e & s;
        case 37: return e | s;
        case 38: return e ^ s;
        case 40: return Pin<K>(Pin<K>(K::kFull - e, s), Pin<K>(e, s));
        case 41: return Pin<K>(Pin<K>(K::kFull - s, e), Pin<K>(s, e));
        case 42: return Pin<K>(K::kFull - Overlay<K>(K::kFull - s, e), Overlay<K>(e, s));
        case 43: return Pin<K>(K::kFull - Overlay<K>(K::kFull - s, K::kFull - e), Overlay<K>(K::kFull - e, s));
        case 44: return Pin<K>(Overlay<K>(e, s), Overlay<K>(s, e));
        case 45: return Pin<K>(Overlay<K>(s, e), Overlay<K>(e, s));
        case 52: return e + s > K::kFull ? K::kFull : 0;
        default: return e;
    }
}

inline int32_t Channel8(int32_t mode, int32_t e, int32_t s, const int32_t* tent) {
    switch (mode) {
        case 2: {
            int32_t w = tent != nullptr ? tent[s] : (s < 128 ? 2 * s : 511 - 2 * s);
            return (w * e + (255 - w) * s) >> 8;
        }
        case 14: return ((255 - s) * e + (256 - e) * s) >> 8;
        case 20: return Clamp<Scale8>(VividA8Unclamped(e, s));
        case 25: {
            int32_t de = ((e - 128) * (e - 128)) >> 6;
            int32_t ds = ((s - 128) * (s - 128)) >> 6;
            return Clamp<Scale8>(255 - std::abs(de - ds));
        }
        case 27:
            if (e < 128) return (e * s + ((s * s) >> 8) * (128 - e)) >> 7;
            return SoftLightUpper8(e, s);
        case 30: return Clamp<Scale8>((s * 256) / (256 - e));
        case 33: return ((e - s + 256) * s) >> 8;
        case 34: return ((255 - e) * e + (e + 1) * s) >> 8;
        case 35: return ((255 - s) * e + (s + 1) * s) >> 8;
        case 39: {
            float p = float(e * s) * 1.537870048196055e-05f;
            return TruncToChannel((2.0 - double(p)) * 255.0 * double(p), 255);
        }
        case 62: {
            float f = 1.0f - float((255 - e) * (255 - s)) * 1.537870048196055e-05f;
            return TruncToChannel(double(f * f * 255.0f), 255);
        }
        default: return ChannelByRule<Scale8>(mode, e, s);
    }
}

inline int32_t Channel16(int32_t mode, int32_t e, int32_t s) {
    switch (mode) {
        case 2: {
            int32_t w = s < 16384 ? s / 2 : 16384 - s / 2;
            return (w * e + (16384 - w) * s) >> 14;
        }
        case 14: return ((32768 - e) * s + (32768 - s) * e) >> 15;
        case 20: {
            int32_t r = VividA8Unclamped(To8(e), To8(s));
            if (r < 0) return 0;
            if (r < 255) return (r << 7) | (r >> 1);
            return 32768;
        }
        case 25: {
            int32_t de = ((e - 16384) * (e - 16384)) >> 13;
            int32_t ds = ((s - 16384) * (s - 16384)) >> 13;
            return Clamp<Scale16>(32768 - std::abs(de - ds));
        }
        case 27:
            if (e < 16384) return (e * s + ((s * s) >> 15) * (16384 - e)) >> 14;
            return SoftLightUpper8(e >> 7, s >> 7) * 128;
        case 30:
            if (e == 32768) return e;
            return Clamp<Scale16>((s * 32768) / (32768 - e));
        case 33: return ((e - s + 32768) * s) >> 15;
        case 34: return ((s - e + 32768) * e) >> 15;
        case 35: return (s * s + (32768 - s) * e) >> 15;
        case 39: {
            float p = float(double(e * s) * 9.3132257462e-10);
            return TruncToChannel((2.0 - double(p)) * 32768.0 * double(p), 32768);
        }
        case 62: {
            float f = float(1.0 - double((32768 - e) * (32768 - s)) * 9.3132257462e-10);
            return TruncToChannel(double(f * f * 32768.0f), 32768);
        }
        default: return ChannelByRule<Scale16>(mode, e, s);
    }
}

// The modes WholePixel answers: they read the whole pixel or call a routine. Every other mode works on each
// channel alone, so its span is one loop over all samples.
constexpr bool IsWholePixelMode(int32_t mode) {
    switch (mode) {
        case 15: case 16: case 22: case 23: case 28: case 29: case 46: case 47: case 48: case 49: case 50: case 51:
        case 53: case 54: case 55: case 56: case 57: case 58: case 59: case 60: case 61:
            return true;
        default:
            return false;
    }
}

// A channel mode's span: one loop over every sample, each source sample held to the scale first.
template <int32_t Mode>
void ChannelSpan8(int32_t* __restrict e, const int32_t* __restrict s, int32_t count, const int32_t* tentTable) {
    for (int32_t i = 0; i < 3 * count; ++i) e[i] = Clamp<Scale8>(Channel8(Mode, e[i], Clamp<Scale8>(s[i]), tentTable));
}

template <int32_t Mode>
void ChannelSpan16(int32_t* __restrict e, const int32_t* __restrict s, int32_t count, const int32_t*) {
    for (int32_t i = 0; i < 3 * count; ++i) e[i] = Clamp<Scale16>(Channel16(Mode, e[i], Clamp<Scale16>(s[i])));
}

}  // namespace

}  // namespace qf
