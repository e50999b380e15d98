// The colour-wave tables and row mapper: sine tables of chosen settings, the 16-bit and float lookups, and
// rows of every format through the glue step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "filters/colorwave/colorwave_rows.h"
#include "filters/colorwave/colorwave_tables.h"
#include "image/accessors.h"
#include "image/kernel_table.h"
#include "tests/unit/shell_test_support.h"

namespace qf {
namespace {

// From tests/tools/colorwave_expected.py (an independent model of the tables and lookups).
struct Setting {
    // A channel's four words, in the order cycles, phase, shift, amplitude.
    int32_t cycles, phase, shift, amplitude;
};
// The model's chosen settings: cycles from 0 to 25, phases at -100, 0 and 50, and shifts of both
// signs up to 99.
const Setting kSettings[] = {{0, 37, 20, 50}, {1, 0, 0, 100}, {5, 25, -30, 60},
                             {25, -100, 10, 90}, {1, 50, 99, 100}, {3, -73, -45, 55}};
const int32_t kIndices[12] = {0, 1, 63, 64, 100, 127, 128, 191, 192, 200, 254, 255};
// Entries of each setting's 8-bit table at kIndices. Row 0 equals the indices, so cycles 0 gives
// the identity table even with phase 37, shift 20 and amplitude 50.
const int32_t kEntries[6][12] = {
    {0, 1, 63, 64, 100, 127, 128, 191, 192, 200, 254, 255},
    {127, 124, 0, 0, 47, 125, 129, 254, 254, 252, 130, 127},
    {35, 42, 138, 144, 23, 146, 139, 36, 30, 16, 28, 35},
    {140, 206, 242, 253, 32, 175, 105, 26, 37, 68, 73, 140},
    {125, 125, 0, 252, 154, 126, 126, 252, 0, 25, 125, 125},
    {30, 26, 130, 127, 0, 107, 111, 11, 14, 47, 35, 30},
};
// 16-bit samples run up to 32768; for cycles 0, row 0 of kDeepValues equals the samples.
const int32_t kDeepSamples[12] = {0, 1, 127, 128, 129, 4000, 16384, 16385, 32639, 32640, 32767, 32768};
const int32_t kDeepValues[6][12] = {
    {0, 1, 127, 128, 129, 4000, 16384, 16385, 32639, 32640, 32767, 32768},
    {16320, 16317, 15939, 15936, 15933, 4979, 16320, 16324, 16707, 16704, 16323, 16320},
    {4498, 4505, 5387, 5394, 5401, 12317, 18312, 18305, 3596, 3602, 4491, 4498},
    {17990, 18056, 26372, 26438, 26492, 22558, 17990, 17920, 9360, 9414, 17923, 17990},
    {16063, 16063, 16063, 16063, 16063, 11404, 16191, 16191, 16063, 16063, 16063, 16063},
    {3855, 3851, 3347, 3343, 3339, 6764, 14007, 14011, 4500, 4495, 3860, 3855},
};
// Float samples in [0, 1], with both ends included.
const float kFloatSamples[6] = {0.0f, 0.25f, 0.5f, 0.731f, 0.999f, 1.0f};
const float kFloatValues[6][6] = {
    {0.0f, 0.25f, 0.5f, 0.731000006f, 0.999000013f, 1.0f},
    {0.498039216f, 0.0f, 0.498039216f, 0.993745089f, 0.501039147f, 0.498039216f},
    {0.137254909f, 0.558823526f, 0.558823526f, 0.291588187f, 0.130254999f, 0.137254909f},
    {0.549019635f, 0.981372535f, 0.549019635f, 0.972254813f, 0.482020468f, 0.549019635f},
    {0.490196079f, 0.741176486f, 0.494117647f, 0.934176505f, 0.490196079f, 0.490196079f},
    {0.117647059f, 0.500980377f, 0.427450985f, 0.00550981006f, 0.122646995f, 0.117647059f},
};

// The tables of one render, with every channel's words.
struct Tables {
    // Each channel's 8-bit table, indexed by an 8-bit sample.
    uint8_t sine[kWaveChannels][kSineEntries];
    // Each channel's 16-bit table, indexed by a 16-bit sample (the tests read it at indices up to
    // 65535), held on the heap as one block of kWaveChannels rows.
    std::unique_ptr<uint16_t[][kDeepEntries]> deep{new uint16_t[kWaveChannels][kDeepEntries]};
    ColorWavePlan plan{};

