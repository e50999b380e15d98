// The edge filter's parameter table, code maps, defaults, descriptor reading and writing and random settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filters/edge/edge_definition.h"
#include "filters/edge/edge_parameters.h"
#include "resources/sarnwick/sarnwick_resources.h"
#include "shell/parameters.h"
#include "shell/random.h"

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

// An in-memory descriptor behind the host's read and write suites.
struct Entry {
    uint32_t key, type;
    int32_t integer;
    uint32_t code;
};
struct FakeScripting {
    std::vector<Entry> read;
    size_t next = 0;
    OSErr closeError = 0;
    uint32_t* keyList = nullptr;
    std::vector<uint32_t> keysAtOpen;
    std::vector<Entry> written;
};
FakeScripting* gFake = nullptr;

void FillDummies(void* first, int count) {
    auto** p = reinterpret_cast<void**>(first);
    for (int i = 0; i < count; ++i)
        if (!p[i]) p[i] = reinterpret_cast<void*>(+[] {});
}

struct EdgeParametersFixture : ::testing::Test {
    HostFilterRecord host{};
    FilterParameters params{};
    char* paramsPointer = reinterpret_cast<char*>(&params);
    int16_t result = 0;
    FilterGlobals g{};
    HostScriptingRecord scripting{};
    ReadDescriptorProcs readProcs{};
    WriteDescriptorProcs writeProcs{};
    FakeScripting fake;
    char descriptorBlock = 0;
    char* descriptorPointer = &descriptorBlock;

    void SetUp() override {
        gFake = &fake;
        host.parameters = &paramsPointer;
        host.descriptorParameters = &scripting;
        host.hostSig = FourCC("8BIM");
        g.result = &result;
        g.host = &host;
        scripting.readDescriptorProcs = &readProcs;
        scripting.writeDescriptorProcs = &writeProcs;
        readProcs.numReadDescriptorProcs = 18;
        writeProcs.numWriteDescriptorProcs = 16;
        readProcs.openReadDescriptorProc = [](PIDescriptorHandle, uint32_t* keys) -> PIReadDescriptor {
            gFake->keyList = keys;
            gFake->keysAtOpen.assign(keys, keys + 12);
            gFake->next = 0;
            return gFake;
        };
        readProcs.closeReadDescriptorProc = [](PIReadDescriptor) { return gFake->closeError; };
        readProcs.getKeyProc = [](PIReadDescriptor, uint32_t* key, uint32_t* type, int32_t* flags) -> Boolean {
            if (gFake->next >= gFake->read.size()) return 0;
            const Entry& e = gFake->read[gFake->next++];
            *key = e.key;
            *type = e.type;
            *flags = 0;
            // Hosts may mark the keys they found in the plug-in's list.
            for (uint32_t* k = gFake->keyList; *k; ++k)
                if (*k == e.key) *k = FourCC("null");
            return 1;
        };
        readProcs.getIntegerProc = [](PIReadDescriptor, int32_t* v) -> OSErr {
            *v = gFake->read[gFake->next - 1].integer;
            return 0;
        };
        readProcs.getBooleanProc = [](PIReadDescriptor, Boolean* v) -> OSErr {
            *v = Boolean(gFake->read[gFake->next - 1].integer);
            return 0;
        };
        readProcs.getEnumeratedProc = [](PIReadDescriptor, uint32_t* v) -> OSErr {
            *v = gFake->read[gFake->next - 1].code;
            return 0;
        };
        writeProcs.openWriteDescriptorProc = []() -> PIWriteDescriptor { return gFake; };
        writeProcs.putIntegerProc = [](PIWriteDescriptor, uint32_t key, int32_t v) -> OSErr {
            gFake->written.push_back({key, FourCC("long"), v, 0});
            return 0;
        };
        writeProcs.putBooleanProc = [](PIWriteDescriptor, uint32_t key, Boolean v) -> OSErr {
            gFake->written.push_back({key, FourCC("bool"), v, 0});
            return 0;
        };
        writeProcs.putEnumeratedProc = [](PIWriteDescriptor, uint32_t key, uint32_t type, uint32_t v) -> OSErr {
            gFake->written.push_back({key, type, 0, v});
            return 0;
        };
        FillDummies(&readProcs.openReadDescriptorProc, 18);
        FillDummies(&writeProcs.openWriteDescriptorProc, 16);
    }
    void HandOver(std::vector<Entry> entries) {
        fake.read = std::move(entries);
        scripting.descriptor = &descriptorPointer;
    }
    int32_t W(int i) const { return params.words[i]; }
};

