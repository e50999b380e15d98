/*
 * Implements the platform interface with POSIX calls. Files go through open, read, write and lseek
 * on a descriptor that doubles as the handle. Folders are listed with opendir and fnmatch. Global
 * blocks are calloc'd with a size header in front. Times come from clock_gettime, gettimeofday and
 * time. The only shared state is the module instance pointer.
 */
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/platform.h"

namespace qf::platform {

FileHandle OpenFile(const char* path, OpenMode mode) {
    if (!path || !*path) return kNoFile;
    // Only regular files: a pipe would block the open or the reads, and a device never ends. Such a name is
    // not opened at all; one that changes in between is opened without blocking and refused all the same.
    struct stat st;
    if (::stat(path, &st) == 0 && !S_ISREG(st.st_mode)) return kNoFile;
    // Write adds O_CREAT without O_TRUNC, so an existing file keeps its bytes; 0644 applies only
    // when a file is created.
    int flags = O_RDONLY;
    if (mode == OpenMode::ReadWrite) flags = O_RDWR;
    if (mode == OpenMode::Write) flags = O_RDWR | O_CREAT;
    if (mode == OpenMode::CreateNew) flags = O_RDWR | O_CREAT | O_EXCL;
    // O_NONBLOCK keeps a FIFO swapped in after the stat from blocking this open; the fstat below
    // then refuses it.
    int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return kNoFile;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return kNoFile;
    }
    // Once the file is known to be regular, O_NONBLOCK is cleared so later reads and writes behave
    // normally.
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

bool CloseFile(FileHandle file) { return file >= 0 && ::close(int(file)) == 0; }

// Loops until count bytes are read or read returns 0 at end of file, so a short count means end of
// file. An error after partial progress still answers -1.
int64_t ReadFile(FileHandle file, void* buffer, int64_t count) {
    if (file < 0 || count < 0) return -1;
    int64_t done = 0;
    while (done < count) {
        ssize_t n = ::read(int(file), static_cast<char*>(buffer) + done, size_t(count - done));
        if (n < 0) return -1;
        if (n == 0) break;
        done += n;
    }
    return done;
}

int64_t WriteFile(FileHandle file, const void* buffer, int64_t count) {
    if (file < 0 || count < 0) return -1;
    int64_t done = 0;
    while (done < count) {
        ssize_t n = ::write(int(file), static_cast<const char*>(buffer) + done, size_t(count - done));
        // A write of 0 bytes counts as failure, so the loop cannot spin without making progress.
        if (n <= 0) return -1;
        done += n;
    }
    return done;
}

int64_t SeekFile(FileHandle file, int64_t offset, SeekFrom from) {
    if (file < 0) return -1;
    int whence = from == SeekFrom::Start ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(int(file), off_t(offset), whence);
    return r < 0 ? -1 : int64_t(r);
}

int64_t FileSize(FileHandle file) {
    struct stat st;
    if (file < 0 || fstat(int(file), &st) != 0) return -1;
    return int64_t(st.st_size);
}

bool TruncateFile(FileHandle file) {
    // The current position is found by seeking 0 from Current; a failed seek makes the truncate
    // fail too.
    int64_t pos = SeekFile(file, 0, SeekFrom::Current);
    return pos >= 0 && ::ftruncate(int(file), off_t(pos)) == 0;
}

bool FileExists(const char* path) {
    struct stat st;
    return path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const char* path) {
    struct stat st;
    return path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(const char* path) { return path && ::unlink(path) == 0; }

bool MoveFile(const char* from, const char* to) {
    // Like the Windows call: never replaces an existing file.
    if (!from || !to || FileExists(to) || FolderExists(to)) return false;
    return ::rename(from, to) == 0;
}

bool ReplaceFile(const char* from, const char* to) {
    // rename replaces an existing file at the target in one step; a folder at the target is
    // refused up front.
    if (!from || !to || FolderExists(to)) return false;
    return ::rename(from, to) == 0;
}

bool MakeFolder(const char* path) { return path && ::mkdir(path, 0755) == 0; }

bool FindFiles(const char* folder, const char* pattern, FindVisitor visit, void* context) {
    DIR* dir = folder ? ::opendir(folder) : nullptr;
    if (!dir) return false;
    while (dirent* e = ::readdir(dir)) {
        // Names too long for FoundFile::name are skipped rather than cut short.
        if (std::strlen(e->d_name) >= sizeof(FoundFile::name)) continue;
        // FNM_CASEFOLD matches without regard to case; a null pattern lets every entry through,
        // "." and ".." included.
        if (pattern && ::fnmatch(pattern, e->d_name, FNM_CASEFOLD) != 0) continue;
        FoundFile found{};
        std::strcpy(found.name, e->d_name);
        char full[4096];
        std::snprintf(full, sizeof full, "%s/%s", folder, e->d_name);
        struct stat st;
        // When stat fails, both flags stay false. Read-only means no write bit is set for owner,
        // group or others.
        if (::stat(full, &st) == 0) {
            found.isFolder = S_ISDIR(st.st_mode);
            found.isReadOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
        }
        if (!visit(found, context)) break;
    }
    ::closedir(dir);
    return true;
}

// Appends '/' unless one ends the path. For example, "/tmp" with capacity 6 needs 4+1+1 = 6 bytes
// and writes "/tmp/"; with capacity 5 it fails. An empty folder becomes "/".
static bool CopyFolderPath(const char* folder, char* out, size_t capacity) {
    size_t n = std::strlen(folder);
    bool needSeparator = n == 0 || folder[n - 1] != '/';
    if (n + (needSeparator ? 1 : 0) + 1 > capacity) return false;
    std::memcpy(out, folder, n);
    if (needSeparator) out[n++] = '/';
    out[n] = 0;
    return true;
}

bool TemporaryFolder(char* out, size_t capacity) {
    const char* dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    return FolderExists(dir) && CopyFolderPath(dir, out, capacity);
}

bool DesktopFolder(char* out, size_t capacity) {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return false;
    char desktop[4096];
    std::snprintf(desktop, sizeof desktop, "%s/Desktop", home);
    const char* dir = FolderExists(desktop) ? desktop : home;
    return FolderExists(dir) && CopyFolderPath(dir, out, capacity);
}

// A global block carries its size in front of the data so that the size can be asked later.
namespace {
// alignas(16) pads the header to 16 bytes, so the data starts 16 bytes into the allocation.
struct alignas(16) BlockHeader {
    size_t size;
};
}  // namespace

void* NewGlobalBlock(size_t size) {
    // Refuses sizes whose header-plus-data total would overflow size_t.
    if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    auto* header = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + size));
    if (!header) return nullptr;
    header->size = size;
    return header + 1;
}

