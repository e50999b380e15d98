// The generated PiPL, aete and dialog template binaries, read back the way hosts and the system read them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/unit/resource_checks.h"
#include "tools/plugin_descriptions.h"
#include "tools/resource_reader.h"

#ifndef QF_RESOURCE_DIR
#error "QF_RESOURCE_DIR names the folder of the generated resources"
#endif

namespace {

using namespace qf::res;
using qf::res::checks::ExpectedPlugin;
using qf::res::checks::ExpectedPlugins;

std::vector<uint8_t> ReadGenerated(const std::string& folder, const char* file) {
    const std::string path = std::string(QF_RESOURCE_DIR) + "/" + folder + "/" + file;
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    uint8_t buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

class GeneratedResources : public ::testing::TestWithParam<ExpectedPlugin> {};

TEST_P(GeneratedResources, PiplReadsAsHostsReadIt) {
    const std::vector<uint8_t> pipl = ReadGenerated(GetParam().folder, "pipl.bin");
    ASSERT_FALSE(pipl.empty());
    checks::CheckPipl(pipl, GetParam());
}

TEST_P(GeneratedResources, AeteMatchesTheDescription) {
    const PluginDescription* d = FindPluginDescription(GetParam().folder);
    ASSERT_NE(d, nullptr);
    const std::vector<uint8_t> aete = ReadGenerated(GetParam().folder, "aete.bin");
    ASSERT_FALSE(aete.empty());
    checks::CheckAete(aete, GetParam(), *d);
}

TEST_P(GeneratedResources, DialogTemplateHoldsTheRows) {
    const PluginDescription* d = FindPluginDescription(GetParam().folder);
    ASSERT_NE(d, nullptr);
    const std::vector<uint8_t> dialog = ReadGenerated(GetParam().folder, "dialog.bin");
    ASSERT_FALSE(dialog.empty());
    checks::CheckDialogTemplate(dialog, GetParam(), *d);
    // Cut short anywhere, it is refused.
    DialogTemplate parsed;
    for (std::size_t size = 0; size < dialog.size(); ++size)
        EXPECT_FALSE(ReadDialogTemplate(std::span(dialog.data(), size), &parsed)) << size;
}

// A resource cut short anywhere before its last byte of content is refused, not read past its end.
TEST_P(GeneratedResources, TruncatedResourcesAreRefused) {
    const std::vector<uint8_t> aete = ReadGenerated(GetParam().folder, "aete.bin");
    ASSERT_FALSE(aete.empty());
    Aete parsed;
    for (std::size_t size = 0; size < aete.size(); ++size)
        EXPECT_FALSE(ReadAete(std::span(aete.data(), size), &parsed)) << size;

    const std::vector<uint8_t> pipl = ReadGenerated(GetParam().folder, "pipl.bin");
    ASSERT_FALSE(pipl.empty());
    PiplList list;
    ASSERT_TRUE(ReadPiplList(pipl, PiplStep::RoundedLength, &list));
    // Up to the end of the last property's content: the 'fici' entries fill it, so every byte counts.
    const std::size_t contentEnd = list.properties.back().dataOffset + list.properties.back().length;
    for (std::size_t size = 0; size < contentEnd; ++size) {
        EXPECT_FALSE(ReadPiplList(std::span(pipl.data(), size), PiplStep::RoundedLength, &list)) << size;
        EXPECT_FALSE(ReadPiplList(std::span(pipl.data(), size), PiplStep::StoredLength, &list)) << size;
    }
}

// Every plug-in of plugins.txt has its expectations written out, in the list's order.
TEST(GeneratedResourcesPlugins, EveryListedPlugInHasItsExpectations) {
    ASSERT_EQ(ExpectedPlugins().size(), kPluginDescriptions.size());
    for (std::size_t i = 0; i < kPluginDescriptions.size(); ++i)
        EXPECT_EQ(ExpectedPlugins()[i].folder, kPluginDescriptions[i]->folder);
}

INSTANTIATE_TEST_SUITE_P(Plugins, GeneratedResources, ::testing::ValuesIn(ExpectedPlugins()),
                         [](const auto& info) { return std::string(info.param.product); });

// The size a hand count of the edge plug-in's nine padded properties gives.
TEST(GeneratedResourcesLayout, EdgePiplHasTheCountedSize) {
    EXPECT_EQ(ReadGenerated("sarnwick", "pipl.bin").size(), 334u);
}

// Corrupt counts and lengths fail instead of reading outside the resource.
TEST(ResourceReader, RefusesCountsAndLengthsBeyondTheData) {
    std::vector<uint8_t> pipl = ReadGenerated("sarnwick", "pipl.bin");
    ASSERT_EQ(pipl.size(), 334u);
    PiplList list;
    std::vector<uint8_t> bad = pipl;
    bad[6] = 0xFF;   // property count
    EXPECT_FALSE(ReadPiplList(bad, PiplStep::RoundedLength, &list));
    bad = pipl;
    bad[10 + 12 + 3] = 0x7F;   // first property's length
    EXPECT_FALSE(ReadPiplList(bad, PiplStep::StoredLength, &list));

    std::vector<uint8_t> aete = ReadGenerated("sarnwick", "aete.bin");
    ASSERT_GT(aete.size(), 10u);
    Aete parsed;
    bad = aete;
    bad[8] = 0x00;
    bad[9] = 0x80;   // suite count -32768
    EXPECT_FALSE(ReadAete(bad, &parsed));
    bad = aete;
    bad[8] = 2;      // a second suite that is not there
    EXPECT_FALSE(ReadAete(bad, &parsed));
}

// Why lengths are stored padded: with an unpadded length the two host walks part ways.
TEST(ResourceReader, UnpaddedLengthsSendTheStoredWalkAstray) {
    const uint8_t unpadded[] = {
        1, 0, 0, 0, 0, 0, 2, 0, 0, 0,
        'M', 'I', 'B', '8', 'e', 'd', 'o', 'm', 0, 0, 0, 0, 2, 0, 0, 0, 0x50, 0x30, 0, 0,
        'M', 'I', 'B', '8', 'd', 'n', 'i', 'k', 0, 0, 0, 0, 4, 0, 0, 0, 'M', 'F', 'B', '8',
    };
    PiplList rounded, stored;
    ASSERT_TRUE(ReadPiplList(unpadded, PiplStep::RoundedLength, &rounded));
    ASSERT_EQ(rounded.properties.size(), 2u);
    EXPECT_EQ(CodeText(rounded.properties[1].vendor), "8BIM");
    EXPECT_EQ(CodeText(rounded.properties[1].key), "kind");
    if (ReadPiplList(unpadded, PiplStep::StoredLength, &stored)) {
        ASSERT_EQ(stored.properties.size(), 2u);
        EXPECT_NE(CodeText(stored.properties[1].vendor), "8BIM");
    }
}

}  // namespace
