// Random numbers: the Windows C runtime's generator (our own copy, the same in both builds), ranged draws,
// the Rule-30 generator, colour jitter and the name given to random settings.
#pragma once

#include <cstdint>

namespace qf {

constexpr int32_t kCrtRandMax = 32767;

// The classic runtime generator: state = state * 214013 + 2531011, result (state >> 16) & 0x7FFF.
// Unseeded it starts as if seeded with 1. Random settings depend on this exact sequence.
void CrtSeed(uint32_t seed);
int32_t CrtRand();

// Seeds the runtime generator from the clock (seconds since 1970, low 32 bits).
void SeedRandomFromTime();
// A draw in a..b inclusive (bounds exchanged when a > b). Only 11 random bits reach the range, so at most
// a .. a + 2047 can come out.
int32_t RandomInRange(int32_t a, int32_t b);
// The smallest 2^k - 1 that is at least n; 1 for n < 2; never above 2147483647.
int32_t LowBitMask(int32_t n);

// A 32-cell ring of the Rule-30 automaton; byte 0 holds cells 0..7, cell 0 being the most significant bit.
struct Rule30State {
    uint8_t state[4];
    uint8_t inner[256];
    uint8_t lowEdge[256];
    uint8_t highEdge[256];
};

void Rule30Init(Rule30State* s, uint32_t seed);
void Rule30SeedFromClock(Rule30State* s);
// One step of all cells; the new least significant bit (cell 31).
int32_t Rule30Step(Rule30State* s);
int32_t Rule30Cell(const Rule30State* s, int32_t cell);
int16_t Rule30Next16(Rule30State* s);
int16_t Rule30Next15(Rule30State* s);
int32_t Rule30Next4(Rule30State* s);
// 23 bits scaled into [0, 1).
float Rule30NextUnit(Rule30State* s);
int32_t Rule30InRange(int32_t a, int32_t b, Rule30State* s);

// Moves value by up to +-amount and wraps it into [0, 1); returns the whole turns removed.
int32_t JitterWrapped(float* value, float amount);
// Scales component 1 (JitterScaled) or 2 (JitterScaledThird) of a colour triple by a random factor in
// [1 - amount, 1 + amount] and clamps it to [0, 1]; returns the draw (0..255).
int32_t JitterScaled(float* triple, float amount);
int32_t JitterScaledThird(float* triple, float amount);
// Component 0 wraps (a hue), components 1 and 2 scale; returns the last draw.
int32_t JitterColor(float* triple, float amount0, float amount1, float amount2);


}  // namespace qf
