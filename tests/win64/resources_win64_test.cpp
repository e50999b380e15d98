// The resources as a host meets them: each .8bf opened as a data file, its PiPL, aete and dialog template found
// by type and id and read with the same reader as the native tests; then loaded for real to find its entry.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

#include "tests/unit/resource_checks.h"
#include "tools/plugin_descriptions.h"

namespace {

using qf::res::checks::ExpectedPlugin;
using qf::res::checks::ExpectedPlugins;

// The tests run in the plug-ins' build folder.
std::string PluginPath(const ExpectedPlugin& e) { return std::string(".\\") + e.product + ".8bf"; }

std::span<const uint8_t> ResourceBytes(HMODULE module, LPCSTR name, LPCSTR type) {
    HRSRC found = FindResourceA(module, name, type);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) return {};
    return {static_cast<const uint8_t*>(data), SizeofResource(module, found)};
}

class PluginModule : public ::testing::TestWithParam<ExpectedPlugin> {};

TEST_P(PluginModule, CarriesItsPiplAeteAndDialog) {
    HMODULE module = LoadLibraryExA(PluginPath(GetParam()).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << PluginPath(GetParam()) << " error " << GetLastError();
    const qf::res::PluginDescription* d = qf::res::FindPluginDescription(GetParam().folder);
    ASSERT_NE(d, nullptr);

    const std::span<const uint8_t> pipl = ResourceBytes(module, MAKEINTRESOURCEA(16000), "PIPL");
    ASSERT_FALSE(pipl.empty());
    qf::res::checks::CheckPipl(pipl, GetParam());
    // Hosts ask in the mixed case of the resource's usual name; the lookup ignores case.
    EXPECT_EQ(ResourceBytes(module, MAKEINTRESOURCEA(16000), "PiPL").data(), pipl.data());

    const std::span<const uint8_t> aete = ResourceBytes(module, MAKEINTRESOURCEA(16000), "AETE");
    ASSERT_FALSE(aete.empty());
    qf::res::checks::CheckAete(aete, GetParam(), *d);

    const std::span<const uint8_t> dialog = ResourceBytes(module, "DISSOLVESANSPARAM", MAKEINTRESOURCEA(5));
    ASSERT_FALSE(dialog.empty());  // RT_DIALOG
    qf::res::checks::CheckDialogTemplate(dialog, GetParam(), *d);

    EXPECT_FALSE(ResourceBytes(module, "REFUSAL2", MAKEINTRESOURCEA(5)).empty());
    EXPECT_FALSE(ResourceBytes(module, "ABOUTBOX", MAKEINTRESOURCEA(5)).empty());
    // The manifest under the isolation-aware id (2), type RT_MANIFEST (24).
    EXPECT_FALSE(ResourceBytes(module, MAKEINTRESOURCEA(2), MAKEINTRESOURCEA(24)).empty());
    FreeLibrary(module);
}

TEST_P(PluginModule, ExportsPluginMain) {
    HMODULE module = LoadLibraryA(PluginPath(GetParam()).c_str());
    ASSERT_NE(module, nullptr) << PluginPath(GetParam()) << " error " << GetLastError();
    EXPECT_NE(reinterpret_cast<void*>(GetProcAddress(module, "PluginMain")), nullptr);
    FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Plugins, PluginModule, ::testing::ValuesIn(ExpectedPlugins()),
                         [](const auto& info) { return std::string(info.param.product); });

}  // namespace
