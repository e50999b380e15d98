// What every benchmark of a whole run shares, without OpenCV (apply_bench builds for Windows too): the test
// photograph enlarged with a camera's grain, the C library's treatment of freed memory, the worker count, and
// runs of a plug-in module through the test host as `qfhost apply` makes them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/resource.h>
#endif

#include "bench/bench_timing.h"
#include "host/cli_support.h"
#include "host/host.h"

namespace qf::bench {

constexpr int32_t kPhotoWidth = 4000, kPhotoHeight = 3000;

// ---------------------------------------------------------------------------------------------------
// The photograph

// Grain of a camera sensor over an enlarged picture: each colour sample moves by -8..8 (the same sequence on
// every run), so an enlargement has the fine detail of a real photograph, not smooth ramps that flatter edge
// detection, medians and branchy kernels.
inline void AddFineNoise(uint8_t* rgb, size_t pixels) {
    uint32_t state = 0x9e3779b9u;
    for (size_t i = 0; i < pixels * 3; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const int32_t v = int32_t(rgb[i]) + int32_t(state % 17) - 8;
        rgb[i] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}

// The photograph at PATH enlarged bilinearly (pixel centres aligned, weights of 11 bits) to width x height with
// fine grain, as 8-bit RGB rows; made at run time, never stored.
inline bool MakePhotograph(const std::string& path, int32_t width, int32_t height, std::vector<uint8_t>* rgb) {
    host::Document photo;
    std::string error;
    if (!host::ReadImageFile(path, &photo, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    const int32_t sw = photo.width, sh = photo.height;
    std::vector<int32_t> small(size_t(sw) * sh * 3);
    for (int32_t y = 0; y < sh; ++y)
        for (int32_t x = 0; x < sw; ++x)
            for (int32_t c = 0; c < 3; ++c)
                small[(size_t(y) * sw + x) * 3 + c] = int32_t(host::GetSample(photo, x, y, photo.colorPlanes == 3 ? c : 0));
    // Each target column's and row's source index and weight of the next source (of 2048).
    const auto axis = [](int32_t to, int32_t from, std::vector<int32_t>* index, std::vector<int32_t>* weight) {
        index->resize(size_t(to));
        weight->resize(size_t(to));
        for (int32_t i = 0; i < to; ++i) {
            const double s = (i + 0.5) * from / to - 0.5;
            int32_t at = int32_t(s < 0 ? -1 : s);
            int32_t w = int32_t((s - at) * 2048 + 0.5);
            if (at < 0) at = 0, w = 0;
            if (at >= from - 1) at = from - 1, w = 0;
            (*index)[size_t(i)] = at;
            (*weight)[size_t(i)] = w;
        }
    };
    std::vector<int32_t> xs, xw, ys, yw;
    axis(width, sw, &xs, &xw);
    axis(height, sh, &ys, &yw);
    rgb->resize(size_t(width) * height * 3);
    for (int32_t y = 0; y < height; ++y) {
        const int32_t* top = &small[size_t(ys[size_t(y)]) * sw * 3];
        const int32_t* bottom = &small[size_t(std::min(ys[size_t(y)] + 1, sh - 1)) * sw * 3];
        const int32_t wy = yw[size_t(y)];
        uint8_t* out = rgb->data() + size_t(y) * width * 3;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t x0 = xs[size_t(x)] * 3, x1 = std::min(xs[size_t(x)] + 1, sw - 1) * 3, wx = xw[size_t(x)];
            for (int32_t c = 0; c < 3; ++c) {
                const int32_t upper = top[x0 + c] * (2048 - wx) + top[x1 + c] * wx;
                const int32_t lower = bottom[x0 + c] * (2048 - wx) + bottom[x1 + c] * wx;
                out[x * 3 + c] = uint8_t((int64_t(upper) * (2048 - wy) + int64_t(lower) * wy + (1 << 21)) >> 22);
            }
        }
    }
    AddFineNoise(rgb->data(), size_t(width) * height);
    return true;
}

// A document of 8-bit RGB rows.
inline host::Document PhotographDocument(const uint8_t* rgb, int32_t width, int32_t height) {
    host::Document doc = host::MakeDocument(width, height, 3, 8);
    std::copy(rgb, rgb + size_t(width) * height * 3, doc.pixels.begin());
    return doc;
}

// ---------------------------------------------------------------------------------------------------
// Memory

// How the C library treats freed memory, the same for ours and every peer: chosen once, before anything is
// timed, and named in every benchmark's heading. Kept (the default): no freed block goes back to the system
// until ReturnFreedMemory, so the working memory a run makes, ours or a peer's, meets pages an earlier run
// touched, and the warm lines compare computation. Returned (QF_BENCH_MEMORY=returned): a block of half a
// megabyte or more comes from the system when it is made and goes back when it is freed, as the Windows heap
// treats large blocks, so every run pays for its large working memory as the .8bf's runs do.
inline const char* ChooseFreedMemory() {
    const char* choice = std::getenv("QF_BENCH_MEMORY");
    const bool returned = choice != nullptr && std::string(choice) == "returned";
#if defined(__GLIBC__)
    if (returned) {
        mallopt(M_MMAP_THRESHOLD, 512 << 10);
        return "blocks of 512 KiB and more go back to the system when freed, on both sides (QF_BENCH_MEMORY=returned)";
    }
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
    return "kept for the next run, on both sides (QF_BENCH_MEMORY=returned gives large blocks back)";
#else
    return "as the system's heap treats it: large blocks go back to the system when freed";
#endif
}

// Gives what the C library keeps of freed memory back to the system, so that the next allocations meet pages
// the system has yet to provide, as the first run in a new process does.
inline void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Pages the process has met for the first time so far (minor faults), natively; 0 where not counted.
inline int64_t PagesMet() {
#if defined(__GLIBC__)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return int64_t(usage.ru_minflt);
#else
    return 0;
#endif
}

// ---------------------------------------------------------------------------------------------------
// Runs through the test host

// The workers the plug-ins' renders may use: every line names its count, whatever the shell's QF_THREADS.
inline void UseThreads(int32_t count) {
#if defined(_WIN32)
    _putenv_s("QF_THREADS", std::to_string(count).c_str());
#else
    setenv("QF_THREADS", std::to_string(count).c_str(), 1);
#endif
}
inline int32_t MachineThreads() { return std::max(1, int32_t(std::thread::hardware_concurrency())); }

// A plug-in module rendering the same document with the same descriptor, run after run.
class HostRuns {
public:
    HostRuns(std::string plugin, const host::Document& source, host::Descriptor keys)
        : plugin_(std::move(plugin)), source_(source), keys_(std::move(keys)) {}
    ~HostRuns() { host::ClosePlugin(host_); }

    bool Open() { return OpenAs(host_); }

    // A whole run on the host that ran before, the document copied into its pixels before the clock starts:
    // the run's wall time and the plug-in's own (inside its entry point less the host's advance-state work,
    // which delivers the input and writes the output back).
    struct Seconds {
        double whole, own;
    };
    Seconds Run() {
        host_.document = source_;
        host::SetUpUnattended(host_, keys_);
        const Clock::time_point start = Clock::now();
        failed_ = host::RunFilter(host_).result != 0 || failed_;
        const double whole = SecondsSince(start);
        return {whole, host_.recording.pluginSeconds - host_.recording.advanceSeconds};
    }

    // A whole run on fresh memory, as every `qfhost apply` makes it: the process's freed memory goes back to
    // the system, then a new host opens the plug-in and renders a new copy of the document (made before the
    // clock starts, as reading the file makes it).
    double RunFresh() {
        host::Document document = source_;
        ReturnFreedMemory();
        const Clock::time_point start = Clock::now();
        auto fresh = std::make_unique<host::Host>();
        failed_ = !OpenAs(*fresh) || failed_;
        fresh->document = std::move(document);
        failed_ = host::RunFilter(*fresh).result != 0 || failed_;
        const double seconds = SecondsSince(start);
        fresh.reset();  // as the command ends: not counted
        return seconds;
    }

    bool Failed() const { return failed_; }
    // The picture of the last Run, and the parameter block the plug-in kept (its words first).
    const host::Document& Picture() const { return host_.document; }
    std::vector<uint8_t> ParameterBlock() const { return host::ParameterBlock(host_); }

private:
    bool OpenAs(host::Host& host) {
        std::string error;
        if (!host::OpenPlugin(host, plugin_, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        host::SetUpUnattended(host, keys_);
        return true;
    }

    std::string plugin_;
    const host::Document& source_;
    host::Descriptor keys_;
    host::Host host_;
    bool failed_ = false;
};

}  // namespace qf::bench
