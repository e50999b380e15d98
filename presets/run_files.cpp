#include "presets/run_files.h"

#include <cstdio>

#include "ground/filter_definition.h"
#include "image/copies.h"
#include "presets/settings_files.h"
#include "presets/thumbnail.h"
#include "util/files.h"
#include "util/streams.h"
#include "util/strings.h"

namespace qf {

namespace {

constexpr const char* kMapSuffix = "memdot map 3";
constexpr const char* kCachedSuffix = "cached settings C";

// "<product> <suffix>" in the temporary folder.
ResultCode RunFileSpec(const char* suffix, FileSpec* spec) {
    char name[kPathCapacity];
    int n = std::snprintf(name, sizeof name, "%s %s", ThisPlugin().productName, suffix);
    if (n < 0 || n >= int(sizeof name)) return kResultFileNotOpened;
    return TempFileSpec(spec, name);
}

}  // namespace

ResultCode LoadCachedSettings(FilterGlobals* g) {
    FileSpec spec;
    const ResultCode r = RunFileSpec(kCachedSuffix, &spec);
    return r != kResultOk ? r : LoadSettingsFile(g, &spec);
}

ResultCode SaveCachedSettings(FilterGlobals* g) {
    FileSpec spec;
    const ResultCode r = RunFileSpec(kCachedSuffix, &spec);
    return r != kResultOk ? r : SaveSettingsFile(g, &spec);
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

bool SaveMemoryDotMap(FilterGlobals* g) {
    if (!g->work) return false;
    FileSpec spec;
    ReplacementFile out;
    if (RunFileSpec(kMapSuffix, &spec) != kResultOk || BeginReplacementFile(&spec, &out) != kResultOk) return false;
    ResultCode r = WriteInt32BE(ThisPlugin().memoryDotMapVersion, out.file);
    for (int i = 0; i < kMemoryDotCount && r == kResultOk; ++i) {
        r = WriteInt32BE(int32_t(g->work->memoryDots.inUse[i]), out.file);
    }
    return FinishReplacementFile(&out, r) == kResultOk;
}

ResultCode MemoryDotFileSpec(FileSpec* spec, int32_t slot) {
    if (slot < 0 || slot > kScratchMemoryDot) return kResultFileNotOpened;
    char name[kPathCapacity];
    const int n = std::snprintf(name, sizeof name, "%s memory dot %d%s", ThisPlugin().productName, int(slot),
                                ThisPlugin().settingsExtension);
    if (n < 0 || n >= int(sizeof name)) return kResultFileNotOpened;
    return TempFileSpec(spec, name);
}

ResultCode UndoFileSpec(FileSpec* spec, int32_t index) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "undo %d", int(index != 0 ? 1 : 0));
    return RunFileSpec(suffix, spec);
}

ResultCode SaveMemoryDotFile(FilterGlobals* g, int32_t slot) {
    FileSpec spec;
    const ResultCode r = MemoryDotFileSpec(&spec, slot);
    return r != kResultOk ? r : SaveSettingsFile(g, &spec);
}

ResultCode LoadMemoryDotFile(FilterGlobals* g, int32_t slot) {
    FileSpec spec;
    const ResultCode r = MemoryDotFileSpec(&spec, slot);
    return r != kResultOk ? r : ReadSettingsParameters(g, &spec);
}

bool LoadSettingsThumbnail(const FileSpec* spec, ImageBuffer* image, FilterGlobals* g, int32_t size) {
    // The settings thumbnail lends its image for the read and gets its own picture back afterwards: a
    // picture only looked at never becomes the one saved with the settings.
    ThumbnailKeep keep;
    if (!KeepThumbnail(g, &keep)) return false;
    PaintThumbnailPlaceholder(g);
    uint8_t took = 0;
    const bool read = ReadSettingsFileMode(g, spec, 1, &took) == kResultOk && took != 0;
    bool shown = false;
    if (read && size > 0 && CreateImageBuffer(image, size, size, kPixelRGBA8, 0, false)) {
        CopyThumbnailOut(g, image);
        shown = true;
    }
    RestoreThumbnail(g, &keep);
    ReleaseThumbnailKeep(&keep);
    return shown;
}

}  // namespace qf
