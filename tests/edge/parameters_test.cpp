// The edge filter's parameter table, code maps, defaults, descriptor reading and writing and random settings.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "filters/edge/edge_definition.h"
#include "filters/edge/edge_parameters.h"
#include "ground/parameters.h"
#include "host/host.h"
#include "resources/sarnwick/sarnwick_resources.h"
#include "run/lifecycle.h"
#include "tests/unit/host_probe.h"
#include "tests/unit/shell_test_support.h"
#include "util/random.h"

namespace qf {
namespace {

TEST(EdgeCodeMaps, CodesAndValues) {
    const struct { const char* type; const char* code; uint8_t known; int32_t value; } toValue[] = {
        {"GLty", "GL62", 1, 62}, {"GLty", "GL01", 1, 1},   {"GLty", "GL63", 0, 0}, {"EDty", "ED00", 0, 0},
        {"EDty", "ED13", 1, 13}, {"EEty", "ED01", 0, 0},   {"Esty", "Es04", 1, 4}, {"ECty", "EC06", 1, 6},
        {"IQty", "IQr3", 1, 3},  {"XXty", "ED01", 0, 0},   {"EEty", "EE03", 1, 3},
    };
    for (auto c : toValue) {
        int32_t value = 77;
        EXPECT_EQ(EnumCodeToValue(FourCC(*reinterpret_cast<const char(*)[5]>(c.type)),
                                  FourCC(*reinterpret_cast<const char(*)[5]>(c.code)), &value),
                  c.known)
            << c.type << " " << c.code;
        EXPECT_EQ(value, c.value) << c.type << " " << c.code;
    }
    const struct { int32_t value; const char* type; const char* code; } toCode[] = {
        {10, "EDty", "ED10"}, {14, "EDty", "<NO>"}, {0, "GLty", "<NO>"}, {62, "GLty", "GL62"},
        {7, "GLty", "GL07"},  {2, "IQty", "IQr2"},  {3, "EEty", "EE03"}, {1, "Esty", "Es01"},
        {5, "ZZty", "<NO>"},
    };
    for (auto c : toCode) {
        uint32_t code = 0;
        ValueToEnumCode(c.value, FourCC(*reinterpret_cast<const char(*)[5]>(c.type)), &code);
        EXPECT_EQ(code, FourCC(*reinterpret_cast<const char(*)[5]>(c.code))) << c.value << " " << c.type;
    }
    EXPECT_STREQ(EdgeStyleName(1), "blurry");
    EXPECT_STREQ(EdgeStyleName(13), "thorny");
    EXPECT_STREQ(EdgeStyleName(14), "");
}

TEST(EdgeTerminology, ResourceDescriptionMatchesTheTable) {
    // The aete is generated from the plug-in's resource description, which carries the edge table: every row
    // with a key, in row order, and the table's five lists with the glue list last.
    const res::PluginDescription& d = res::kSarnwick;
    ASSERT_EQ(d.table, &kEdgeTable);
    const char* order[] = {"EDky", "0002", "0003", "EEky", "Esky", "0006", "ECky", "0008", "0009", "GLUE", "0011"};
    ASSERT_EQ(res::TermParameterCount(d), 11u);
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(res::TermParameter(d, i).key, FourCC(*reinterpret_cast<const char(*)[5]>(order[i]))) << i;
    EXPECT_EQ(res::DescriptionOf(res::TermParameter(d, 0)), "edge style");
    EXPECT_EQ(res::FlagsOf(res::TermParameter(d, 0)), 0xA000);
    EXPECT_EQ(res::FlagsOf(res::TermParameter(d, 1)), 0x8000);
    const char* lists[] = {"EDty", "EEty", "Esty", "ECty", "GLty"};
    const size_t sizes[] = {13, 3, 4, 6, 62};
    ASSERT_EQ(kEdgeTable.enumerations.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(kEdgeTable.enumerations[i].type, FourCC(*reinterpret_cast<const char(*)[5]>(lists[i])));
        EXPECT_EQ(kEdgeTable.enumerations[i].items.size(), sizes[i]);
    }
    EXPECT_STREQ(kEdgeTable.enumerations[4].items[25].name, "harsh diff");
}

// The reader and the writer through the test host's descriptor suites: the probe reads at Start and records at
// Finish with the edge filter's hooks, as the framework's selectors call them.
struct EdgeParametersFixture : ::testing::Test {
    host::Host host;
    test::Probe probe;
    FilterParameters params{};   // the block handed to the next run
    FilterParameters after{};    // the block as the probe's Start left it
    uint8_t readAnswer = 77;
    int16_t result = 0;          // the run's result
    bool record = false;         // record a descriptor at Finish
    bool descriptorLeft = false; // the host's descriptor was still there after the read

