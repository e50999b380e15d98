// The regression lock over what users and hosts see: every picture of the main job (the command line's
// apply of each plug-in with its defaults to the sample image, of every edge style, of every symmetry of the
// pattern and of the emboss and colour-wave filters' named settings), the descriptor each of those runs
// records, and the generated PiPL and aete of every plug-in. See regression_lock.h.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/cli_support.h"
#include "host/host.h"
#include "tests/protocol/regression_lock.h"

#ifndef QF_RESOURCE_DIR
#error "QF_RESOURCE_DIR names the folder of the generated resources"
#endif

namespace qf::host {
namespace {

struct MainJobRun {
    std::string plugin;
    std::string variant;            // the edge style or the setting's name; empty for the plug-in's defaults
    std::vector<std::string> keys;  // KEY=VALUE arguments of the command line
};

std::string Lowercase(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A plug-in's named settings the main job applies, as it reads them from tests/data/<plugin>_settings.txt.
void AddNamedSettings(const std::string& plugin, std::vector<MainJobRun>* runs) {
    const std::string path = std::string(QF_TEST_DATA_DIR) + "/" + Lowercase(plugin) + "_settings.txt";
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << path;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        MainJobRun run{plugin, "", {}};
        if (!(words >> run.variant) || run.variant[0] == '#') continue;
        for (std::string key; words >> key;) run.keys.push_back(key);
        runs->push_back(run);
    }
}

std::vector<MainJobRun> MainJobRuns() {
    static const char* const kStyles[] = {"ED01", "ED02", "ED03", "ED04", "ED05", "ED06", "ED07",
                                          "ED08", "ED09", "ED10", "ED11", "ED12", "ED13"};
    std::vector<MainJobRun> runs = {{"Sarnwick", "", {}}, {"Drellmoor", "", {}}, {"Quentrel", "", {}},
                                    {"Lussomer", "", {}}};
    for (const char* style : kStyles) runs.push_back({"Sarnwick", style, {std::string("EDky=") + style}});
    for (const char* symmetry : {"SY01", "SY02", "SY03", "SY04"})
        runs.push_back({"Quentrel", symmetry, {std::string("SYky=") + symmetry}});
    for (const char* plugin : {"Drellmoor", "Lussomer"}) AddNamedSettings(plugin, &runs);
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
    for (const char* plugin : {"Sarnwick", "Drellmoor", "Quentrel", "Lussomer"}) {
        const std::string folder = Lowercase(plugin);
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
