#include "presets/settings_files.h"

#include <cstring>

#include "ground/parameters.h"
#include "presets/settings_words.h"
#include "presets/thumbnail.h"
#include "util/files.h"
#include "util/strings.h"

namespace qf {

namespace {

// Bytes between the file's position and its end; -1 when either cannot be had.
int64_t BytesLeft(FileHandle file) {
    const int64_t position = platform::SeekFile(file, 0, platform::SeekFrom::Current);
    const int64_t size = platform::FileSize(file);
    return position < 0 || size < position ? -1 : size - position;
}

// Reads the words, the older thumbnail group and the thumbnail block, each checked against the file.
ResultCode ReadWholeStream(FilterGlobals* g, FileHandle file, int16_t mode, uint8_t* took,
                           const ParameterTable& table) {
    int32_t version = 0;
    ResultCode r = ReadSettingsWords(g, file, table, mode, ReadLegacyThumbnail, took, &version);
    if (r != kResultOk) return r;
    if (version >= table.settings.thumbnailSince) r = ReadThumbnailBlock(g, file, took, mode);
    if (r != kResultOk) return r;
    // A later release's file is read as one of this version, and what it adds after the layout is left
    // unread; a file of this version or an earlier one that goes on past its layout is not one a release wrote.
    if (version > table.settings.version) return kResultOk;
    return BytesLeft(file) == 0 ? ResultCode(kResultOk) : ResultCode(kResultDamagedSettings);
}

bool EndsWithIgnoringCase(const char* text, const char* tail) {
    const int32_t n = StrLength(text), m = StrLength(tail);
    return m > 0 && n >= m && MatchAtIgnoreCase(tail, text, m, n - m);
}

bool SpecOfPath(const char* path, FileSpec* spec) {
    std::memset(spec, 0, sizeof *spec);
    return path != nullptr && path[0] != 0 && StrCopy(spec->path, path, kPathCapacity);
}

// The chosen path's folder as the remembered settings folder (empty when the path names none).
void RememberSettingsFolder(FilterGlobals* g, const char* path) {
    char folder[kPathCapacity];
    FolderOfPath(folder, path);
    if (folder[0] == '*') folder[0] = 0;
    StrCopy(Parameters(g)->settingsFolder, folder, kPathCapacity);
}

}  // namespace

int16_t WriteSettingsStream(FilterGlobals* g, FileRef file, const ParameterTable& table) {
    ResultCode r = WriteSettingsWords(g, file, table);
    if (r == kResultOk) r = WritePreviewThumbnail(g, file, true, kThumbnailSide, kThumbnailSide, kThumbnailQuality,
                                                  nullptr, nullptr);
    return r;
}

int16_t ReadSettingsStream(FilterGlobals* g, const FileSpec* spec, int16_t mode, uint8_t* thumbnailRead,
                           const ParameterTable& table) {
    if (thumbnailRead != nullptr) *thumbnailRead = 0;
    FileHandle file = platform::kNoFile;
    ResultCode r = OpenFileSpec(spec, &file, 0);
    if (r != kResultOk) return r;
    if (platform::FileSize(file) > kSettingsFileLimit) {
        platform::CloseFile(file);
        return kResultFileNotOpened;
    }
    if (mode != 0 && mode != 1) {
        platform::CloseFile(file);
        return kResultOk;
    }
    // Everything a read may touch is kept first, so a file that fails half-way changes nothing.
    const FilterParameters before = *Parameters(g);
    ThumbnailKeep keep;
    if (!KeepThumbnail(g, &keep)) {
        platform::CloseFile(file);
        return kResultOutOfMemory;
    }
    uint8_t took = 0;
    r = ReadWholeStream(g, file, mode, &took, table);
    if (!platform::CloseFile(file) && r == kResultOk) r = kResultReadError;
    if (r != kResultOk) {
        *Parameters(g) = before;
        RestoreThumbnail(g, &keep);
        took = 0;
        if (r != kResultOutOfMemory) r = kResultDamagedSettings;
    }
    ReleaseThumbnailKeep(&keep);
    if (thumbnailRead != nullptr) *thumbnailRead = took;
    return r;
}

ResultCode WriteFilterSettings(FilterGlobals* g, FileRef file) {
    if (ThisPlugin().parameters == nullptr) return kResultFileNotOpened;
    // Without a file there is no stream to write, and nothing has failed.
    if (file == kInvalidFile) return kResultOk;
    return WriteSettingsStream(g, file, *ThisPlugin().parameters);
}

ResultCode SaveSettingsFile(FilterGlobals* g, const FileSpec* spec) {
    if (ThisPlugin().parameters == nullptr) return kResultFileNotOpened;
    ReplacementFile out;
    const ResultCode r = BeginReplacementFile(spec, &out);
    if (r != kResultOk) return r;
    return FinishReplacementFile(&out, WriteFilterSettings(g, out.file));
}

ResultCode ReadSettingsFileMode(FilterGlobals* g, const FileSpec* spec, int16_t mode, uint8_t* thumbnailRead) {
    const PluginConfiguration& plugin = ThisPlugin();
    uint8_t took = 0;
    ResultCode r = kResultFileNotOpened;
    if (plugin.parameters != nullptr) {
        r = ReadSettingsStream(g, spec, mode, &took, *plugin.parameters);
        if (r == kResultOk && mode == 0 && plugin.ParametersRead) plugin.ParametersRead(Parameters(g));
    }
    if (thumbnailRead != nullptr) *thumbnailRead = took;
    return r;
}

ResultCode ReadSettingsParameters(FilterGlobals* g, const FileSpec* spec) {
    return ReadSettingsFileMode(g, spec, 0, nullptr);
}

ResultCode LoadSettingsFile(FilterGlobals* g, const FileSpec* spec) { return ReadSettingsParameters(g, spec); }

bool HasSettingsExtension(const char* name) {
    return name != nullptr && EndsWithIgnoringCase(name, ThisPlugin().settingsExtension);
}

void NormalizeSettingsName(char* name) {
    if (name[0] == 0) {
        StrCopy(name, ThisPlugin().productName, kPathCapacity);
        StrAppend(name, " settings", kPathCapacity);
    }
    StripExtension(name);
    // A name too long for the extension loses its tail rather than the extension.
    const int32_t room = kPathCapacity - 1 - StrLength(ThisPlugin().settingsExtension);
    if (StrLength(name) > room) name[room] = 0;
    StrAppend(name, ThisPlugin().settingsExtension, kPathCapacity);
}

void NamePlainSettings(FilterGlobals* g) {
    char* name = Parameters(g)->settingsName;
    StrCopy(name, "plain settings", kPathCapacity);
    StrAppend(name, ThisPlugin().settingsExtension, kPathCapacity);
}

void ProposedSettingsName(FilterGlobals* g, char* name, int32_t capacity) {
    char normal[kPathCapacity];
    StrCopy(normal, Parameters(g)->settingsName, kPathCapacity);
    NormalizeSettingsName(normal);
    StripExtension(normal);
    StrCopy(name, normal, capacity);
}

ResultCode SaveSettingsAs(FilterGlobals* g, const char* path) {
    FileSpec spec;
    if (!SpecOfPath(path, &spec)) return kResultFileNotOpened;
    const ResultCode r = SaveSettingsFile(g, &spec);
    if (r != kResultOk) return r;
    FileNameOfPath(Parameters(g)->settingsName, path);
    RememberSettingsFolder(g, path);
    return kResultOk;
}

ResultCode LoadSettingsFrom(FilterGlobals* g, const char* path) {
    FileSpec spec;
    if (!SpecOfPath(path, &spec)) return kResultFileNotOpened;
    RememberSettingsFolder(g, path);
    if (!HasSettingsExtension(path)) return kResultForeignSettings;
    // The defaults stand for what an older file lacks; a file that fails takes them back with it.
    const FilterParameters before = *Parameters(g);
    FileNameOfPath(Parameters(g)->settingsName, path);
    SetFilterDefaults(g);
    const ResultCode r = LoadSettingsFile(g, &spec);
    if (r != kResultOk) *Parameters(g) = before;
    return r;
}

}  // namespace qf