    // Only each channel's four words are set; every other word stays zero.
    explicit Tables(const Setting (&channels)[3]) {
        int32_t words[kParameterWords] = {};
        for (int32_t c = 0; c < kWaveChannels; ++c) {
            words[WaveCyclesWord(c)] = channels[c].cycles;
            words[WavePhaseWord(c)] = channels[c].phase;
            words[WaveShiftWord(c)] = channels[c].shift;
            words[WaveAmplitudeWord(c)] = channels[c].amplitude;
        }
        // Fills the 8-bit tables, the 16-bit tables and the plan that the row mappers take.
        PlanColorWaveRender(words, sine, deep.get(), &plan);
    }
};

TEST(ColorWaveTables, ChosenSettingsGiveTheModelsEntries) {
    // Each channel reads its own four words: red takes setting i, green i + 1, blue i + 2.
    for (int32_t i = 0; i < 6; ++i) {
        // Rotating the settings gives each channel a different setting, so a mapper reading
        // another channel's words would get the wrong entries.
        const Setting channels[3] = {kSettings[i], kSettings[(i + 1) % 6], kSettings[(i + 2) % 6]};
        const Tables t(channels);
        for (int32_t c = 0; c < kWaveChannels; ++c) {
            const int32_t s = (i + c) % 6;
            for (int32_t k = 0; k < 12; ++k) {
                EXPECT_EQ(t.sine[c][kIndices[k]], kEntries[s][k]) << "setting " << s << " entry " << kIndices[k];
                // DeepLookup works from the 8-bit table alone, and the built 16-bit table must
                // hold the same values at the same samples.
                EXPECT_EQ(DeepLookup(t.sine[c], kDeepSamples[k]), kDeepValues[s][k])
                    << "setting " << s << " sample " << kDeepSamples[k];
                EXPECT_EQ(t.deep[c][size_t(kDeepSamples[k])], kDeepValues[s][k]);
            }
            // The float lookups must match the model bit for bit, not just closely.
            for (int32_t k = 0; k < 6; ++k)
                EXPECT_EQ(FloatLookup(t.sine[c], kFloatSamples[k]), kFloatValues[s][k])
                    << "setting " << s << " sample " << kFloatSamples[k];
        }
    }
}

TEST(ColorWaveTables, EveryTableOfAGridAsTheModelMakesIt) {
    // Every cycles value with a grid of phases, shifts and amplitudes (wrapping ones too): a fingerprint of all
    // their entries, which the model computes with its own sine, so both builds' runtimes are held to it.
    uint64_t h = 14695981039346656037ull;
    // 26 cycles × 8 phases × 5 shifts × 3 amplitudes = 3120 tables, hashed in this order.
    for (int32_t cycles = 0; cycles <= 25; ++cycles)
        for (int32_t phase : {-100, -50, -1, 0, 1, 33, 50, 100})
            for (int32_t shift : {-99, -40, 0, 25, 99})
                for (int32_t amplitude : {1, 50, 100}) {
                    int32_t words[kParameterWords] = {};
                    words[81] = cycles;
                    words[82] = phase;
                    words[83] = shift;
                    words[84] = amplitude;
                    uint8_t tables[kWaveChannels][kSineEntries];
                    // Only red's words are set, so only tables[0] is hashed.
                    BuildColorWaveSineTables(words, tables);
                    for (uint8_t byte : tables[0]) h = (h ^ byte) * 1099511628211ull;
                }
    // One value covers all 3120 × 256 bytes, so any entry that differs from the model changes it.
    EXPECT_EQ(h, 0xb2a3c461541aa340ull);
}

TEST(ColorWaveTables, SixteenBitLookupIsExactForTheIdentityAndRisesWithItsTable) {
    uint8_t identity[256], rising[256], top[256];
    for (int32_t i = 0; i < 256; ++i) {
        identity[i] = uint8_t(i);
        // i * i / 255 is 0 for i up to 15, so the table is flat at first and then rises.
        rising[i] = uint8_t(i * i / 255);  // a curve that stays flat in places
        top[i] = 255;
    }
    int32_t previous = -1;
    // Walks every sample up to kDeepTop. The identity table must give each sample back exactly,
    // the rising table must never fall, and the all-255 table must give the top.
    for (int32_t v = 0; v <= kDeepTop; ++v) {
        ASSERT_EQ(DeepLookup(identity, v), v);
        const int32_t r = DeepLookup(rising, v);
        // The result must not decrease, even across the table's flat stretch.
        ASSERT_GE(r, previous) << v;
        previous = r;
        ASSERT_EQ(DeepLookup(top, v), kDeepTop);
    }
    // Samples outside 0..32768 take the ends.
    EXPECT_EQ(DeepLookup(rising, -7), DeepLookup(rising, 0));
    EXPECT_EQ(DeepLookup(rising, 40000), kDeepTop);
    EXPECT_EQ(DeepLookup(identity, 65535), kDeepTop);
    // The table a render builds covers every value a sample can hold.
    std::vector<uint16_t> deep(kDeepEntries);
    // BuildDeepTable fills every index up to 65535, beyond kDeepTop, where the lookup holds the
    // top value.
    BuildDeepTable(rising, deep.data());
    for (int32_t v : {0, 129, 32767, 32768, 32769, 40000, 65535})
        EXPECT_EQ(deep[size_t(v)], DeepLookup(rising, v)) << v;
}

TEST(ColorWaveTables, FloatLookupIsExactForTheIdentityAndHeldAtTheEnds) {
    uint8_t identity[256], t[256];
    for (int32_t i = 0; i < 256; ++i) {
        identity[i] = uint8_t(i);
        // 200 - i / 2 falls from 200 at index 0 to 73 at index 255, so the two ends can be told
        // apart.
        t[i] = uint8_t(200 - i / 2);
    }
    // The identity table must return each float exactly, including values between table steps such
    // as 1/3.
    for (float v : {0.0f, 1e-7f, 0.1f, 1.0f / 3.0f, 0.5f, 0.6180339f, 0.99999994f, 1.0f})
        EXPECT_EQ(FloatLookup(identity, v), v) << v;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Values above 1 and +inf hold the top entry, 73; values below 0, -inf and NaN hold the bottom
    // entry, 200.
    const struct { float v, expected; } ends[] = {
        {1.5f, 73 / 255.0f}, {inf, 73 / 255.0f}, {-0.25f, 200 / 255.0f}, {-inf, 200 / 255.0f}, {nan, 200 / 255.0f},
    };
    for (auto e : ends) EXPECT_FLOAT_EQ(FloatLookup(t, e.v), e.expected) << e.v;
}

// --- Rows. ---

constexpr Setting kIdentity = {0, 55, -30, 40};
// The default channel setting; its table is kEntries[1].
constexpr Setting kDefaults = {1, 0, 0, 100};

// The top sample value for each depth: 255 for 8 bits, 32768 for 16, and 65535 otherwise.
int32_t Maximum(GlueDepth depth) { return depth == kGlueDepth8 ? 255 : (depth == kGlueDepth16 ? 32768 : 65535); }

// A glue plan built by hand for one row format: depth, grey or colour, with or without
// transparency, a glue mode and an output target.
struct RowGlue {
    int32_t tent[256];
    GluePlan plan{};
    RowGlue(GlueDepth depth, bool colour, bool alpha, int32_t mode, int32_t target = kTargetHost) {
        // The plan keeps a pointer to this object's tent array, so a copied RowGlue's plan would
        // still point at the original's table.
        FillGlueTentTable(tent);
        plan.depth = depth;
        plan.maximum = Maximum(depth);
        // Float rows keep a scale of 1.0, the unit scale.
        plan.scale = depth == kGlueDepth8 ? 255.0f : (depth == kGlueDepth16 ? 32768.0f : 1.0f);
        plan.inverseMaximum = float(1.0 / plan.maximum);
        plan.glueMode = mode;
        plan.target = target;
        plan.transparency = alpha;
        plan.threeChannel = colour;
        plan.greySource = !colour;
        // Colour rows have three samples per pixel and grey rows one, plus one for transparency: 1
        // to 4 in all.
        plan.inputStride = plan.outputStride = (colour ? 3 : 1) + (alpha ? 1 : 0);
        // Transparency comes right after the colour samples: index 3 for colour and 1 for grey.
        plan.alphaIndex = colour ? 3 : 1;
        plan.tentTable = tent;
    }
};

// A row of width pixels whose samples run through the format's range and whose transparency varies.
template <typename Sample>
std::vector<Sample> SourceRow(const RowGlue& g, int32_t width) {
    std::vector<Sample> row(size_t(width) * size_t(g.plan.inputStride));
    uint32_t state = 12345;
    for (size_t i = 0; i < row.size(); ++i) {
        // A linear congruential step with the common constants 1103515245 and 12345, started from
        // a fixed seed so every row repeats from run to run.
        state = state * 1103515245u + 12345u;
        if constexpr (std::is_same_v<Sample, float>) {
            // The top 24 bits of the state divided by 2^24 give a float in [0, 1).
            row[i] = float(state >> 8) / float(1 << 24);
        } else {
            // steps is the number of values the depth can hold: 256, or 32769 at 16 bits.
            const int32_t steps = g.plan.maximum + 1;
            // Every value once per channel at 16 bits, shuffled colours at 8 bits.
            row[i] = Sample((int32_t(i / size_t(g.plan.inputStride)) * 7 + int32_t(i % size_t(g.plan.inputStride)) *
                                                                                 int32_t(state >> 20)) % steps);
        }
    }
    return row;
}

template <typename Sample>
void MapRow(const Tables& t, const RowGlue& g, const std::vector<Sample>& in, std::vector<Sample>& out, int32_t width) {
    // The mappers take rows as bytes, and the sample type selects which mapper to call, always
    // with row index 0.
    const auto* from = reinterpret_cast<const uint8_t*>(in.data());
    auto* to = reinterpret_cast<uint8_t*>(out.data());
    if constexpr (std::is_same_v<Sample, uint8_t>) MapColorWaveRow8(t.plan, g.plan, 0, from, to, width);
    else if constexpr (std::is_same_v<Sample, uint16_t>) MapColorWaveRow16(t.plan, g.plan, 0, from, to, width);
    else MapColorWaveRowFloat(t.plan, g.plan, 0, from, to, width);
}

template <typename Sample>
void ExpectIdentityLeavesRow(GlueDepth depth) {
    for (bool colour : {true, false}) {
        for (bool alpha : {false, true}) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << " colour " << colour << " alpha " << alpha);
            const RowGlue g(depth, colour, alpha, 1);
            // Cycles 0 gives the identity table whatever the other three words, so each of the
            // three channels is an identity table with different phase, shift and amplitude.
            const Setting identity[3] = {kIdentity, {0, -100, 99, 100}, {0, 0, 0, 1}};
            const Tables t(identity);
            // At 16 bits the row is kDeepTop + 1 pixels wide, one pixel per value on the 16-bit
            // scale.
            const int32_t width = depth == kGlueDepth16 ? kDeepTop + 1 : 777;
            const std::vector<Sample> in = SourceRow<Sample>(g, width);
            // The output starts filled with 7, so any sample the mapper failed to write would
            // differ.
            std::vector<Sample> out(in.size(), Sample(7));
            MapRow(t, g, in, out, width);
            // Compares bytes, transparency included; for float rows this needs the lookup to
            // return the identity exactly.
            EXPECT_EQ(std::memcmp(in.data(), out.data(), in.size() * sizeof(Sample)), 0);
        }
    }
}