    void SetUp() override {
        test::ShellFixture f;
        SetFilterDefaults(&f.globals);
        params = f.parameters;
        probe.atStart = [this](FilterGlobals* g) {
            readAnswer = ReadFilterDescriptor(g);
            descriptorLeft = g->host->descriptorParameters && g->host->descriptorParameters->descriptor;
            after = *Parameters(g);
        };
        probe.atFinish = [this](FilterGlobals* g) {
            if (record) OnFinishSelector(g);
        };
        test::UseProbe(host, probe);
        host.document = host::MakeDocument(4, 4, 3, 8);
        host.options.playInfo = kPlayDialogDontDisplay;
    }
    // One run with the descriptor (none for nullopt) over the parameter block params.
    void Read(std::optional<host::Descriptor> d) {
        host.inputDescriptor = std::move(d);
        host::SetParameterBlock(host, &params, int32_t(sizeof params));
        result = host::RunFilter(host).result;
    }
    host::Descriptor Write() {
        record = true;
        Read(std::nullopt);
        record = false;
        return host.recordedDescriptor.value_or(host::Descriptor{});
    }
    int32_t W(int i) const { return after.words[i]; }
};

host::DescriptorItem Int(const char (&key)[5], int32_t v) { return host::IntegerItem(FourCC(key), v); }
host::DescriptorItem Bool(const char (&key)[5], int32_t v) {
    host::DescriptorItem item = host::BooleanItem(FourCC(key), v != 0);
    item.integer = v;  // a host may hand over any non-zero value
    return item;
}
host::DescriptorItem Enum(const char (&key)[5], const char (&type)[5], const char (&code)[5]) {
    return host::EnumeratedItem(FourCC(key), FourCC(type), FourCC(code));
}

TEST(EdgeDefaults, DefaultsFromTheTable) {
    test::ShellFixture f;
    std::memset(&f.parameters, 0x5A, sizeof f.parameters);
    SetFilterDefaults(&f.globals);
    const int32_t* w = f.parameters.words;
    const int expected[][2] = {{116, 3}, {117, 20}, {118, 80}, {119, 3}, {120, 1}, {121, 0}, {122, 4},  {123, 1},
                               {124, 45}, {125, 1}, {126, 0}, {52, 1},  {75, 1},  {97, 10}, {98, 0},   {99, 0},
                               {100, 0}, {101, 45}, {102, 50}, {105, 0}, {106, 50}, {108, 10}, {110, 100}, {113, 100}};
    for (auto e : expected) EXPECT_EQ(w[e[0]], e[1]) << "word " << e[0];
    EXPECT_EQ(w[103], 0x0101);  // both derivative flags, colorize and the reserved byte clear
    EXPECT_EQ(w[104] & 0xFFFF, 0);
}

TEST_F(EdgeParametersFixture, ReadingTakesEveryKeyOverTheDefaults) {
    params.words[116] = 9;  // a leftover of an earlier run
    Read(host::Descriptor{Int("0003", 55)});
    EXPECT_EQ(readAnswer, 0);
    EXPECT_EQ(W(118), 55);
    EXPECT_EQ(W(116), 3);
    EXPECT_EQ(W(0), 0);
    EXPECT_FALSE(descriptorLeft);  // the reader disposed of the host's descriptor

    Read(host::Descriptor{Enum("EDky", "EDty", "ED13"), Enum("GLUE", "GLty", "GL62"), Bool("0006", 1),
                          Int("0008", 359), Enum("Esky", "Esty", "Es03"), Int("ZZZZ", 5), Bool("0011", 1),
                          Enum("ECky", "ECty", "EC06")});
    EXPECT_EQ(W(116), 13);
    EXPECT_EQ(W(52), 62);
    EXPECT_EQ(W(121), 1);
    EXPECT_EQ(W(124), 359);
    EXPECT_EQ(W(120), 3);
    EXPECT_EQ(W(126), 1);
    EXPECT_EQ(W(123), 6);
    EXPECT_EQ(result, 0);
    // The host marked the keys it found in this read's list; the next read hands over the whole list again.
    Read(host::Descriptor{});
    const std::vector<uint32_t>& keys = host.recording.keyLists.back();
    ASSERT_EQ(keys.size(), 11u);
    EXPECT_EQ(keys[0], FourCC("EDky"));
    EXPECT_EQ(keys[9], FourCC("GLUE"));
}

TEST_F(EdgeParametersFixture, OutsideValuesAreBroughtIntoRange) {
    // Unknown codes keep the default (not 0); integers are limited; any non-zero Boolean is 1.
    Read(host::Descriptor{Enum("EDky", "EDty", "ED14"), Enum("EEky", "EEty", "XX01"), Int("0002", 500),
                          Int("0008", -400), Int("0003", 2000000000), Bool("0009", 7), Enum("GLUE", "GLty", "GL00")});
    EXPECT_EQ(W(116), 3);
    EXPECT_EQ(W(119), 3);
    EXPECT_EQ(W(117), 100);
    EXPECT_EQ(W(124), 0);
    EXPECT_EQ(W(118), 100);
    EXPECT_EQ(W(125), 1);
    EXPECT_EQ(W(52), 1);
}

TEST_F(EdgeParametersFixture, PlayModeCloseErrorsAndRefusingHosts) {
    host.options.playInfo = kPlayDialogDisplay;
    Read(std::nullopt);  // no descriptor handed over
    EXPECT_EQ(readAnswer, 1);
    EXPECT_EQ(W(0), 1);
    host.options.playInfo = kPlayDialogSilent;
    Read(std::nullopt);
    EXPECT_EQ(W(0), 0);

    host.options.closeReaderAnswer = -1715;
    Read(host::Descriptor{Int("0003", 30)});
    EXPECT_EQ(result, 0);
    host.options.closeReaderAnswer = -25;
    Read(host::Descriptor{Int("0003", 30)});
    EXPECT_EQ(result, -25);
    EXPECT_EQ(W(118), 30);
    host.options.closeReaderAnswer = 0;

    params.words[0] = 7;
    params.words[118] = 12;
    host.options.hostSig = FourCC("PSP8");
    Read(host::Descriptor{Int("0003", 99)});
    EXPECT_EQ(readAnswer, 0);
    EXPECT_EQ(W(0), 7);
    EXPECT_EQ(W(118), 12);
    host.options.hostSig = FourCC("8BIM");
    // An incomplete read suite.
    probe.atStart = [this](FilterGlobals* g) {
        ReadDescriptorProcs* procs = g->host->descriptorParameters->readDescriptorProcs;
        const auto kept = procs->getFloatProc;
        procs->getFloatProc = nullptr;
        readAnswer = ReadFilterDescriptor(g);
        procs->getFloatProc = kept;
        after = *Parameters(g);
    };
    Read(host::Descriptor{Int("0003", 99)});
    EXPECT_EQ(readAnswer, 1);
    EXPECT_EQ(W(0), 7);
}

TEST_F(EdgeParametersFixture, WritingFollowsTheKeyListAndReplays) {
    const host::Descriptor written = Write();
    const host::DescriptorItem expected[] = {
        Enum("EDky", "EDty", "ED03"), Int("0002", 20), Int("0003", 80),  Enum("EEky", "EEty", "EE03"),
        Enum("Esky", "Esty", "Es01"), Bool("0006", 0), Enum("ECky", "ECty", "EC01"), Int("0008", 45),
        Bool("0009", 1),              Enum("GLUE", "GLty", "GL01"), Bool("0011", 0),
    };
    ASSERT_EQ(written.size(), 11u);
    for (size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(written[i].key, expected[i].key) << i;
        EXPECT_EQ(written[i].type, expected[i].type) << i;
        EXPECT_EQ(written[i].integer, expected[i].integer) << i;
        EXPECT_EQ(written[i].enumType, expected[i].enumType) << i;
        EXPECT_EQ(written[i].enumValue, expected[i].enumValue) << i;
    }
    // Any set of values written is read back as it was.
    const int32_t words[] = {116, 117, 118, 119, 120, 121, 123, 124, 125, 52, 126};
    const int32_t values[] = {12, 63, 17, 2, 4, 1, 5, 301, 0, 44, 1};
    for (int i = 0; i < 11; ++i) params.words[words[i]] = values[i];
    const host::Descriptor changed = Write();
    test::ShellFixture f;
    SetFilterDefaults(&f.globals);
    params = f.parameters;
    Read(changed);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(W(words[i]), values[i]) << "word " << words[i];
    // A value outside its list has no code to replay: its factory value's is recorded.
    params.words[116] = 0;
    params.words[52] = 63;
    const host::Descriptor outside = Write();
    EXPECT_EQ(outside[0].enumValue, FourCC("ED03"));
    EXPECT_EQ(outside[9].enumValue, FourCC("GL01"));
}

// Settings drawn or limited on the parameter block alone.
struct EdgeRandomSettings : ::testing::Test {
    test::ShellFixture f;
    FilterGlobals& g = f.globals;
    FilterParameters& params = f.parameters;
    int32_t W(int i) const { return f.parameters.words[i]; }
};

TEST_F(EdgeRandomSettings, RandomSettingsStayInTheirRanges) {
    bool sawFlippedThinSoft = false;
    for (uint32_t seed = 1; seed <= 4000; ++seed) {
        CrtSeed(seed);
        RandomizeEdgeParameters(&g, nullptr);
        ASSERT_GE(W(116), 1);
        ASSERT_LE(W(116), 12);
        ASSERT_GE(W(117), 10);
        ASSERT_LE(W(117), 91);
        ASSERT_GE(W(118), 20);
        ASSERT_LE(W(118), 100);
        ASSERT_GE(W(119), 1);
        ASSERT_LE(W(119), 3);
        ASSERT_GE(W(122), 1);
        ASSERT_LE(W(122), 6);
        ASSERT_GE(W(52), 1);
        ASSERT_LE(W(52), 62);
        ASSERT_LE(W(124), 359);
        sawFlippedThinSoft = sawFlippedThinSoft || (W(116) == 3 && W(126) == 1 && W(52) == 9);
    }
    EXPECT_TRUE(sawFlippedThinSoft);
    EXPECT_STREQ(params.settingsName, "random settings.q4t");
}

TEST_F(EdgeRandomSettings, RandomSettingsDrawInTheirOrder) {
    // Worked out apart from the code from the runtime sequence, one seed per branch: a plain draw, extent
    // kept (the second draw at most 8), plain glue, the final flipped thin/soft, a redrawn "splotchy" that
    // stays 8, colorize from four ones. "next" is the runtime's next value, so no draw is missing or extra.
    const struct {
        uint32_t seed;
        int32_t style, smoothing, tweaker, extent, source, colorize, hidden, chrome, angle, noise, flip, glue, next;
    } cases[] = {
        {1, 3, 12, 66, 3, 3, 0, 4, 4, 234, 1, 1, 18, 292},    {4, 4, 22, 80, 1, 2, 0, 3, 2, 95, 1, 0, 18, 11333},
        {6, 4, 57, 89, 3, 1, 0, 6, 6, 328, 1, 0, 42, 26473},  {21, 3, 19, 40, 3, 3, 0, 6, 2, 30, 1, 1, 9, 17608},
        {23, 8, 11, 88, 3, 1, 0, 2, 3, 312, 1, 1, 55, 20733}, {26, 5, 52, 96, 3, 3, 1, 2, 2, 106, 1, 0, 9, 11678},
    };
    for (const auto& c : cases) {
        CrtSeed(c.seed);
        RandomizeEdgeParameters(&g, nullptr);
        const int32_t got[] = {W(116), W(117), W(118), W(119), W(120), W(121), W(122), W(123), W(124), W(125),
                               W(126), W(52),  CrtRand()};
        const int32_t want[] = {c.style,  c.smoothing, c.tweaker, c.extent, c.source, c.colorize, c.hidden,
                                c.chrome, c.angle,     c.noise,   c.flip,   c.glue,   c.next};
        for (int i = 0; i < 13; ++i) EXPECT_EQ(got[i], want[i]) << "seed " << c.seed << " field " << i;
    }
}

TEST_F(EdgeRandomSettings, LimitingKeepsWordsInTheirRows) {
    SetFilterDefaults(&g);
    params.words[116] = 0;
    params.words[124] = 720;
    params.words[117] = -3;
    params.words[52] = 63;
    LimitParameters(&g, kEdgeTable);
    EXPECT_EQ(W(116), 3);
    EXPECT_EQ(W(124), 359);
    EXPECT_EQ(W(117), 0);
    EXPECT_EQ(W(52), 1);
}

TEST(EdgeStrings, DialogStringsAndLinkedControls) {
    EXPECT_STREQ(EdgeDialogString(3), "Edge style");
    EXPECT_STREQ(EdgeDialogString(13), "Flip");
    EXPECT_STREQ(EdgeDialogString(29), "Sarnwick");
    EXPECT_STREQ(EdgeDialogString(33), "random settings");
    EXPECT_STREQ(EdgeDialogString(45), "-undef string-");
    EXPECT_STREQ(EdgeDialogString(0), "-undef string-");
    EXPECT_TRUE(IsEdgeLinkedControl(33));
    EXPECT_FALSE(IsEdgeLinkedControl(34));
}

}  // namespace
}  // namespace qf
