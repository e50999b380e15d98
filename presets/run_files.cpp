#include "presets/run_files.h"

#include <cstdio>

#include "shell/filter_definition.h"
#include "util/files.h"
#include "util/streams.h"
#include "util/strings.h"

namespace qf {

namespace {

constexpr const char* kMapSuffix = "memdot map 3";

// "<product> <suffix>" in the temporary folder.
ResultCode RunFileSpec(const char* suffix, FileSpec* spec) {
    char name[kPathCapacity];
    int n = std::snprintf(name, sizeof name, "%s %s", ThisPlugin().productName, suffix);
    if (n < 0 || n >= int(sizeof name)) return kResultFileNotOpened;
    return TempFileSpec(spec, name);
}

}  // namespace

void LoadCachedSettings(FilterGlobals* g) {
    (void)g;  // settings files arrive with the settings layer
}

void SaveCachedSettings(FilterGlobals* g) {
    (void)g;  // settings files arrive with the settings layer
}

void LoadMemoryDotMap(FilterGlobals* g) {
    if (!g->work) return;
    FileSpec spec;
    FileHandle f;
    if (RunFileSpec(kMapSuffix, &spec) != kResultOk || OpenFileSpec(&spec, &f, 0) != kResultOk) return;
    // The whole map is read before any flag is taken: a short or unreadable map leaves the flags as they were.
    int32_t version;  // not checked
    int32_t flags[kMemoryDotCount];
    ResultCode r = ReadInt32BE(&version, f);
    for (int i = 0; i < kMemoryDotCount && r == kResultOk; ++i) r = ReadInt32BE(&flags[i], f);
    platform::CloseFile(f);
    if (r != kResultOk) return;
    for (int i = 0; i < kMemoryDotCount; ++i) g->work->memoryDots.inUse[i] = uint32_t(flags[i]);
}

void SaveMemoryDotMap(FilterGlobals* g) {
    if (!g->work) return;
    FileSpec spec;
    FileHandle f;
    if (RunFileSpec(kMapSuffix, &spec) != kResultOk || OpenFileSpec(&spec, &f, 1) != kResultOk) return;
    ResultCode r = SeekFilePosition(f, 0, platform::SeekFrom::Start);
    if (r == kResultOk) r = WriteInt32BE(ThisPlugin().memoryDotMapVersion, f);
    for (int i = 0; i < kMemoryDotCount && r == kResultOk; ++i) {
        r = WriteInt32BE(int32_t(g->work->memoryDots.inUse[i]), f);
    }
    // Ended only once the whole map is written, as OpenFileSpec asks of writers.
    if (r == kResultOk) TruncateFile(f);
    platform::CloseFile(f);
}

}  // namespace qf