TEST(ColorWaveRows, IdentityTablesLeaveEveryFormatUnchanged) {
    ExpectIdentityLeavesRow<uint8_t>(kGlueDepth8);
    ExpectIdentityLeavesRow<uint16_t>(kGlueDepth16);
    ExpectIdentityLeavesRow<float>(kGlueDepthFloat);
}

TEST(ColorWaveRows, DefaultsMapTheStatedEntries) {
    const RowGlue g(kGlueDepth8, true, false, 1);
    const Setting defaults[3] = {kDefaults, kDefaults, kDefaults};
    const Tables t(defaults);
    const uint8_t samples[8] = {0, 63, 64, 127, 128, 191, 192, 255};
    // These are kEntries[1] at the same indices, so with glue mode 1 the table outputs come
    // through unchanged.
    const uint8_t mapped[8] = {127, 0, 0, 125, 129, 254, 254, 127};
    std::vector<uint8_t> in(24), out(24);
    // Grey pixels in colour form, so all three channels read the same sample.
    for (int32_t x = 0; x < 8; ++x) in[size_t(3 * x)] = in[size_t(3 * x + 1)] = in[size_t(3 * x + 2)] = samples[x];
    MapColorWaveRow8(t.plan, g.plan, 0, in.data(), out.data(), 8);
    for (int32_t x = 0; x < 8; ++x)
        for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(out[size_t(3 * x + k)], mapped[x]) << x;
}

