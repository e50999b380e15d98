// Outputs whose writing fails part-way: the file system refuses more bytes (a file-size limit in a
// child process), and the target must keep what it held, with no temporary file left beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

#include "host/cli_support.h"
#include "host/host.h"
#include "tests/protocol/host_test_support.h"

namespace qf::host {
namespace {

namespace fs = std::filesystem;

constexpr rlim_t kFileSizeLimit = 4096;

// Samples that deflate poorly, so every file below outgrows the limit.
Document Noise(int32_t w, int32_t h, int32_t planes, int32_t depth) {
    Document doc = MakeDocument(w, h, planes, depth);
    uint32_t state = 12345;
    for (uint8_t& b : doc.pixels) {
        state = state * 1664525u + 1013904223u;
        b = uint8_t(state >> 24);
    }
    if (depth == 16) {
        auto* s = reinterpret_cast<uint16_t*>(doc.pixels.data());
        for (size_t i = 0; i < doc.pixels.size() / 2; ++i) s[i] = uint16_t(s[i] % 32769);
    }
    if (depth == 32) {
        auto* f = reinterpret_cast<float*>(doc.pixels.data());
        for (size_t i = 0; i < doc.pixels.size() / 4; ++i) f[i] = float(i % 1000) / 1000.0f;
    }
    return doc;
}

std::string Read(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Runs `work` in a child under a limit on one resource and answers the child's exit code (100 + the signal
// that ended it).
template <typename Work>
int InLimitedChild(int resource, rlim_t most, Work work) {
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);  // a write past a file-size limit then fails with EFBIG instead of killing
        const rlimit limit{most, most};
        setrlimit(resource, &limit);
        _exit(work());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(CommandLineFailedWrites, LeaveTheTargetAsItWas) {
    const fs::path folder = fs::path(::testing::TempDir()) / "qfhost failed writes";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const Document rgb8 = Noise(120, 80, 3, 8), rgb16 = Noise(120, 80, 3, 16), grey32 = Noise(60, 40, 1, 32);
    Descriptor many;
    for (int32_t i = 0; i < 1000; ++i) many.push_back(IntegerItem(FourCC("Int1"), i));
    std::string input;
    {
        std::string error;
        input = (folder / "in.png").string();
        ASSERT_TRUE(WriteImageFile(input, rgb8, &error)) << error;
    }

    struct Case {
        const char* name;
        std::function<int(const std::string&)> write;
    };
    auto refused = [](bool ok, const std::string& error) {
        return ok ? 1 : error.find("cannot be written") != std::string::npos ? 0 : 2;
    };
    const Case cases[] = {
        {"out8.png", [&](const std::string& p) { std::string e; return refused(WriteImageFile(p, rgb8, &e), e); }},
        {"out16.png", [&](const std::string& p) { std::string e; return refused(WriteImageFile(p, rgb16, &e), e); }},
        {"out.pfm", [&](const std::string& p) { std::string e; return refused(WriteImageFile(p, grey32, &e), e); }},
        {"out.txt", [&](const std::string& p) { std::string e; return refused(WriteDescriptorFile(p, many, &e), e); }},
        // The whole command line: exit code 2, not success.
        {"cli.png", [&](const std::string& p) { return RunQfhost({"apply", QF_FAKE_PLUGIN, input, p}) == 2 ? 0 : 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = folder / c.name;
        { std::ofstream(target, std::ios::binary) << "the file the user had"; }
        // The child's exit code is 0 when the write was refused with the message of a failed write.
        EXPECT_EQ(InLimitedChild(RLIMIT_FSIZE, kFileSizeLimit, [&] { return c.write(target.string()); }), 0);
        EXPECT_EQ(Read(target), "the file the user had");
        size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            ++entries;
            EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
        }
        EXPECT_EQ(entries, 2u);  // the input and the target
        fs::remove(target);
    }
    fs::remove_all(folder);
}

// Memory that really runs out: a PFM of 20000 x 20000 float RGB, 4.8 GB of pixels in a file that is all hole,
// applied with a gigabyte of address space to spare. The allocation fails as the system refuses it, and qfhost
// says so and exits 2 rather than dying of it.
TEST(CommandLineMemory, RunningOutIsAMessageNotACrash) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
#endif
    const fs::path folder = fs::path(::testing::TempDir()) / "qfhost out of memory";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string header = "PF\n20000 20000\n-1.0\n";
    { std::ofstream(folder / "in.pfm", std::ios::binary) << header; }
    fs::resize_file(folder / "in.pfm", header.size() + uint64_t(20000) * 20000 * 12);
    const std::string plugin = std::string(QF_PLUGIN_DIR) + "/Lussomer" + PluginSuffix();
    const fs::path said = folder / "said.txt";
    rlim_t pages = 0;  // the address space in use now, which the child starts with
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t spare = rlim_t(1) << 30;
    const int exit = InLimitedChild(RLIMIT_AS, pages * rlim_t(sysconf(_SC_PAGESIZE)) + spare, [&] {
        dup2(open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        return RunQfhost({"apply", plugin, (folder / "in.pfm").string(), (folder / "out.pfm").string()});
    });
    EXPECT_EQ(exit, 2);
    EXPECT_EQ(Read(said), "qfhost: " + (folder / "in.pfm").string() +
                              ": not enough memory for 20000 x 20000 32-bit float RGB\n");
    EXPECT_FALSE(fs::exists(folder / "out.pfm"));
    fs::remove_all(folder);
}

// An output named through a link replaces the file the link names and leaves the link in place.
TEST(CommandLineOutputs, ReplaceTheFileALinkNames) {
    const fs::path folder = fs::path(::testing::TempDir()) / "qfhost linked output";
    fs::remove_all(folder);
    fs::create_directories(folder / "real");
    { std::ofstream(folder / "real" / "out.png", std::ios::binary) << "old"; }
    fs::create_symlink(folder / "real" / "out.png", folder / "link.png");
    std::string error;
    const Document doc = Gradient(5, 4, 3, 8);
    ASSERT_TRUE(WriteImageFile((folder / "link.png").string(), doc, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "link.png")));
    Document back;
    ASSERT_TRUE(ReadImageFile((folder / "real" / "out.png").string(), &back, &error)) << error;
    EXPECT_EQ(back.pixels, doc.pixels);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "real"), fs::directory_iterator()), 1);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace qf::host
