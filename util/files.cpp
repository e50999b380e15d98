/*
 * Builds path strings in FileSpec buffers and turns the platform layer's file calls into
 * ResultCode results. Every path builder ends in BuildPath, so a result that would not fit comes
 * back as an empty path and not a cut one. Replacing a file takes two calls in order:
 * BeginReplacementFile creates a temporary file in the target's folder and hands back its handle
 * to write to, and FinishReplacementFile closes it and then either moves it over the target or
 * deletes it.
 */
#include "util/files.h"

#include <cstdio>
#include <cstring>

#include "util/streams.h"
#include "util/strings.h"

namespace qf {

namespace {

constexpr char kSeparator[2] = {platform::kPathSeparator, 0};
constexpr char kDesktopFallback[4] = {'C', ':', platform::kPathSeparator, 0};

bool EndsInSeparator(const char* s) {
    int32_t n = StrLength(s);
    return n > 0 && (s[n - 1] == '\\' || s[n - 1] == '/');
}

// path = the pieces one after another, or an empty path when they do not fit.
ResultCode BuildPath(char* path, int32_t capacity, const char* a, const char* b = nullptr, const char* c = nullptr) {
    // The cap keeps capacity within the local buffer below, which has kPathCapacity bytes.
    if (capacity > kPathCapacity) capacity = kPathCapacity;
    if (capacity < 1) return kResultFileNotOpened;
    // Building into a local buffer first lets path also be one of the pieces, as
    // FolderSpecInFolder does when it appends to out->path.
    char built[kPathCapacity];
    bool fits = StrCopy(built, a, capacity) && StrAppend(built, b, capacity) && StrAppend(built, c, capacity);
    if (!fits) {
        path[0] = 0;
        return kResultFileNotOpened;
    }
    std::memcpy(path, built, size_t(StrLength(built)) + 1);
    return kResultOk;
}

using FolderQuery = bool (*)(char* out, size_t capacity);

// The name and tail go straight after the folder the query returns; no separator is added here.
ResultCode WellKnownFileSpec(FileSpec* spec, FolderQuery query, const char* name, const char* tail) {
    if (!spec) return kResultNoFileSpec;
    char folder[kPathCapacity];
    if (!query(folder, sizeof folder)) {
        spec->path[0] = 0;
        return kResultFileNotOpened;
    }
    return BuildPath(spec->path, kPathCapacity, folder, name, tail);
}

}  // namespace

ResultCode TempFileSpec(FileSpec* spec, const char* name) {
    return WellKnownFileSpec(spec, platform::TemporaryFolder, name, nullptr);
}

ResultCode TempSubfolderSpec(FileSpec* spec, const char* name) {
    // The trailing separator makes the spec name a folder.
    return WellKnownFileSpec(spec, platform::TemporaryFolder, name, kSeparator);
}

ResultCode DesktopFileSpec(FileSpec* spec, const char* name) {
    if (!spec) return kResultNoFileSpec;
    // Exports only default to the desktop; without one they go to the root of drive C, as they always have.
    char folder[kPathCapacity];
    if (!platform::DesktopFolder(folder, sizeof folder)) StrCopy(folder, kDesktopFallback, kPathCapacity);
    return BuildPath(spec->path, kPathCapacity, folder, name);
}

ResultCode JoinPath(FileSpec* out, const char* folder, const char* name, int32_t capacity) {
    if (!out) return kResultFileNotOpened;
    if (!folder || !name) {
        out->path[0] = 0;  // never leave an older path behind to be opened by mistake
        return kResultFileNotOpened;
    }
    // A separator goes in only when the folder is non-empty and does not already end in '\\' or
    // '/'. "C:\data" with "a.txt" gets one, "C:\data\" does not, and an empty folder leaves the
    // bare name.
    const char* separator = (folder[0] == 0 || EndsInSeparator(folder)) ? "" : kSeparator;
    return BuildPath(out->path, capacity, folder, separator, name);
}

ResultCode FileSpecInFolder(const FileSpec* folder, const char* name, FileSpec* out) {
    return JoinPath(out, folder ? folder->path : nullptr, name, kPathCapacity);
}

ResultCode FolderSpecInFolder(const FileSpec* folder, const char* name, FileSpec* out) {
    ResultCode r = FileSpecInFolder(folder, name, out);
    if (r != kResultOk) return r;
    // out->path is both the source and the destination here, which BuildPath's local buffer
    // allows.
    return BuildPath(out->path, kPathCapacity, out->path, kSeparator);
}

ResultCode FileSpecInFolderAndFlag(const FileSpec* folder, const char* name, FileSpec* out, uint8_t* flag) {
    ResultCode r = FileSpecInFolder(folder, name, out);
    // The flag is cleared on success and on failure alike.
    if (flag) *flag = 0;
    return r;
}

ResultCode FileSpecInFolderAndFlag(const FileSpec* folder, const char* name, FileSpec* out, int32_t,
                                   uint8_t* flag) {
    return FileSpecInFolderAndFlag(folder, name, out, flag);
}

ResultCode SiblingFileSpec(const FileSpec* file, const char* name, FileSpec* out) {
    // With no file, JoinPath gets a null folder, so out is emptied and the call fails.
    if (!file) return JoinPath(out, nullptr, name, kPathCapacity);
    char folder[kPathCapacity];
    FolderOfPath(folder, file->path);
    return JoinPath(out, folder, name, kPathCapacity);
}

ResultCode FolderSpecOf(const FileSpec* in, FileSpec* out) {
    if (!in || !out) return kResultNoFolderSpecArgument;
    FolderOfPath(out->path, in->path);
    return kResultOk;
}

void NameOfFileSpec(const FileSpec* spec, char* text) {
    if (spec && text) FileNameOfPath(text, spec->path);
}

ResultCode MakeSubfolder(const FileSpec* folder, const char* name, FileSpec* out) {
    if (!folder || !name || !out) return kResultNoSubfolderArgument;
    ResultCode r = BuildPath(out->path, kPathCapacity, folder->path, name, kSeparator);
    if (r != kResultOk) return r;
    // The result rests on whether the folder exists afterwards, not on what MakeFolder returns.
    platform::MakeFolder(out->path);  // fails harmlessly when the folder is already there
    return platform::FolderExists(out->path) ? kResultOk : kResultWriteError;
}

ResultCode CopySpecName(FileSpec* out, const void* source, int32_t count) {
    if (!out || !source || count < 1) return kResultFileNotOpened;
    if (count > kPathCapacity) count = kPathCapacity;
    // A terminator must lie within the first count bytes, so out->path always ends up terminated.
    // All count bytes are copied, including any after it. memmove allows source to overlap
    // out->path.
    if (!std::memchr(source, 0, size_t(count))) {
        out->path[0] = 0;
        return kResultFileNotOpened;
    }
    std::memmove(out->path, source, size_t(count));
    return kResultOk;
}

ResultCode NumberedFileName(char* text, const char* name, int32_t number, int32_t capacity) {
    if (!text || !name || capacity < 1) return kResultFileNotOpened;
    int32_t length = StrLength(name);
    int32_t dot = IndexOfExtension(name);
    int32_t stem = dot >= 0 ? dot : length;
    // A name such as "photo.jpg" with number 3 gives "photo 3.jpg", and "notes" gives "notes 3".
    // With "." the length is 1, so the extension is dropped and the stem is empty, which gives "
    // 3".
    const char* extension = (length >= 2 && dot >= 0) ? name + dot : "";
    // This first call only measures. The text must fit capacity, counting its terminator, or
    // nothing is written except an empty string.
    int32_t n = std::snprintf(nullptr, 0, "%.*s %d%s", int(stem), name, int(number), extension);
    if (n < 0 || n >= capacity) {
        text[0] = 0;
        return kResultFileNotOpened;
    }
    char built[kPathCapacity * 2];
    // This second check guards the local buffer, which is sized on its own and not by capacity.
    if (n >= int32_t(sizeof built)) {
        text[0] = 0;
        return kResultFileNotOpened;
    }
    std::snprintf(built, sizeof built, "%.*s %d%s", int(stem), name, int(number), extension);
    std::memcpy(text, built, size_t(n) + 1);
    return kResultOk;
}

ResultCode OpenFilePath(const char* path, FileHandle* out, uint8_t mode) {
    if (!path || !out) return kResultFileNotOpened;
    // A mode of 1 opens for writing, and any other value opens for reading.
    FileHandle file = platform::OpenFile(path, mode == 1 ? platform::OpenMode::Write : platform::OpenMode::Read);
    if (file == platform::kNoFile) return kResultFileNotOpened;
    *out = file;
    return kResultOk;
}

ResultCode OpenFileSpec(const FileSpec* spec, FileHandle* out, uint8_t mode, int32_t) {
    if (!spec) return kResultFileNotOpened;
    return OpenFilePath(spec->path, out, mode);
}

ResultCode TruncateFile(FileHandle file) { return platform::TruncateFile(file) ? kResultOk : kResultWriteError; }

ResultCode SeekFilePosition(FileHandle file, int64_t offset, platform::SeekFrom from) {
    return platform::SeekFile(file, offset, from) >= 0 ? kResultOk : kResultReadError;
}

ResultCode ReadFileInto(const FileSpec* spec, void* buffer, int32_t limit) {
    FileHandle file;
    ResultCode r = OpenFileSpec(spec, &file, 0);
    if (r != kResultOk) return r;
    int64_t size = platform::FileSize(file);
    if (size < 0 || size > INT32_MAX || !buffer) {
        platform::CloseFile(file);
        return kResultReadError;
    }
    // The read takes the smaller of the file size and limit, and a negative limit reads nothing.
    // After the file has opened, it is closed on every path out.
    int32_t count = int32_t(size) < limit ? int32_t(size) : limit;
    if (count < 0) count = 0;
    r = ReadBuffer(file, &count, buffer);
    platform::CloseFile(file);
    return r;
}

ResultCode BeginReplacementFile(const FileSpec* target, ReplacementFile* out) {
    if (!out) return kResultFileNotOpened;
    out->file = platform::kNoFile;
    // An empty target, or a target that is an existing folder, is refused before anything is
    // created.
    if (!target || !target->path[0] || platform::FolderExists(target->path)) return kResultFileNotOpened;
    out->target = *target;
    char folder[kPathCapacity];
    FolderOfPath(folder, target->path);
    if (folder[0] == '*') folder[0] = 0;  // a bare name lives in the current folder
    // A name of our own that no other file has: creation fails when it exists, and the next one is tried.
    const uint32_t seed = platform::TickCount();
    // Each attempt uses a different name derived from one tick count, for at most 64 tries. A
    // create that fails while the name is still free ends the loop early.
    for (uint32_t attempt = 0; attempt < 64; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "~qf%08x.tmp", unsigned(seed + attempt * 0x9E3779B9u));
        if (JoinPath(&out->temporary, folder, name, kPathCapacity) != kResultOk) return kResultFileNotOpened;
        FileHandle file = platform::OpenFile(out->temporary.path, platform::OpenMode::CreateNew);
        if (file != platform::kNoFile) {
            out->file = file;
            return kResultOk;
        }
        if (!platform::FileExists(out->temporary.path)) break;  // not a clash: the folder refuses new files
    }
    // On failure the handle stays kNoFile and the temporary path is emptied, so
    // FinishReplacementFile does nothing but return a status.
    out->temporary.path[0] = 0;
    return kResultFileNotOpened;
}