// What one pixel becomes: each channel through its table, grey hosts reduced, glued against the source.
template <typename Sample>
void ExpectedPixel(const Tables& t, const RowGlue& g, const Sample* p, Sample* expected) {
    const bool grey = g.plan.greySource;
    // A grey source feeds its one sample to all three channels.
    const int32_t s[3] = {p[0], grey ? p[0] : p[1], grey ? p[0] : p[2]};
    int32_t e[3];
    // 8-bit samples index the 8-bit table, and 16-bit samples index the deep table.
    for (int32_t c = 0; c < 3; ++c) e[c] = g.plan.depth == kGlueDepth8 ? t.sine[c][s[c]] : t.deep[c][size_t(s[c])];
    // For a grey host, the grey of the three mapped channels goes into e[0].
    if (grey) e[0] = GreyOfColour(e[0], e[1], e[2]);
    // The glue combines the mapped values e with the source samples s; only the 8-bit glue also
    // takes the tent table.
    if (g.plan.depth == kGlueDepth8) ApplyGlueMode8(g.plan.glueMode, e, s, g.tent);
    else ApplyGlueMode16(g.plan.glueMode, e, s);
    for (int32_t c = 0; c < (grey ? 1 : 3); ++c) expected[c] = Sample(e[c]);
    // Transparency is copied from the source, neither mapped nor glued.
    if (g.plan.transparency) expected[g.plan.alphaIndex] = p[g.plan.alphaIndex];
}

