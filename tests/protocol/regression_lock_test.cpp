// The regression lock over what users and hosts see: every picture of the main job (the command line's
// apply of each plug-in of plugins.txt with its defaults to the sample image, and of the runs the list gives
// it: every edge style, every symmetry of the pattern, the emboss and colour-wave filters' named settings),
// the descriptor each of those runs records, and the generated PiPL and aete of every plug-in. See
// regression_lock.h.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/cli_support.h"
#include "host/host.h"
#include "plugin_list.h"
#include "tests/protocol/regression_lock.h"

#ifndef QF_RESOURCE_DIR
#error "QF_RESOURCE_DIR names the folder of the generated resources"
#endif

namespace qf::host {
namespace {

struct MainJobRun {
    std::string plugin;
    std::string variant;            // the code or the setting's name; empty for the plug-in's defaults
    std::vector<std::string> keys;  // KEY=VALUE arguments of the command line
};

// A plug-in's named settings the main job applies, as it reads them from tests/data/<plugin>_settings.txt.
void AddNamedSettings(const PluginListing& plugin, std::vector<MainJobRun>* runs) {
    const std::string path = std::string(QF_TEST_DATA_DIR) + "/" + std::string(plugin.folder) + "_settings.txt";
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << path;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        MainJobRun run{std::string(plugin.name), "", {}};
        if (!(words >> run.variant) || run.variant[0] == '#') continue;
        for (std::string key; words >> key;) run.keys.push_back(key);
        runs->push_back(run);
    }
}

// Each plug-in with its defaults, then once for each run its line of plugins.txt gives: a key's codes or its
// named settings.
std::vector<MainJobRun> MainJobRuns() {
    std::vector<MainJobRun> runs;
    for (const PluginListing& plugin : kPluginList) {
        const std::string name(plugin.name);
        runs.push_back({name, "", {}});
        std::istringstream words{std::string(plugin.mainJobRuns)};
        std::string key;
        if (!(words >> key)) continue;
        if (key == "settings") {
            AddNamedSettings(plugin, &runs);
            continue;
        }
        for (std::string code; words >> code;) runs.push_back({name, code, {key + "=" + code}});
    }
    return runs;
}

// The main job's picture name: out/<Plugin>.png or out/<Plugin>-<variant>.png.
std::string PictureName(const MainJobRun& run) {
    return run.plugin + (run.variant.empty() ? std::string() : "-" + run.variant);
}

TEST(RegressionLock, MainJobPicturesAndTheirRecordedDescriptors) {
    const std::string sample = std::string(QF_TEST_DATA_DIR) + "/sample.png";
    for (const MainJobRun& run : MainJobRuns()) {
        const std::string name = PictureName(run);
        SCOPED_TRACE(name);
        const std::string plugin = std::string(QF_PLUGIN_DIR) + "/" + run.plugin + PluginSuffix();
        const std::string picture = "regression_lock_" + name + ".png";
        const std::string recorded = "regression_lock_" + name + ".txt";
        std::remove(picture.c_str());
        std::remove(recorded.c_str());
        std::vector<std::string> args = {"qfhost", "apply", plugin, sample, picture, "--out-descriptor", recorded};
        args.insert(args.end(), run.keys.begin(), run.keys.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        ASSERT_EQ(QfhostMain(int(argv.size()), argv.data()), 0);

        Document written;
        std::string error;
        ASSERT_TRUE(ReadImageFile(picture, &written, &error)) << error;
        lock::ExpectRecorded("picture/main/" + name, lock::PictureHash(written));
        // The descriptor as the command line records it: typed from its text, so both builds read it alike.
        Descriptor descriptor;
        ASSERT_TRUE(ReadDescriptorFile(recorded, nullptr, &descriptor, &error)) << error;
        lock::ExpectRecorded("descriptor/main/" + name, lock::DescriptorHash(descriptor));
        std::remove(picture.c_str());
        std::remove(recorded.c_str());
    }
}

TEST(RegressionLock, GeneratedResources) {
    for (const PluginListing& listing : kPluginList) {
        const std::string plugin(listing.name), folder(listing.folder);
        for (const char* file : {"pipl.bin", "aete.bin"}) {
            const std::vector<uint8_t> bytes = lock::ReadFileBytes(std::string(QF_RESOURCE_DIR) + "/" + folder + "/" + file);
            ASSERT_FALSE(bytes.empty()) << folder << "/" << file;
            lock::ExpectRecorded("resource/" + folder + "/" + file, lock::BytesHash(bytes));
        }
        // The module carries the same aete the generator wrote: a .8bf as its resource, a native module through
        // its terminology export.
        const std::vector<uint8_t> linked = ReadAeteResource(std::string(QF_PLUGIN_DIR) + "/" + plugin + PluginSuffix());
        ASSERT_FALSE(linked.empty()) << plugin << " carries no terminology";
        lock::ExpectRecorded("resource/" + folder + "/aete.bin", lock::BytesHash(linked));
    }
}

}  // namespace
}  // namespace qf::host
