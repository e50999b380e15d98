#include "presets/run_files.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "shell/filter_definition.h"

namespace qf {

bool TemporaryFilePath(const char* suffix, char* out, int capacity) {
    char folder[kPathCapacity];
    if (!platform::TemporaryFolder(folder, sizeof folder)) return false;
    int n = std::snprintf(out, size_t(capacity), "%s%s %s", folder, ThisPlugin().productName, suffix);
    return n > 0 && n < capacity;
}

void LoadCachedSettings(FilterGlobals* g) {
    (void)g;  // settings files arrive with the settings layer
}

void SaveCachedSettings(FilterGlobals* g) {
    (void)g;  // settings files arrive with the settings layer
}

namespace {
constexpr int kMapBytes = 4 * (1 + kMemoryDotCount);
constexpr const char* kMapSuffix = "memdot map 3";
}  // namespace

void LoadMemoryDotMap(FilterGlobals* g) {
    if (!g->work) return;
    char path[kPathCapacity];
    if (!TemporaryFilePath(kMapSuffix, path, sizeof path)) return;
    platform::FileHandle f = platform::OpenFile(path, platform::OpenMode::Read);
    if (f == platform::kNoFile) return;
    uint8_t bytes[kMapBytes];
    // A short or unreadable map leaves the flags as they were.
    if (platform::ReadFile(f, bytes, kMapBytes) == kMapBytes) {
        for (int i = 0; i < kMemoryDotCount; ++i) {
            const uint8_t* b = bytes + 4 * (i + 1);
            g->work->memoryDots.inUse[i] = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        }
    }
    platform::CloseFile(f);
}

void SaveMemoryDotMap(FilterGlobals* g) {
    if (!g->work) return;
    char path[kPathCapacity];
    if (!TemporaryFilePath(kMapSuffix, path, sizeof path)) return;
    uint8_t bytes[kMapBytes];
    auto put = [&](int i, uint32_t v) {
        bytes[4 * i] = uint8_t(v >> 24), bytes[4 * i + 1] = uint8_t(v >> 16);
        bytes[4 * i + 2] = uint8_t(v >> 8), bytes[4 * i + 3] = uint8_t(v);
    };
    put(0, uint32_t(ThisPlugin().memoryDotMapVersion));
    for (int i = 0; i < kMemoryDotCount; ++i) put(i + 1, g->work->memoryDots.inUse[i]);
    platform::FileHandle f = platform::OpenFile(path, platform::OpenMode::Write);
    if (f == platform::kNoFile) return;
    platform::SeekFile(f, 0, platform::SeekFrom::Start);
    if (platform::WriteFile(f, bytes, kMapBytes) == kMapBytes) platform::TruncateFile(f);
    platform::CloseFile(f);
}

}  // namespace qf