template <typename Sample>
void ExpectGluedRows(GlueDepth depth) {
    const Setting channels[3] = {kSettings[2], kSettings[3], kSettings[5]};
    // Modes 1, 7, 9, 26 and 45, plus 0 and 63, which lie outside the 1..62 the dice draw from.
    for (int32_t mode : {1, 7, 9, 26, 45, 0, 63}) {
        for (bool colour : {true, false}) {
            for (bool alpha : {false, true}) {
                SCOPED_TRACE(testing::Message() << "depth " << depth << " mode " << mode << " colour " << colour
                                                << " alpha " << alpha);
                const RowGlue g(depth, colour, alpha, mode);
                const Tables t(channels);
                const int32_t width = 300;
                const std::vector<Sample> in = SourceRow<Sample>(g, width);
                std::vector<Sample> out(in.size());
                MapRow(t, g, in, out, width);
                std::vector<Sample> expected(in.size());
                const size_t step = size_t(g.plan.inputStride);
                for (size_t x = 0; x < size_t(width); ++x) ExpectedPixel(t, g, &in[x * step], &expected[x * step]);
                ASSERT_EQ(out, expected);
            }
        }
    }
}

TEST(ColorWaveRows, ChannelsThroughTheirTablesAndTheGlueModeKeepingTransparency) {
    ExpectGluedRows<uint8_t>(kGlueDepth8);
    // Float rows are left out here because they are expected to skip the glue.
    ExpectGluedRows<uint16_t>(kGlueDepth16);
}

TEST(ColorWaveRows, FloatIsMappedOnTheUnitScaleWithoutGlue) {
    for (bool colour : {true, false}) {
        // Glue mode 9 is set, yet float rows are expected to come straight from FloatLookup with
        // no glue.
        const RowGlue g(kGlueDepthFloat, colour, true, 9);
        const Setting channels[3] = {kSettings[1], kSettings[2], kSettings[4]};
        const Tables t(channels);
        const int32_t step = g.plan.inputStride;
        // Two values outside [0, 1] and two inside; rotating by x + k gives each channel of a
        // pixel a different one.
        const float values[4] = {1.5f, -0.2f, 0.731f, 0.25f};
        std::vector<float> in(size_t(4 * step)), out(in.size());
        for (int32_t x = 0; x < 4; ++x) {
            for (int32_t k = 0; k < step; ++k) in[size_t(x * step + k)] = values[(x + k) % 4];
            // Transparency is overwritten with 0, 0.125, 0.25 and 0.375 to check that it passes
            // through unchanged.
            in[size_t(x * step + g.plan.alphaIndex)] = 0.125f * float(x);
        }
        MapColorWaveRowFloat(t.plan, g.plan, 0, reinterpret_cast<const uint8_t*>(in.data()),
                             reinterpret_cast<uint8_t*>(out.data()), 4);
        for (int32_t x = 0; x < 4; ++x) {
            const float* p = &in[size_t(x * step)];
            float e[3];
            for (int32_t c = 0; c < 3; ++c) e[c] = FloatLookup(t.sine[c], colour ? p[c] : p[0]);
            if (colour) {
                for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(out[size_t(x * step + c)], e[c]) << x << " " << c;
            } else {
                // A grey row stores only the grey of the three lookups.
                EXPECT_EQ(out[size_t(x * step)], GreyOfColourFloat(e[0], e[1], e[2])) << x;
            }
            EXPECT_EQ(out[size_t(x * step + g.plan.alphaIndex)], 0.125f * float(x));
        }
        // 1.5 is held at the table's top, -0.2 at its bottom.
        EXPECT_EQ(FloatLookup(t.sine[0], 1.5f), t.sine[0][255] / 255.0f);
        EXPECT_EQ(FloatLookup(t.sine[0], -0.2f), t.sine[0][0] / 255.0f);
    }
}