Entry Int(const char (&key)[5], int32_t v) { return {FourCC(key), FourCC("long"), v, 0}; }
Entry Bool(const char (&key)[5], int32_t v) { return {FourCC(key), FourCC("bool"), v, 0}; }
Entry Enum(const char (&key)[5], const char (&type)[5], const char (&code)[5]) {
    return {FourCC(key), FourCC(type), 0, FourCC(code)};
}

TEST_F(EdgeParametersFixture, DefaultsFromTheTable) {
    std::memset(&params, 0x5A, sizeof params);
    SetEdgeDefaultParameters(&g);
    const int expected[][2] = {{116, 3}, {117, 20}, {118, 80}, {119, 3}, {120, 1}, {121, 0}, {122, 4},  {123, 1},
                               {124, 45}, {125, 1}, {126, 0}, {52, 1},  {75, 1},  {97, 10}, {98, 0},   {99, 0},
                               {100, 0}, {101, 45}, {102, 50}, {105, 0}, {106, 50}, {108, 10}, {110, 100}, {113, 100}};
    for (auto e : expected) EXPECT_EQ(W(e[0]), e[1]) << "word " << e[0];
    EXPECT_EQ(W(103), 0x0101);  // both derivative flags, colorize and the reserved byte clear
    EXPECT_EQ(W(104) & 0xFFFF, 0);
}

TEST_F(EdgeParametersFixture, ReadingTakesEveryKeyOverTheDefaults) {
    SetEdgeDefaultParameters(&g);
    params.words[116] = 9;  // a leftover of an earlier run
    HandOver({Int("0003", 55)});
    scripting.playInfo = kPlayDialogDontDisplay;
    EXPECT_EQ(ReadEdgeParameters(&g), 0);
    EXPECT_EQ(W(118), 55);
    EXPECT_EQ(W(116), 3);
    EXPECT_EQ(W(0), 0);
    EXPECT_EQ(scripting.descriptor, nullptr);

    HandOver({Enum("EDky", "EDty", "ED13"), Enum("GLUE", "GLty", "GL62"), Bool("0006", 1), Int("0008", 359),
              Enum("Esky", "Esty", "Es03"), Int("ZZZZ", 5), Bool("0011", 1), Enum("ECky", "ECty", "EC06")});
    ReadEdgeParameters(&g);
    EXPECT_EQ(W(116), 13);
    EXPECT_EQ(W(52), 62);
    EXPECT_EQ(W(121), 1);
    EXPECT_EQ(W(124), 359);
    EXPECT_EQ(W(120), 3);
    EXPECT_EQ(W(126), 1);
    EXPECT_EQ(W(123), 6);
    EXPECT_EQ(result, 0);
    // The host marked the keys it found in this read's list; the next read hands over the whole list again.
    HandOver({});
    ReadEdgeParameters(&g);
    EXPECT_EQ(fake.keysAtOpen[0], FourCC("EDky"));
    EXPECT_EQ(fake.keysAtOpen[9], FourCC("GLUE"));
}

TEST_F(EdgeParametersFixture, OutsideValuesAreBroughtIntoRange) {
    // Unknown codes keep the default (not 0); integers are limited; any non-zero Boolean is 1.
    HandOver({Enum("EDky", "EDty", "ED14"), Enum("EEky", "EEty", "XX01"), Int("0002", 500), Int("0008", -400),
              Int("0003", 2000000000), Bool("0009", 7), Enum("GLUE", "GLty", "GL00")});
    ReadEdgeParameters(&g);
    EXPECT_EQ(W(116), 3);
    EXPECT_EQ(W(119), 3);
    EXPECT_EQ(W(117), 100);
    EXPECT_EQ(W(124), 0);
    EXPECT_EQ(W(118), 100);
    EXPECT_EQ(W(125), 1);
    EXPECT_EQ(W(52), 1);
}