ResultCode FinishReplacementFile(ReplacementFile* file, ResultCode status) {
    // If Begin never produced a file, the caller's own error is passed through, and a caller's
    // success becomes kResultFileNotOpened.
    if (!file || file->file == platform::kNoFile) return status != kResultOk ? status : ResultCode(kResultFileNotOpened);
    if (status == kResultOk && !platform::TruncateFile(file->file)) status = kResultWriteError;
    // The close is tried even when the status is already an error, and the first error found is
    // kept.
    if (!platform::CloseFile(file->file) && status == kResultOk) status = kResultWriteError;
    file->file = platform::kNoFile;
    if (status == kResultOk && !platform::ReplaceFile(file->temporary.path, file->target.path))
        status = kResultWriteError;
    // Any failure, including the caller's own, deletes the temporary file and leaves the target as
    // it was.
    if (status != kResultOk) platform::DeleteFile(file->temporary.path);
    return status;
}

ResultCode MoveFileSpec(const FileSpec* from, const FileSpec* to) {
    if (!from || !to) return kResultFileNotOpened;
    return platform::MoveFile(from->path, to->path) ? kResultOk : kResultWriteError;
}

ResultCode SearchFolder(const FileSpec* folder, const char* pattern, FolderVisitor visit, void* context) {
    if (!folder || !visit) return kResultFileNotOpened;
    // A null pattern matches everything.
    return platform::FindFiles(folder->path, pattern ? pattern : "*", visit, context) ? kResultOk
                                                                                      : kResultFileNotOpened;
}

}  // namespace qf
