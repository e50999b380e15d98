/*
 * Checks the runtime-compatible linear congruential generator and the draws built on it, the Rule
 * 30 generator on a 32-cell ring, the jitter helpers that move colour components by random
 * amounts, and the name given to random settings. The CrtRand-based tests call CrtSeed first
 * because the generator keeps one shared state, so every result depends on the seed and on the
 * number of earlier draws. ReferenceCrt replays the same recurrence separately, so the expected
 * values come from a second implementation and not from the code under test. The Rule 30 tests
 * pack the four state bytes into one word and compare it with a ring reference step by step.
 */
#include "ground/parameters.h"
#include "util/random.h"

#include <gtest/gtest.h>

#include <cstring>

#include "shell_test_support.h"

namespace qf {
namespace {

// The runtime generator's sequence, computed independently.
struct ReferenceCrt {
    // The whole 32-bit word is the state, and unsigned arithmetic wraps it modulo 2^32.
    uint32_t state;
    int32_t Next() {
        state = state * 214013u + 2531011u;
        // Only bits 16..30 of the new state are returned, so every value is in 0..32767; for seed
        // 1 the state becomes 2745024 and 2745024 >> 16 = 41, the first expected value below.
        return int32_t((state >> 16) & 0x7FFF);
    }
};

// A seed whose first RandomInRange(0, 255) draw is r.
uint32_t SeedGivingFirstDraw(int32_t r) {
    // The loop has no other exit, so it relies on some seed producing r; the tests pass only 0 and
    // 255.
    for (uint32_t seed = 0;; ++seed) {
        ReferenceCrt ref{seed};
        // With lower bound 0 and mask 255 no draw can exceed 255, so RandomInRange(0, 255) keeps
        // its first draw and this single step predicts it.
        if (((ref.Next() >> 4) & 255) == r) return seed;
    }
}

TEST(CrtRandom, MatchesTheWindowsRuntimeSequence) {
    const int32_t afterSeed1[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    CrtSeed(1);
    for (int32_t want : afterSeed1) EXPECT_EQ(CrtRand(), want);
    // For seed 0 the state becomes 2531011, and 2531011 >> 16 = 38.
    CrtSeed(0);
    EXPECT_EQ(CrtRand(), 38);
    CrtSeed(0xDEADBEEF);
    ReferenceCrt ref{0xDEADBEEF};
    for (int32_t i = 0; i < 1000; ++i) {
        int32_t v = CrtRand();
        ASSERT_EQ(v, ref.Next());
        ASSERT_LE(v, kCrtRandMax);
    }
}

TEST(CrtRandom, LowBitMask) {
    // Each expected value is the smallest mask of the form 2^k - 1 that is at least the input,
    // e.g. 4 -> 7 and 256 -> 511; 0 and negative inputs give 1, and 1 << 30 gives 2^31 - 1.
    const int32_t cases[][2] = {{0, 1},   {1, 1},   {2, 3},        {3, 3},          {4, 7},         {8, 15},
                                {255, 255}, {256, 511}, {-5, 1}, {1 << 30, 2147483647}, {2147483647, 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(LowBitMask(c[0]), c[1]) << c[0];
}

TEST(CrtRandom, RandomInRangeDrawsElevenBitsThroughTheMask) {
    CrtSeed(7);
    // Equal bounds give a span of 0 and a mask of 1, so draws are 5 or 6 and the retry throws away
    // every 6.
    for (int32_t i = 0; i < 200; ++i) EXPECT_EQ(RandomInRange(5, 5), 5);

    // Every draw is ((rand() >> 4) AND mask) + a, repeated until it is at most b.
    struct Case {
        // The mask column is LowBitMask of the span after ordering: 9..1 spans 8 -> 15, -3..3
        // spans 6 -> 7.
        int32_t a, b, mask;
    } cases[] = {{0, 255, 255}, {9, 1, 15}, {-3, 3, 7}, {0, 10000, 16383}, {100, 101, 1}};
    for (const Case& c : cases) {
        CrtSeed(12345);
        ReferenceCrt ref{12345};
        // Reversed bounds are expected to behave like the ordered pair.
        int32_t lo = c.a < c.b ? c.a : c.b, hi = c.a < c.b ? c.b : c.a;
        bool seen[2048] = {};
        for (int32_t i = 0; i < 4000; ++i) {
            int32_t want;
            // A 15-bit value shifted right by 4 keeps 11 bits, so even mask 16383 yields at most
            // 2047 above lo.
            do want = ((ref.Next() >> 4) & c.mask) + lo;
            while (want > hi);
            int32_t got = RandomInRange(c.a, c.b);
            ASSERT_EQ(got, want) << c.a << ".." << c.b;
            if (got - lo < 2048) seen[got - lo] = true;
        }
        // Coverage is checked only for narrow spans, where 4000 draws should reach every value.
        if (hi - lo < 64) {
            for (int32_t v = 0; v <= hi - lo; ++v) {
                EXPECT_TRUE(seen[v]) << c.a << ".." << c.b << " never gave " << lo + v;
            }
        }
    }
    CrtSeed(99);
    // This follows from the 11-bit limit: 0..10000 never yields more than 2047.
    for (int32_t i = 0; i < 5000; ++i) EXPECT_LE(RandomInRange(0, 10000), 2047);
    EXPECT_GE(RandomInRange(INT32_MIN, INT32_MAX), INT32_MIN);  // the full span neither overflows nor loops
}

// state[0] becomes the most significant byte, so cell c corresponds to bit 31 - c of the word.
uint32_t StateWord(const Rule30State& s) {
    return uint32_t(s.state[0]) << 24 | uint32_t(s.state[1]) << 16 | uint32_t(s.state[2]) << 8 | s.state[3];
}

void SetStateWord(Rule30State* s, uint32_t w) {
    s->state[0] = uint8_t(w >> 24), s->state[1] = uint8_t(w >> 16), s->state[2] = uint8_t(w >> 8), s->state[3] = uint8_t(w);
}

// Rule 30 on a 32-cell ring, bit by bit: left neighbour = next more significant bit.
uint32_t ReferenceRule30(uint32_t x) {
    // Rotating right moves each bit's more significant neighbour into its place, and bit 0
    // supplies the neighbour of bit 31.
    uint32_t left = x >> 1 | x << 31;
    uint32_t right = x << 1 | x >> 31;
    // Rule 30: new cell = left XOR (centre OR right).
    return left ^ (x | right);
}

TEST(Rule30, InitLaysOutTheSeed) {
    Rule30State s;
    // Seed 0 gives a word of 0x40, so the state is never all zero for this seed.
    Rule30Init(&s, 0);
    EXPECT_EQ(StateWord(s), 0x00000040u);
    Rule30Init(&s, 0x123456FF);
    // 0xFF + 64 = 0x13F; only the low byte 0x3F is kept and the carry is dropped.
    EXPECT_EQ(StateWord(s), 0x1234563Fu);  // low byte + 64 without carry
}

TEST(Rule30, StepIsRule30OnARing) {
    Rule30State s;
    Rule30Init(&s, 0);
    // 1 << 16 is bit 16, which is cell 15 because cells count from the most significant bit.
    SetStateWord(&s, 1u << 16);  // cell 15 alone
    ASSERT_EQ(Rule30Cell(&s, 15), 1);
    Rule30Step(&s);
    // Under Rule 30 a single live cell grows into three: cells 14, 15 and 16.
    for (int32_t cell = 0; cell < 32; ++cell) EXPECT_EQ(Rule30Cell(&s, cell), cell >= 14 && cell <= 16) << cell;

    const uint32_t starts[] = {0x00000040u, 0x80000001u, 0xFFFFFFFFu, 0x12345678u, 0x00000001u, 0x80000000u};
    for (uint32_t start : starts) {
        SetStateWord(&s, start);
        uint32_t ref = start;
        for (int32_t i = 0; i < 500; ++i) {
            // The returned bit is bit 0 of the new word, i.e. cell 31.
            int32_t bit = Rule30Step(&s);
            ref = ReferenceRule30(ref);
            ASSERT_EQ(StateWord(s), ref) << std::hex << start << " step " << i;
            ASSERT_EQ(uint32_t(bit), ref & 1);
        }
    }
}

TEST(Rule30, CollectedDraws) {
    Rule30State a, b;
    Rule30Init(&a, 2024);
    Rule30Init(&b, 2024);
    int32_t v = 0;
    // Sixteen step bits are packed most significant first; the int16 cast lets bit 15 act as the
    // sign.
    for (int32_t i = 0; i < 16; ++i) v = 2 * v + Rule30Step(&b);
    EXPECT_EQ(Rule30Next16(&a), int16_t(uint16_t(v)));
    for (int32_t i = 0; i < 2000; ++i) {
        EXPECT_GE(Rule30Next15(&a), 0);
        int32_t four = Rule30Next4(&a);
        EXPECT_TRUE(four >= 0 && four <= 15);
        float unit = Rule30NextUnit(&a);
        EXPECT_TRUE(unit >= 0.0f && unit < 1.0f);
        // The bounds are reversed here, and the result must still lie in 3..10.
        int32_t r = Rule30InRange(10, 3, &a);
        EXPECT_TRUE(r >= 3 && r <= 10);
    }
}

TEST(Jitter, WrappedMovesAndWraps) {
    CrtSeed(5);
    float value = 0.3f;
    // A zero amount leaves the value unchanged and reports no wrap.
    EXPECT_EQ(JitterWrapped(&value, 0.0f), 0);
    EXPECT_EQ(value, 0.3f);

    CrtSeed(SeedGivingFirstDraw(255));  // the largest move: +amount
    value = 0.75f;
    // The top draw moves by +0.5, and 0.75 + 0.5 = 1.25 wraps to 0.25 with a result of 1.
    EXPECT_EQ(JitterWrapped(&value, 0.5f), 1);
    EXPECT_FLOAT_EQ(value, 0.25f);

    CrtSeed(SeedGivingFirstDraw(0));  // the smallest: -amount
    value = 0.25f;
    // The bottom draw moves by -0.5, and 0.25 - 0.5 = -0.25 wraps to 0.75 with a result of -1.
    EXPECT_EQ(JitterWrapped(&value, 0.5f), -1);
    EXPECT_FLOAT_EQ(value, 0.75f);
}

TEST(Jitter, ScaledStaysWithinUnitRange) {
    CrtSeed(SeedGivingFirstDraw(255));  // factor 1.5
    float triple[3] = {0.5f, 0.9f, 0.2f};
    // Only the second component is scaled: 0.9 x 1.5 = 1.35 is clamped to 1.0. The call returns
    // the draw, 255.
    EXPECT_EQ(JitterScaled(triple, 0.5f), 255);
    EXPECT_EQ(triple[1], 1.0f);
    EXPECT_EQ(triple[0], 0.5f);
    EXPECT_EQ(triple[2], 0.2f);

    CrtSeed(SeedGivingFirstDraw(0));  // factor 0.5
    // JitterScaledThird scales the third component: 0.2 x 0.5 = 0.1, and it returns the draw 0.
    EXPECT_EQ(JitterScaledThird(triple, 0.5f), 0);
    EXPECT_FLOAT_EQ(triple[2], 0.1f);

    CrtSeed(77);
    for (int32_t i = 0; i < 500; ++i) {
        float c[3] = {0.99f, 0.95f, 0.05f};
        JitterColor(c, 0.4f, 0.5f, 0.5f);
        for (float x : c) EXPECT_TRUE(x >= 0.0f && x <= 1.0f);
    }
}

TEST(Jitter, ColorDrawsComponentsInOrder) {
    CrtSeed(31);
    float a[3] = {0.5f, 0.5f, 0.5f};
    // From one seed, JitterColor must equal the three single-component calls made in this order,
    // and its result must equal the last call's result.
    int32_t last = JitterColor(a, 0.2f, 0.3f, 0.4f);
    CrtSeed(31);
    float b[3] = {0.5f, 0.5f, 0.5f};
    JitterWrapped(&b[0], 0.2f);
    JitterScaled(b, 0.3f);
    EXPECT_EQ(JitterScaledThird(b, 0.4f), last);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
}

TEST(RandomSettings, NameCarriesThePluginExtension) {
    test::ShellFixture f;
    // Filling the buffer with 'x' and no terminator shows that the name is written with its own
    // terminator.
    std::memset(f.parameters.settingsName, 'x', sizeof f.parameters.settingsName);
    NameRandomSettings(&f.globals);
    EXPECT_STREQ(f.parameters.settingsName, "random settings.qtt");
}

}  // namespace
}  // namespace qf
