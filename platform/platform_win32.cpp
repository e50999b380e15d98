/*
 * Maps the qf::platform interface onto Win32: a file opened by path becomes an opaque FileHandle
 * that the read, write, seek, size and truncate calls cast back to a HANDLE, with kNoFile marking
 * failure. Paths are narrow strings given to the A forms of the API. Global memory blocks are
 * handed out already locked and are found again from their pointer with GlobalHandle, so callers
 * keep only the pointer. Failures come back as false, -1, 0 or null.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

// These are macros for the A/W forms; left in place they would rename our own functions.
#undef MoveFile
#undef DeleteFile
#undef ReplaceFile

#include "platform/platform.h"

namespace qf::platform {

static HANDLE AsHandle(FileHandle f) { return reinterpret_cast<HANDLE>(f); }

// Read opens an existing file read-only. Write opens it for reading and writing, creating a
// missing file and keeping an existing file's contents. CreateNew fails if the file exists. Any
// other mode opens an existing file for reading and writing. While the file is open, other
// processes may read it but not write it.
FileHandle OpenFile(const char* path, OpenMode mode) {
    if (!path || !*path) return kNoFile;
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    if (mode != OpenMode::Read) access |= GENERIC_WRITE;
    if (mode == OpenMode::Write) disposition = OPEN_ALWAYS;
    if (mode == OpenMode::CreateNew) disposition = CREATE_NEW;
    HANDLE h = CreateFileA(path, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return kNoFile;
    // A device's name ("NUL", "COM1", "\\.\...") opens the device, whose reads never end or wait; only
    // files on a disk are files here.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return kNoFile;
    }
    return reinterpret_cast<FileHandle>(h);
}

bool CloseFile(FileHandle file) { return file != kNoFile && CloseHandle(AsHandle(file)); }

// ::ReadFile takes a DWORD count, so each pass asks for at most 1 GiB (0x40000000); 3 GiB takes
// three passes. A pass that reads nothing means end of file and ends the loop, returning the
// shorter count so far; -1 comes only from a failed call or a negative count.
int64_t ReadFile(FileHandle file, void* buffer, int64_t count) {
    if (file == kNoFile || count < 0) return -1;
    int64_t done = 0;
    while (done < count) {
        DWORD chunk = DWORD(count - done > 0x40000000 ? 0x40000000 : count - done);
        DWORD got = 0;
        if (!::ReadFile(AsHandle(file), static_cast<char*>(buffer) + done, chunk, &got, nullptr)) return -1;
        if (got == 0) break;
        done += got;
    }
    return done;
}

// Chunked like ReadFile, but a pass that moves no bytes counts as failure, so the result is either
// count or -1.
int64_t WriteFile(FileHandle file, const void* buffer, int64_t count) {
    if (file == kNoFile || count < 0) return -1;
    int64_t done = 0;
    while (done < count) {
        DWORD chunk = DWORD(count - done > 0x40000000 ? 0x40000000 : count - done);
        DWORD put = 0;
        if (!::WriteFile(AsHandle(file), static_cast<const char*>(buffer) + done, chunk, &put, nullptr) || put == 0)
            return -1;
        done += put;
    }
    return done;
}

int64_t SeekFile(FileHandle file, int64_t offset, SeekFrom from) {
    if (file == kNoFile) return -1;
    DWORD method = from == SeekFrom::Start ? FILE_BEGIN : from == SeekFrom::Current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER distance, position;
    distance.QuadPart = offset;
    if (!SetFilePointerEx(AsHandle(file), distance, &position, method)) return -1;
    return position.QuadPart;
}

int64_t FileSize(FileHandle file) {
    LARGE_INTEGER size;
    if (file == kNoFile || !GetFileSizeEx(AsHandle(file), &size)) return -1;
    return size.QuadPart;
}

bool TruncateFile(FileHandle file) { return file != kNoFile && SetEndOfFile(AsHandle(file)); }

bool FileExists(const char* path) {
    DWORD a = path ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const char* path) {
    DWORD a = path ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// A null path is a failure without any call to Windows. ReplaceFile overwrites an existing target
// and returns only once the move has reached the disk.
bool DeleteFile(const char* path) { return path && ::DeleteFileA(path); }
bool MoveFile(const char* from, const char* to) { return from && to && ::MoveFileA(from, to); }
bool ReplaceFile(const char* from, const char* to) {
    return from && to && ::MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}
bool MakeFolder(const char* path) { return path && ::CreateDirectoryA(path, nullptr); }

// Builds the query from the folder, a backslash unless the folder already ends in a separator, and
// the pattern (default "*"). Returns false when the query would overflow its buffer or the search
// fails, except that finding nothing in an existing folder returns true. Names too long for
// FoundFile are skipped; visit returning false ends the listing.
bool FindFiles(const char* folder, const char* pattern, FindVisitor visit, void* context) {
    if (!folder) return false;
    char query[MAX_PATH * 2];
    size_t n = std::strlen(folder);
    const char* sep = (n && (folder[n - 1] == '\\' || folder[n - 1] == '/')) ? "" : "\\";
    if (std::strlen(folder) + std::strlen(sep) + std::strlen(pattern ? pattern : "*") + 1 > sizeof query) return false;
    std::strcpy(query, folder);
    std::strcat(query, sep);
    std::strcat(query, pattern ? pattern : "*");
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(query, &data);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND && FolderExists(folder);
    do {
        if (std::strlen(data.cFileName) >= sizeof(FoundFile::name)) continue;
        FoundFile found{};
        std::strcpy(found.name, data.cFileName);
        found.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        found.isReadOnly = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        if (!visit(found, context)) break;
    } while (FindNextFileA(h, &data));
    FindClose(h);
    return true;
}

// Copies the folder with exactly one trailing backslash: "C:\Temp" needs 7 + 1 + 1 = 9 bytes of
// capacity and yields "C:\Temp\".
static bool CopyFolderPath(const char* folder, char* out, size_t capacity) {
    size_t n = std::strlen(folder);
    bool needSeparator = n == 0 || (folder[n - 1] != '\\' && folder[n - 1] != '/');
    if (n + (needSeparator ? 1 : 0) + 1 > capacity) return false;
    std::memcpy(out, folder, n);
    if (needSeparator) out[n++] = '\\';
    out[n] = 0;
    return true;
}

bool TemporaryFolder(char* out, size_t capacity) {
    char temp[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof temp, temp);
    if (n == 0 || n >= sizeof temp) return false;
    // GetTempPath falls back on the Windows folder when no temporary folder is set; that is shared by
    // every user, so it counts as no temporary folder at all.
    char windows[MAX_PATH + 1];
    UINT w = GetWindowsDirectoryA(windows, sizeof windows - 1);
    if (w > 0 && w < sizeof windows - 1) {
        // GetTempPath's result ends in a backslash, so the Windows folder gets one too before the
        // case-insensitive compare.
        if (windows[w - 1] != '\\') windows[w++] = '\\', windows[w] = 0;
        if (lstrcmpiA(windows, temp) == 0) return false;
    }
    return FolderExists(temp) && CopyFolderPath(temp, out, capacity);
}

bool DesktopFolder(char* out, size_t capacity) {
    char desktop[MAX_PATH];
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop))) return false;
    return CopyFolderPath(desktop, out, capacity);
}

void* NewGlobalBlock(size_t size) {
    // A movable block of size 0 is created discarded and cannot be locked.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size ? size : 1);
    if (!h) return nullptr;
    // The caller receives only the locked pointer; the other block functions recover the handle
    // from it with GlobalHandle.
    void* p = GlobalLock(h);
    if (!p) GlobalFree(h);
    return p;
}

// Returns null once the block is freed, and the pointer itself when it is not a global block or
// could not be freed.
void* FreeGlobalBlock(void* block) {
    if (!block) return nullptr;
    HGLOBAL h = GlobalHandle(block);
    if (!h) return block;
    GlobalUnlock(h);
    return GlobalFree(h) ? block : nullptr;
}

size_t GlobalBlockSize(void* block) {
    HGLOBAL h = block ? GlobalHandle(block) : nullptr;
    return h ? GlobalSize(h) : 0;
}

// The block is unlocked so GlobalReAlloc may move it. On success the returned pointer replaces the
// old one, and any added bytes are zeroed.
void* ResizeGlobalBlock(void* block, size_t size) {
    HGLOBAL h = block ? GlobalHandle(block) : nullptr;
    if (!h) return nullptr;
    GlobalUnlock(h);
    HGLOBAL grown = GlobalReAlloc(h, size ? size : 1, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) {
        GlobalLock(h);  // the old block stays as it was
        return nullptr;
    }
    void* p = GlobalLock(grown);
    return p;
}

uint32_t TickCount() { return GetTickCount(); }

static DateTime FromSystemTime(const SYSTEMTIME& t) {
    return DateTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, t.wDayOfWeek};
}

DateTime SystemTimeUtc() {
    SYSTEMTIME t;
    GetSystemTime(&t);
    return FromSystemTime(t);
}

DateTime LocalTime() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return FromSystemTime(t);
}

// FILETIME counts 100-nanosecond ticks from 1601; dividing by ten million gives seconds, and
// 11644473600 is the number of seconds from 1601 to 1970.
int64_t UnixTime() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    ULARGE_INTEGER u;
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    return int64_t(u.QuadPart / 10000000ull) - 11644473600ll;
}

static void* gModuleInstance = nullptr;
void* ModuleInstance() {
    // The module that holds this code: the plug-in itself, whatever loaded it.
    HMODULE module = nullptr;
    // The address of gModuleInstance, a variable inside this module, identifies the module without
    // changing its reference count. The value from SetModuleInstance is used only if that lookup
    // fails.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&gModuleInstance), &module);
    return module ? module : gModuleInstance;
}
void SetModuleInstance(void* instance) { gModuleInstance = instance; }

bool OpenWithAssociatedProgram(const char* pathOrAddress) {
    if (!pathOrAddress) return false;
    // ShellExecute returns a value above 32 on success and a value of 32 or below on failure.
    auto r = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", pathOrAddress, nullptr, nullptr, SW_SHOWNORMAL));
    return r > 32;
}

}  // namespace qf::platform