TEST(ColorWaveRows, ExportsGoToTheCaptureImageKeepingTheTransparency) {
    // The export's source row comes in the host's layout; the glue step writes the capture image.
    test::ShellFixture f;
    // The capture buffer is set up with the work images' kernel table, so the sinc kernel is built
    // into that table first.
    BuildSincKernel(&ImagesOf(f.work.get())->kernelTable);
    for (GlueDepth depth : {kGlueDepth8, kGlueDepth16}) {
        SCOPED_TRACE(depth);
        // Glue mode 9 on colour with transparency, written to the capture image instead of an
        // output row.
        RowGlue g(depth, true, true, 9, kTargetCapture);
        const Setting channels[3] = {kSettings[1], kSettings[3], kSettings[5]};
        const Tables t(channels);
        ImageBuffer capture;
        InitImageBuffer(&capture, f.host.bufferProcs, &ImagesOf(f.work.get())->kernelTable);
        // A 5 × 2 capture image of the RGBA pixel kind for the depth.
        ASSERT_TRUE(CreateImageBuffer(&capture, 5, 2, depth == kGlueDepth8 ? kPixelRGBA8 : kPixelRGBA16, 0, false));
        g.plan.capture = &capture;
        const int32_t top = Maximum(depth);
        std::vector<uint16_t> source(20);
        // Each pixel's samples are fractions of the depth's top, so at 8 bits they fit in a byte;
        // for example, x = 2 gives 127, 128, 85 and 102.
        for (int32_t x = 0; x < 5; ++x) {
            const uint16_t p[4] = {uint16_t(x * top / 4), uint16_t(top - x * top / 4), uint16_t(top / 3),
                                   uint16_t(x * top / 5)};
            std::copy(p, p + 4, source.begin() + 4 * x);
        }
        // Each 16-bit value is narrowed to one byte, so the 8-bit row has four bytes per pixel.
        const std::vector<uint8_t> bytes(source.begin(), source.end());
        // Row 1 with a null output row: the mapper writes into the capture image at y = 1.
        if (depth == kGlueDepth8) MapColorWaveRow8(t.plan, g.plan, 1, bytes.data(), nullptr, 5);
        else MapColorWaveRow16(t.plan, g.plan, 1, reinterpret_cast<const uint8_t*>(source.data()), nullptr, 5);
        for (int32_t x = 0; x < 5; ++x) {
            const uint16_t* p = &source[size_t(4 * x)];
            int32_t e[3], s[3] = {p[0], p[1], p[2]};
            for (int32_t c = 0; c < 3; ++c) e[c] = depth == kGlueDepth8 ? t.sine[c][p[c]] : t.deep[c][p[c]];
            if (depth == kGlueDepth8) ApplyGlueMode8(9, e, s, g.tent);
            else ApplyGlueMode16(9, e, s);
            int32_t got[4];
            // Reads back the four samples of pixel (x, 1) whatever the capture's pixel kind.
            GetPixelAnyKind(x, 1, &capture, 0, &got[0], &got[1], &got[2], &got[3]);
            for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(got[c], e[c]) << x << " " << c;
            // Transparency is kept from the source.
            EXPECT_EQ(got[3], p[3]) << x;
        }
        FreeImageBuffer(&capture);
    }
}

}  // namespace
}  // namespace qf
