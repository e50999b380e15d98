// Run files that are no files: a pipe or a link to a device in the place of the cached settings and the
// memory-dot map. Each counts as missing: Start neither waits for the pipe nor reads the device as settings,
// and the picture is the one an empty temporary folder gives.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "ground/records.h"
#include "tests/protocol/host_test_support.h"
#include "temp_env.h"

namespace qf::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* const kRunFiles[] = {"cached settings C", "memdot map 3"};

// Opens each pipe's writing end for a reader that has waited on it too long, so a run stuck there ends
// and the test fails rather than hangs.
class PipeWatch {
public:
    explicit PipeWatch(std::vector<fs::path> pipes) : pipes_(std::move(pipes)), thread_([this] { Watch(); }) {}
    ~PipeWatch() {
        done_ = true;
        thread_.join();
    }
    bool ReaderWaited() const { return waited_; }

private:
    void Watch() {
        const auto start = std::chrono::steady_clock::now();
        while (!done_) {
            std::this_thread::sleep_for(50ms);
            if (std::chrono::steady_clock::now() - start < 5s) continue;
            for (const fs::path& pipe : pipes_) {
                // Succeeds only while a reader has the pipe open: the reader then reads its end.
                const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd < 0) continue;
                waited_ = true;
                close(fd);
            }
        }
    }
    std::vector<fs::path> pipes_;
    std::atomic<bool> done_{false}, waited_{false};
    std::thread thread_;
};

class RunFilesThatAreNoFiles : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        path = std::string(QF_PLUGIN_DIR) + "/" + GetParam() + PluginSuffix();
        folder = fs::temp_directory_path() /
                 ("qf no files " + std::to_string(getpid()) + " " + GetParam());
        fs::remove_all(folder);
        fs::create_directories(folder);
        previous = test::PointTemporaryFolderAt(folder.c_str());
    }
    void TearDown() override {
        test::RestoreTemporaryFolder(previous);
        fs::remove_all(folder);
    }
    fs::path File(const char* suffix) const { return folder / (std::string(GetParam()) + " " + suffix); }

    // A run in a fresh host, as after the paint program started; the picture and the parameter words.
    std::vector<uint8_t> Run(std::vector<int32_t>* words) {
        Host host;
        std::string error;
        EXPECT_TRUE(OpenPlugin(host, path, &error)) << error;
        host.document = Gradient(40, 30, 3, 8);
        EXPECT_EQ(RunFilter(host).result, 0);
        const std::vector<uint8_t> block = ParameterBlock(host);
        words->assign(block.size() >= sizeof(FilterParameters) ? kParameterWords : 0, 0);
        if (!words->empty()) std::memcpy(words->data(), block.data(), words->size() * sizeof(int32_t));
        return host.document.pixels;
    }

    std::string path;
    fs::path folder;
    test::TemporaryFolderSetting previous;
};

TEST_P(RunFilesThatAreNoFiles, CountAsMissing) {
    std::vector<int32_t> expectedWords;
    const std::vector<uint8_t> expected = Run(&expectedWords);
    for (const char* name : kRunFiles) fs::remove(File(name));

    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipes" : "links to /dev/zero");
        std::vector<fs::path> placed;
        for (const char* name : kRunFiles) {
            placed.push_back(File(name));
            if (pipe) {
                ASSERT_EQ(mkfifo(placed.back().c_str(), 0600), 0);
            } else {
                fs::create_symlink("/dev/zero", placed.back());
            }
        }
        std::vector<int32_t> words;
        std::vector<uint8_t> picture;
        bool waited = false;
        {
            PipeWatch watch(pipe ? placed : std::vector<fs::path>{});
            picture = Run(&words);
            waited = watch.ReaderWaited();
        }
        EXPECT_FALSE(waited) << "Start waited on a pipe";
        EXPECT_EQ(words, expectedWords);
        EXPECT_EQ(picture, expected);
        // The map the run saves takes the name's place; the cached settings' name keeps what it was.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(File("memdot map 3"))));
        EXPECT_EQ(fs::is_fifo(fs::symlink_status(File("cached settings C"))), pipe);
        EXPECT_TRUE(fs::is_character_file("/dev/zero"));
        for (const char* name : kRunFiles) fs::remove(File(name));
    }
}

INSTANTIATE_TEST_SUITE_P(Plugins, RunFilesThatAreNoFiles,
                         ::testing::Values("Sarnwick", "Drellmoor", "Quentrel", "Lussomer"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace qf::host
