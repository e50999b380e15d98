// The regression lock over what users and hosts see: every picture of the main job (the command line's
// apply of each plug-in with its defaults to the sample image, of every edge style, of the emboss filter's
// named settings and of every symmetry of the pattern), the descriptor each of those runs records, and the
// generated PiPL and aete of every plug-in. See regression_lock.h.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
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
    const char* plugin;
    const char* name;               // null for the plug-in's defaults
    std::vector<std::string> keys;  // KEY=VALUE arguments
};

// As scripts/main.sh applies them.
std::vector<MainJobRun> MainJobRuns() {
    static const char* const kStyles[] = {"ED01", "ED02", "ED03", "ED04", "ED05", "ED06", "ED07",
                                          "ED08", "ED09", "ED10", "ED11", "ED12", "ED13"};
    std::vector<MainJobRun> runs = {{"Sarnwick", nullptr, {}}, {"Drellmoor", nullptr, {}}, {"Quentrel", nullptr, {}},
                                    {"Lussomer", nullptr, {}}};
    for (const char* style : kStyles) runs.push_back({"Sarnwick", style, {std::string("EDky=") + style}});
    runs.push_back({"Drellmoor", "melt", {"0006=10", "0002=0", "GLUE=GL01"}});
    runs.push_back({"Drellmoor", "color", {"BCky=BC05", "0002=30", "0004=true"}});
    runs.push_back({"Drellmoor", "folded", {"0002=100", "0004=true", "GLUE=GL01"}});
    runs.push_back({"Drellmoor", "product", {"BCky=BC06", "0006=4", "0001=80", "0002=0", "0005=135", "GLUE=GL01"}});
    for (const char* symmetry : {"SY01", "SY02", "SY03", "SY04"})
        runs.push_back({"Quentrel", symmetry, {std::string("SYky=") + symmetry}});
    return runs;
}

// The main job's picture name: out/<Plugin>.png or out/<Plugin>-<name>.png.
std::string PictureName(const MainJobRun& run) {
    return std::string(run.plugin) + (run.name ? std::string("-") + run.name : std::string());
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
        for (const std::string& key : run.keys) args.push_back(key);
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
        std::string folder = plugin;
        for (char& c : folder) c = char(std::tolower(static_cast<unsigned char>(c)));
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
