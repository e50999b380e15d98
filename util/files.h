// Files named by FileSpec: the temporary and desktop folders, files and subfolders inside a folder, opening,
// truncating, seeking, whole-file reads, folder search and moves. Every call goes through platform/.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "util/result_codes.h"
#include "util/strings.h"

namespace qf {

// A file or folder by its path; the header is the host's and is never touched.
struct FileSpec {
    uint8_t header[8];
    char path[kPathCapacity];
};

using FileHandle = platform::FileHandle;

enum : ResultCode {
    kResultNoFileSpec = 1,             // a temporary-folder or desktop spec asked for without a FileSpec
    kResultNoSubfolderArgument = 396,  // MakeSubfolder
    kResultNoFolderSpecArgument = 398, // FolderSpecOf
};

// Paths that would not fit the 260-byte field are refused: the out path is left empty (so a later open
// fails too) and the result is kResultFileNotOpened. The 8-byte header of a FileSpec is never touched.

// The system temporary folder (a missing one is an error, never a shared fall-back), then name as it
// stands; the Subfolder form also ends the path with a separator.
ResultCode TempFileSpec(FileSpec* spec, const char* name);
ResultCode TempSubfolderSpec(FileSpec* spec, const char* name);
// The desktop folder, or the root of drive C when there is none, then name.
ResultCode DesktopFileSpec(FileSpec* spec, const char* name);
// folder + separator (unless the folder is empty or ends in one) + name.
ResultCode JoinPath(FileSpec* out, const char* folder, const char* name, int32_t capacity = kPathCapacity);
ResultCode FileSpecInFolder(const FileSpec* folder, const char* name, FileSpec* out);
ResultCode FolderSpecInFolder(const FileSpec* folder, const char* name, FileSpec* out);
ResultCode FileSpecInFolderAndFlag(const FileSpec* folder, const char* name, FileSpec* out, uint8_t* flag);
ResultCode FileSpecInFolderAndFlag(const FileSpec* folder, const char* name, FileSpec* out, int32_t unused,
                                   uint8_t* flag);
// The file's folder joined with name.
ResultCode SiblingFileSpec(const FileSpec* file, const char* name, FileSpec* out);
// Up to and including the last separator; "*" when there is none.
ResultCode FolderSpecOf(const FileSpec* in, FileSpec* out);
void NameOfFileSpec(const FileSpec* spec, char* text);
// out = folder + name + separator, created when missing (an existing folder is fine). kResultWriteError
// when the folder is not there afterwards.
ResultCode MakeSubfolder(const FileSpec* folder, const char* name, FileSpec* out);
// Copies a whole path buffer of count bytes; refused when no terminator lies within the path's capacity.
ResultCode CopySpecName(FileSpec* out, const void* source, int32_t count);
// "name 3.ext" from "name.ext" and 3.
ResultCode NumberedFileName(char* text, const char* name, int32_t number, int32_t capacity = kPathCapacity);

// Mode 1 writes: the file is created when missing and an existing one keeps its contents, so a writer
// calls TruncateFile after its last byte; a writer that fails before then has not destroyed the old file.
// Any other mode reads an existing file. Both let others read meanwhile. kResultFileNotOpened when it
// cannot be opened (out is then left alone).
ResultCode OpenFileSpec(const FileSpec* spec, FileHandle* out, uint8_t mode, int32_t unused = 0);
ResultCode OpenFilePath(const char* path, FileHandle* out, uint8_t mode);
// Ends the file at the current position.
ResultCode TruncateFile(FileHandle file);
ResultCode SeekFilePosition(FileHandle file, int64_t offset, platform::SeekFrom from);
// Reads min(file size, limit) bytes. Files of 2 GiB or more are refused with kResultReadError.
ResultCode ReadFileInto(const FileSpec* spec, void* buffer, int32_t limit);

// A file written whole or not at all. Its bytes go to a new temporary file in the target's folder, which
// replaces the target only once every byte is written; when anything fails the temporary file is removed
// and an earlier file of the target's name stays exactly as it was.
struct ReplacementFile {
    FileSpec target;
    FileSpec temporary;
    FileHandle file;  // platform::kNoFile when none is open
};

// Creates the temporary file; kResultFileNotOpened when it cannot (nothing is then left behind).
ResultCode BeginReplacementFile(const FileSpec* target, ReplacementFile* out);
// status is the writer's result so far. With kResultOk the file is ended at its current position, closed
// and renamed over the target; otherwise, or when one of those steps fails, it is closed and removed. The
// result is status, or the error of the step that failed (kResultWriteError).
ResultCode FinishReplacementFile(ReplacementFile* file, ResultCode status);

// Renames or moves a file; never replaces an existing one.
ResultCode MoveFileSpec(const FileSpec* from, const FileSpec* to);
// Calls visit for every entry of the folder that matches pattern ('*', '?'; null for all), in the order the
// file system gives them. kResultFileNotOpened when the folder cannot be listed.
using FolderEntry = platform::FoundFile;
using FolderVisitor = bool (*)(const FolderEntry& entry, void* context);
ResultCode SearchFolder(const FileSpec* folder, const char* pattern, FolderVisitor visit, void* context);

}  // namespace qf