void* FreeGlobalBlock(void* block) {
    // free never fails, so null is always returned.
    if (block) std::free(static_cast<BlockHeader*>(block) - 1);
    return nullptr;
}

size_t GlobalBlockSize(void* block) { return block ? (static_cast<BlockHeader*>(block) - 1)->size : 0; }

void* ResizeGlobalBlock(void* block, size_t size) {
    if (!block || size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    auto* header = static_cast<BlockHeader*>(block) - 1;
    size_t old = header->size;
    // realloc may move the block. On failure the old block and header are untouched, as the
    // interface promises.
    auto* grown = static_cast<BlockHeader*>(std::realloc(header, sizeof(BlockHeader) + size));
    if (!grown) return nullptr;
    // Only the grown tail is zeroed; for example, growing 8 to 12 bytes clears bytes 8 to 11.
    if (size > old) std::memset(reinterpret_cast<char*>(grown + 1) + old, 0, size - old);
    grown->size = size;
    return grown + 1;
}

uint32_t TickCount() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Truncating to 32 bits makes the count wrap about every 49.7 days.
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

// Now, broken down by gmtime_r or localtime_r.
static DateTime Now(tm* (*breakDown)(const time_t*, tm*)) {
    timeval tv;
    gettimeofday(&tv, nullptr);
    tm t;
    time_t s = tv.tv_sec;
    breakDown(&s, &t);
    const int32_t ms = int32_t(tv.tv_usec / 1000);
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted. dayOfWeek keeps tm_wday,
    // with 0 for Sunday.
    return DateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, ms, t.tm_wday};
}

DateTime SystemTimeUtc() { return Now(gmtime_r); }

DateTime LocalTime() { return Now(localtime_r); }

int64_t UnixTime() { return int64_t(::time(nullptr)); }

// Stays null until SetModuleInstance is called.
static void* gModuleInstance = nullptr;
void* ModuleInstance() { return gModuleInstance; }
void SetModuleInstance(void* instance) { gModuleInstance = instance; }

bool OpenWithAssociatedProgram(const char* pathOrAddress) {
    // Natively there is no shell association to ask; the caller sees a failure it can report.
    (void)pathOrAddress;
    return false;
}

}  // namespace qf::platform
