// The files a plug-in keeps in the temporary folder between runs, seen through the test host: the cached
// settings of the last dialog read at the next run's start (and refused when damaged), and the memory-dot
// map carried from run to run. The whole test program keeps its temporary files in a folder of its own, so
// no run reads a file another program or test left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "filters/colorwave/colorwave_parameters.h"
#include "filters/edge/edge_parameters.h"
#include "filters/emboss/emboss_parameters.h"
#include "filters/pattern/pattern_parameters.h"
#include "ground/records.h"
#include "host/host.h"
#include "temp_env.h"
#include "tools/plugin_descriptions.h"

namespace qf::host {
namespace {

namespace fs = std::filesystem;

// One temporary folder for the whole program, empty at its start and removed at its end.
class PrivateTemporaryFolder : public ::testing::Environment {
public:
    static inline fs::path folder;
    void SetUp() override {
        std::error_code ignored;
        const auto now = fs::file_time_type::clock::now().time_since_epoch().count();
        const std::string name = "qf protocol " + std::to_string(std::rand()) + "-" + std::to_string(now);
        folder = fs::temp_directory_path(ignored) / name;
        fs::create_directories(folder, ignored);
        previous = test::PointTemporaryFolderAt(folder.string().c_str());
    }
    void TearDown() override {
        test::RestoreTemporaryFolder(previous);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

private:
    test::TemporaryFolderSetting previous;
};
[[maybe_unused]] const ::testing::Environment* const kPrivateTemporary =
    ::testing::AddGlobalTestEnvironment(new PrivateTemporaryFolder);

// Every plug-in, by its product name, with its parameter table.
struct PluginFiles {
    std::string name;
    const ParameterTable* table;
    const char* extension;
};
// The extension of each plug-in's settings and memory-dot files; a plug-in missing here fails the suite.
const char* SettingsExtension(const std::string& name) {
    static const std::map<std::string, const char*> extensions = {
        {"Sarnwick", ".q4t"}, {"Drellmoor", ".q2t"}, {"Quentrel", ".q1r"}, {"Lussomer", ".q3t"}};
    const auto it = extensions.find(name);
    return it == extensions.end() ? nullptr : it->second;
}

std::vector<PluginFiles> Plugins() {
    std::vector<PluginFiles> plugins;
    for (const res::PluginDescription* d : res::kPluginDescriptions) {
        const std::string name(res::ProductName(*d));
        plugins.push_back({name, d->table, SettingsExtension(name)});
    }
    return plugins;
}

void AppendBigEndian(std::vector<uint8_t>& b, int32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(uint32_t(v) >> s));
}

Document SmallImage() {
    Document doc = MakeDocument(40, 30, 3, 8);
    for (int32_t y = 0; y < doc.height; ++y)
        for (int32_t x = 0; x < doc.width; ++x)
            for (int32_t p = 0; p < 3; ++p) SetSample(doc, x, y, p, double((x * 6 + y * 5 + p * 70) % 256));
    return doc;
}

FilterParameters BlockOf(const Host& host) {
    FilterParameters p{};
    const std::vector<uint8_t> block = ParameterBlock(host);
    if (block.size() >= sizeof p) std::memcpy(&p, block.data(), sizeof p);
    return p;
}

class RunFiles : public ::testing::TestWithParam<PluginFiles> {
protected:
    void SetUp() override {
        path = std::string(QF_PLUGIN_DIR) + "/" + GetParam().name + PluginSuffix();
        if (!fs::exists(path)) GTEST_SKIP() << path << " is not built";
        // Each test starts from an empty folder of its own.
        folder = PrivateTemporaryFolder::folder / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directories(folder);
        previous = test::PointTemporaryFolderAt(folder.string().c_str());
    }
    void TearDown() override {
        test::RestoreTemporaryFolder(previous);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // A fresh host, as after the paint program was started again: a new parameter block. A dialog is
    // confirmed with its OK button once it has shown its preview.
    RunResult RunOnce(Host& host, bool dialog) {
        std::string error;
        EXPECT_TRUE(OpenPlugin(host, path, &error)) << error;
        host.options.watchDialogs = !dialog;
        host.options.realWindow = dialog;
        host.options.callParameters = dialog;
        host.options.playInfo = dialog ? kPlayDialogDisplay : kPlayDialogDontDisplay;
        if (dialog) {
            host.options.dialogDriver = [&host](void* window, int32_t tick) {
                if (host.recording.displayCalls.empty() && tick < 100) return true;
                PressOkButton(window);
                return false;
            };
        }
        host.document = SmallImage();
        return RunFilter(host);
    }

    fs::path File(const char* suffix) const { return folder / (GetParam().name + " " + suffix); }

    void Put(const fs::path& file, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> Get(const fs::path& file) const {
        std::ifstream in(file, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // A sound settings file of the plug-in's layout whose every stored word differs from its default, with
    // a thumbnail block that holds no picture; the words it stores come back in *values.
    std::vector<uint8_t> SettingsFile(std::vector<std::pair<int16_t, int32_t>>* values) const {
        const ParameterTable& t = *GetParam().table;
        std::vector<uint8_t> bytes;
        AppendBigEndian(bytes, t.settings.version);
        for (const SettingsSlot& slot : t.settings.slots) {
            int32_t v = slot.kind == SettingsSlotKind::Constant ? slot.value : 0;
            if (slot.kind == SettingsSlotKind::Word) {
                const ParameterRow* row = FindRow(t.rows, slot.word);
                v = row == nullptr ? 5 : row->factory == row->maximum ? row->minimum : row->maximum;
                values->push_back({slot.word, v});
            }
            AppendBigEndian(bytes, v);
        }
        AppendBigEndian(bytes, 0);
        return bytes;
    }

    std::string path;
    fs::path folder;
    test::TemporaryFolderSetting previous;
};

TEST_P(RunFiles, CachedSettingsStartTheNextRunUnlessDamaged) {
    std::vector<std::pair<int16_t, int32_t>> values;
    const std::vector<uint8_t> sound = SettingsFile(&values);
    Put(File("cached settings C"), sound);
    {
        // Without a recorded step the run starts from the cached settings.
        Host host;
        ASSERT_EQ(RunOnce(host, false).result, 0);
        const FilterParameters p = BlockOf(host);
        for (const auto& [word, value] : values) EXPECT_EQ(p.words[word], value) << word;
    }
    {
        // A recorded step wins over them.
        Host host;
        host.inputDescriptor = Descriptor{};
        ASSERT_EQ(RunOnce(host, false).result, 0);
        const FilterParameters p = BlockOf(host);
        for (const ParameterRow& row : GetParam().table->rows) EXPECT_EQ(p.words[row.word], row.factory) << row.word;
    }
    // Damaged: cut short, or a thumbnail count past the end. The run goes on from the defaults.
    std::vector<uint8_t> cut(sound.begin(), sound.end() - 2);
    std::vector<uint8_t> lying = sound;
    lying.back() = 1;  // version 1: a picture follows, which the file does not hold
    for (const std::vector<uint8_t>& bad : {cut, lying}) {
        Put(File("cached settings C"), bad);
        Host host;
        ASSERT_EQ(RunOnce(host, false).result, 0);
        const FilterParameters p = BlockOf(host);
        for (const ParameterRow& row : GetParam().table->rows) EXPECT_EQ(p.words[row.word], row.factory) << row.word;
    }
}

TEST_P(RunFiles, TheDialogsSettingsWaitForTheNextRun) {
    if (!PlatformHasDialogs()) GTEST_SKIP() << "no dialog without a window system";
    // First run: a recorded step that shows its dialog, confirmed; its settings become the cached ones.
    Descriptor chosen;
    {
        Host host;
        host.inputDescriptor = Descriptor{};
        for (const ParameterRow& row : GetParam().table->rows) {
            const int32_t v = row.factory == row.maximum ? row.minimum : row.maximum;
            if (row.script == ScriptKind::Integer) host.inputDescriptor->push_back(IntegerItem(row.key, v));
            if (row.script == ScriptKind::Boolean) host.inputDescriptor->push_back(BooleanItem(row.key, v != 0));
        }
        ASSERT_EQ(RunOnce(host, true).result, 0);
        ASSERT_TRUE(host.recordedDescriptor.has_value());
        chosen = *host.recordedDescriptor;
    }
    ASSERT_TRUE(fs::exists(File("cached settings C")));
    // Next start of the program: no recorded step, the dialog opens on the cached settings.
    Host host;
    ASSERT_EQ(RunOnce(host, true).result, 0);
    ASSERT_TRUE(host.recordedDescriptor.has_value());
    ASSERT_EQ(host.recordedDescriptor->size(), chosen.size());
    for (size_t i = 0; i < chosen.size(); ++i) {
        EXPECT_EQ((*host.recordedDescriptor)[i].integer, chosen[i].integer) << FourCCText(chosen[i].key);
        EXPECT_EQ((*host.recordedDescriptor)[i].enumValue, chosen[i].enumValue) << FourCCText(chosen[i].key);
    }
}

TEST_P(RunFiles, TheMemoryDotMapIsCarriedFromRunToRun) {
    // No map yet: the run leaves one with every dot free.
    {
        Host host;
        ASSERT_EQ(RunOnce(host, false).result, 0);
    }
    std::vector<uint8_t> map = Get(File("memdot map 3"));
    ASSERT_EQ(map.size(), 26u * 4);
    EXPECT_EQ(std::vector<uint8_t>(map.begin() + 4, map.end()), std::vector<uint8_t>(100, 0));
    const int32_t version = int32_t(map[0]) << 24 | map[1] << 16 | map[2] << 8 | map[3];
    EXPECT_EQ(version, GetParam().table->settings.version);

    // Dots kept by an earlier dialog stay kept through runs that show none.
    std::vector<uint8_t> kept;
    AppendBigEndian(kept, 177);  // a version the reader does not examine
    for (int i = 0; i < kMemoryDotCount; ++i) AppendBigEndian(kept, i % 4 == 1 ? 1 : 0);
    Put(File("memdot map 3"), kept);
    {
        Host host;
        ASSERT_EQ(RunOnce(host, false).result, 0);
    }
    map = Get(File("memdot map 3"));
    ASSERT_EQ(map.size(), kept.size());
    EXPECT_EQ(std::vector<uint8_t>(map.begin() + 4, map.end()), std::vector<uint8_t>(kept.begin() + 4, kept.end()));
}

// A map cut short (or unreadable past some word) is no reason to forget the user's dots: the flags it holds
// stay, and a dot beyond them stays in use while its file is there.
TEST_P(RunFiles, AMapCutShortLosesNoDot) {
    std::vector<uint8_t> cut;
    AppendBigEndian(cut, GetParam().table->settings.version);
    for (int i = 0; i < 6; ++i) AppendBigEndian(cut, i == 1 || i == 3 ? 1 : 0);
    cut.resize(cut.size() + 2, 0);  // and half a word
    Put(File("memdot map 3"), cut);
    for (int slot : {1, 3, 4, 12, 24}) {
        // Slot 4's file stays from a dot the user cleared: the map says it is free.
        ASSERT_NE(GetParam().extension, nullptr);
        Put(folder / (GetParam().name + " memory dot " + std::to_string(slot) + GetParam().extension), {1});
    }
    {
        Host host;
        ASSERT_EQ(RunOnce(host, false).result, 0);
    }
    const std::vector<uint8_t> map = Get(File("memdot map 3"));
    ASSERT_EQ(map.size(), 26u * 4);
    std::vector<int> inUse;
    for (int i = 0; i < kMemoryDotCount; ++i)
        if (map[4 * (1 + size_t(i)) + 3] != 0) inUse.push_back(i);
    EXPECT_EQ(inUse, (std::vector<int>{1, 3, 12, 24}));
}

INSTANTIATE_TEST_SUITE_P(Plugins, RunFiles, ::testing::ValuesIn(Plugins()),
                         [](const ::testing::TestParamInfo<PluginFiles>& info) { return info.param.name; });

}  // namespace
}  // namespace qf::host