TEST_F(EdgeParametersFixture, PlayModeCloseErrorsAndRefusingHosts) {
    scripting.playInfo = kPlayDialogDisplay;
    EXPECT_EQ(ReadEdgeParameters(&g), 1);  // no descriptor handed over
    EXPECT_EQ(W(0), 1);
    scripting.playInfo = kPlayDialogSilent;
    ReadEdgeParameters(&g);
    EXPECT_EQ(W(0), 0);

    HandOver({Int("0003", 30)});
    fake.closeError = -1715;
    ReadEdgeParameters(&g);
    EXPECT_EQ(result, 0);
    HandOver({Int("0003", 30)});
    fake.closeError = -25;
    ReadEdgeParameters(&g);
    EXPECT_EQ(result, -25);
    EXPECT_EQ(W(118), 30);

    result = 0;
    params.words[0] = 7;
    params.words[118] = 12;
    host.hostSig = FourCC("PSP8");
    HandOver({Int("0003", 99)});
    EXPECT_EQ(ReadEdgeParameters(&g), 0);
    EXPECT_EQ(W(0), 7);
    EXPECT_EQ(W(118), 12);
    host.hostSig = FourCC("8BIM");
    readProcs.getFloatProc = nullptr;  // an incomplete read suite
    EXPECT_EQ(ReadEdgeParameters(&g), 1);
    EXPECT_EQ(W(0), 7);
}

TEST_F(EdgeParametersFixture, WritingFollowsTheKeyListAndReplays) {
    SetEdgeDefaultParameters(&g);
    WriteEdgeParameters(&g, kInvalidFile, 0, &fake);
    const Entry expected[] = {
        Enum("EDky", "EDty", "ED03"), Int("0002", 20), Int("0003", 80),  Enum("EEky", "EEty", "EE03"),
        Enum("Esky", "Esty", "Es01"), Bool("0006", 0), Enum("ECky", "ECty", "EC01"), Int("0008", 45),
        Bool("0009", 1),              Enum("GLUE", "GLty", "GL01"), Bool("0011", 0),
    };
    ASSERT_EQ(fake.written.size(), 11u);
    for (size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(fake.written[i].key, expected[i].key) << i;
        EXPECT_EQ(fake.written[i].type, expected[i].type) << i;
        EXPECT_EQ(fake.written[i].integer, expected[i].integer) << i;
        EXPECT_EQ(fake.written[i].code, expected[i].code) << i;
    }
    // Any set of values written is read back as it was.
    const int32_t words[] = {116, 117, 118, 119, 120, 121, 123, 124, 125, 52, 126};
    const int32_t values[] = {12, 63, 17, 2, 4, 1, 5, 301, 0, 44, 1};
    for (int i = 0; i < 11; ++i) params.words[words[i]] = values[i];
    fake.written.clear();
    WriteEdgeParameters(&g, kInvalidFile, 0, &fake);
    SetEdgeDefaultParameters(&g);
    HandOver(fake.written);
    ReadEdgeParameters(&g);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(W(words[i]), values[i]) << "word " << words[i];
    // A value outside its list records "<NO>".
    params.words[116] = 0;
    fake.written.clear();
    WriteEdgeParameters(&g, kInvalidFile, 0, &fake);
    EXPECT_EQ(fake.written[0].code, FourCC("<NO>"));
}

TEST_F(EdgeParametersFixture, RandomSettingsStayInTheirRanges) {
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

TEST_F(EdgeParametersFixture, RandomSettingsDrawInTheirOrder) {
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

TEST_F(EdgeParametersFixture, LimitingKeepsWordsInTheirRows) {
    SetEdgeDefaultParameters(&g);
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
