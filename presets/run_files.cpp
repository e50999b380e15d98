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
    if (RunFileSpec(kMapSuffix, &spec) != kResultOk || !platform::FileExists(spec.path)) return;
    // The version (not checked), then the flags as far as the map can be read. A slot that a map cut short or
    // unreadable does not reach is in use when its dot's file is there: the map saved at the end of the run
    // then loses none of the user's dots.
    int32_t flags[kMemoryDotCount];
    int32_t known = 0;
    FileHandle f;
    if (OpenFileSpec(&spec, &f, 0) == kResultOk) {
        int32_t version;
        if (ReadInt32BE(&version, f) == kResultOk) {
            while (known < kMemoryDotCount && ReadInt32BE(&flags[known], f) == kResultOk) ++known;
        }
        platform::CloseFile(f);
    }
    uint32_t* inUse = g->work->memoryDots.inUse;
    for (int32_t i = 0; i < known; ++i) inUse[i] = uint32_t(flags[i]);
    for (int32_t i = known; i < kMemoryDotCount; ++i) {
        FileSpec dot;
        if (MemoryDotFileSpec(&dot, i) == kResultOk && platform::FileExists(dot.path)) inUse[i] = 1;
    }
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
