// The only interface that differs by operating system. Paths are 8-bit ANSI, zero-terminated.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qf::platform {

using FileHandle = intptr_t;
constexpr FileHandle kNoFile = -1;

enum class OpenMode {
    Read,       // existing file, read only
    ReadWrite,  // existing file, read and write
    Write,      // created when missing, contents kept
    CreateNew,  // read and write, only when no file of that name exists yet
};

enum class SeekFrom { Start, Current, End };

// Regular files only: a folder, pipe or device (a link to one included) is never opened, nor waited for.
FileHandle OpenFile(const char* path, OpenMode mode);
bool CloseFile(FileHandle file);
// Bytes transferred, or -1 on failure; a short count is not an error here.
int64_t ReadFile(FileHandle file, void* buffer, int64_t count);
int64_t WriteFile(FileHandle file, const void* buffer, int64_t count);
// New position, or -1 on failure.
int64_t SeekFile(FileHandle file, int64_t offset, SeekFrom from);
int64_t FileSize(FileHandle file);
// Ends the file at its current position.
bool TruncateFile(FileHandle file);

bool FileExists(const char* path);
bool FolderExists(const char* path);
bool DeleteFile(const char* path);
bool MoveFile(const char* from, const char* to);
// Renames a file over another, replacing it in one step (the old file stays whole when it fails).
bool ReplaceFile(const char* from, const char* to);
bool MakeFolder(const char* path);

struct FoundFile {
    char name[260];
    bool isFolder;
    bool isReadOnly;
};
// Calls visit for each entry of folder whose name matches pattern ('*' and '?' wildcards);
// visit returns false to stop. Answers false when the folder cannot be read.
using FindVisitor = bool (*)(const FoundFile& entry, void* context);
bool FindFiles(const char* folder, const char* pattern, FindVisitor visit, void* context);

constexpr char kPathSeparator =
#ifdef _WIN32
    '\\';
#else
    '/';
#endif

// Folder paths end with the separator. False when the folder is unknown or does not fit.
bool TemporaryFolder(char* out, size_t capacity);
bool DesktopFolder(char* out, size_t capacity);

// Global-heap blocks: movable, zero-filled, handed out locked.
void* NewGlobalBlock(size_t size);
// Null on success, the block when the heap refused to free it.
void* FreeGlobalBlock(void* block);
size_t GlobalBlockSize(void* block);
// Keeps the contents and zero-fills what grows; null when it cannot (the old block stays valid).
void* ResizeGlobalBlock(void* block, size_t size);

// Milliseconds since some fixed moment; wraps like the system's tick count.
uint32_t TickCount();
struct DateTime {
    int32_t year, month, day, hour, minute, second, milliseconds, dayOfWeek;
};
DateTime SystemTimeUtc();
DateTime LocalTime();
// Seconds since 1970-01-01 UTC.
int64_t UnixTime();

// The module instance of the plug-in library (HINSTANCE); null natively.
void* ModuleInstance();
void SetModuleInstance(void* instance);

// Opens a document or an address with its associated program.
bool OpenWithAssociatedProgram(const char* pathOrAddress);

}  // namespace qf::platform
