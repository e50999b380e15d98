/*
 * Two generators live here. One is a copy of the C runtime's linear congruential rand, whose
 * single state gCrtState is shared by RandomInRange and every jitter call. The other is a Rule-30
 * ring whose state and lookup tables live in the caller's Rule30State. DrawInRange gives both the
 * same mask-and-retry loop.
 */
#include "util/random.h"

#include "platform/platform.h"
#include "util/strings.h"

namespace qf {

namespace {

// Starts at 1, so unseeded draws match those after CrtSeed(1).
uint32_t gCrtState = 1;

// New cell = left XOR (centre OR right), indexed by left * 4 + centre * 2 + right.
constexpr uint8_t kRule30[8] = {0, 1, 1, 1, 1, 0, 0, 0};

uint8_t Rule(int32_t left, int32_t centre, int32_t right) { return kRule30[left * 4 + centre * 2 + right]; }

// Draws until a candidate lies in a..b; draw() gives the raw bits before masking.
template <typename Draw>
int32_t DrawInRange(int32_t a, int32_t b, Draw draw) {
    if (a > b) {
        int32_t t = a;
        a = b;
        b = t;
    }
    int64_t range = int64_t(b) - int64_t(a);
    // Masking rather than taking a remainder keeps every value equally likely: a = 0, b = 10 gives
    // mask 15, and draws of 11..15 are drawn again.
    int32_t mask = range > INT32_MAX ? INT32_MAX : LowBitMask(int32_t(range));
    for (;;) {
        int64_t candidate = int64_t(draw() & mask) + a;
        if (candidate <= b) return int32_t(candidate);
    }
}

constexpr double kInverse255 = 0.003921568627451;

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

int32_t JitterScaledAt(float* triple, int32_t index, float amount) {
    int32_t r = RandomInRange(0, 255);
    // Amount 0.2 and r = 255 give factor 1.2, so a component of 0.9 becomes 1.08 and is clamped to
    // 1.
    double factor = double(r) * kInverse255 * (2.0 * double(amount)) + 1.0 - double(amount);
    triple[index] = Clamp01(float(factor * double(triple[index])));
    return r;
}

}  // namespace

void CrtSeed(uint32_t seed) { gCrtState = seed; }

int32_t CrtRand() {
    // Unsigned arithmetic wraps modulo 2^32; from seed 1 the state becomes 2745024, whose bits 16
    // and up give the first result 41.
    gCrtState = gCrtState * 214013u + 2531011u;
    return int32_t((gCrtState >> 16) & 0x7FFFu);
}

void SeedRandomFromTime() { CrtSeed(uint32_t(platform::UnixTime())); }

int32_t LowBitMask(int32_t n) {
    if (n < 2) return 1;
    int32_t mask = 3;
    while (mask < n && mask < INT32_MAX) mask = int32_t((int64_t(mask) << 1) | 1);
    return mask;
}

int32_t RandomInRange(int32_t a, int32_t b) {
    // CrtRand's 0..32767 shifted right by 4 leaves 0..2047, the 11 random bits that reach the
    // range.
    return DrawInRange(a, b, [] { return int32_t(int16_t(CrtRand())) >> 4; });
}

void Rule30Init(Rule30State* s, uint32_t seed) {
    // The tables do not depend on the seed; inner covers bits 1..6, and the edge tables cover bits
    // 0 and 7, whose neighbours lie in the adjacent byte.
    for (int32_t b = 0; b < 256; ++b) {
        uint8_t inner = 0;
        for (int32_t i = 1; i <= 6; ++i)
            inner |= uint8_t(Rule((b >> (i + 1)) & 1, (b >> i) & 1, (b >> (i - 1)) & 1) << i);
        s->inner[b] = inner;
        // Index: bits 1..0 of the byte with bit 7 of the next less significant byte.
        s->lowEdge[b] = Rule((b >> 1) & 1, b & 1, (b >> 7) & 1);
        // Index: bit 0 of the next more significant byte with bits 7..6 of the byte.
        s->highEdge[b] = uint8_t(Rule(b & 1, (b >> 7) & 1, (b >> 6) & 1) << 7);
    }
    s->state[0] = uint8_t(seed >> 24);
    s->state[1] = uint8_t(seed >> 16);
    s->state[2] = uint8_t(seed >> 8);
    s->state[3] = uint8_t((seed + 64u) & 255u);
}

void Rule30SeedFromClock(Rule30State* s) { Rule30Init(s, uint32_t(platform::UnixTime())); }

int32_t Rule30Step(Rule30State* s) {
    // Each new byte must come from the old generation, so neighbours are read from this copy and
    // not from state as it is rewritten.
    uint8_t old[4] = {s->state[0], s->state[1], s->state[2], s->state[3]};
    for (int32_t k = 0; k < 4; ++k) {
        uint8_t more = old[(k + 3) & 3];  // the cells form a ring: byte 0 follows byte 3
        uint8_t less = old[(k + 1) & 3];
        s->state[k] = uint8_t(s->highEdge[(more & 0x01) | (old[k] & 0xC0)] |
                              s->lowEdge[(old[k] & 0x03) | (less & 0x80)] | s->inner[old[k]]);
    }
    return s->state[3] & 1;
}

// cell >> 3 picks the byte and 7 - (cell & 7) the bit: cell 10 is bit 5 of byte 1.
int32_t Rule30Cell(const Rule30State* s, int32_t cell) { return (s->state[cell >> 3] >> (7 - (cell & 7))) & 1; }

static int32_t Rule30Bits(Rule30State* s, int32_t steps) {
    int32_t v = 0;
    // The first step's bit ends up most significant: steps yielding 1, 0, 1, 1 give 11.
    for (int32_t i = 0; i < steps; ++i) v = 2 * v + Rule30Step(s);
    return v;
}

int16_t Rule30Next16(Rule30State* s) { return int16_t(uint16_t(Rule30Bits(s, 16))); }
int16_t Rule30Next15(Rule30State* s) { return int16_t(Rule30Next16(s) & 0x7fff); }
int32_t Rule30Next4(Rule30State* s) { return Rule30Bits(s, 4); }
// At most 2^23 - 1 before scaling, so the result stays below 1.
float Rule30NextUnit(Rule30State* s) { return float(Rule30Bits(s, 23)) * 1.1920929e-7f; }

int32_t Rule30InRange(int32_t a, int32_t b, Rule30State* s) {
    return DrawInRange(a, b, [s] { return int32_t(Rule30Next16(s)); });
}

int32_t JitterWrapped(float* value, float amount) {
    int32_t r = RandomInRange(0, 255);
    float v = float(double(r) * kInverse255 * (2.0 * double(amount)) - double(amount) + double(*value));
    // For negatives it steps one lower before truncating: v = -0.3 gives n = -1 and value 0.7,
    // while v = 1.25 gives n = 1 and value 0.25.
    int32_t n = v >= 0.0f ? int32_t(v) : int32_t(v - 1.0f);
    *value = v - float(n);
    return n;
}

int32_t JitterScaled(float* triple, float amount) { return JitterScaledAt(triple, 1, amount); }
int32_t JitterScaledThird(float* triple, float amount) { return JitterScaledAt(triple, 2, amount); }

int32_t JitterColor(float* triple, float amount0, float amount1, float amount2) {
    // The three draws come from the shared sequence in this order, so a given seed always yields
    // the same colour.
    JitterWrapped(&triple[0], amount0);
    JitterScaled(triple, amount1);
    return JitterScaledThird(triple, amount2);
}


}  // namespace qf
