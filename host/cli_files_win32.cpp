// The command line's files on Windows.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>

#include "host/cli_files.h"

namespace qf::host {
namespace {

// Turns a Windows error code into text. Trailing line ends, spaces and periods are cut from the
// system message so it reads well inside parentheses. When FormatMessageA finds no text (it
// answers 0), or only those characters remain, the result is "error N" with the code.
std::string SystemText(DWORD code) {
    char text[256];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             DWORD(sizeof text), nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '.')) --n;
    return n > 0 ? std::string(text, n) : "error " + std::to_string(code);
}

// Wraps a Windows handle in a C stream. On failure the handle is always closed here: directly when
// _open_osfhandle refuses it, or by _close, which closes the handle under the descriptor. A caller
// that gets null must not close the handle again.
FILE* StreamOf(HANDLE file, int flags, const char* mode) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), flags);
    if (fd < 0) {
        CloseHandle(file);
        return nullptr;
    }
    FILE* stream = _fdopen(fd, mode);
    if (!stream) _close(fd);
    return stream;
}

}  // namespace

// Reads errno, not GetLastError, so it describes a failed C library call; the Windows calls here
// use SystemText instead.
std::string LastErrorText() { return errno != 0 ? std::strerror(errno) : "unknown error"; }

FILE* OpenRegularFile(const std::string& path, uint64_t* size, std::string* reason) {
    // Folders are caught before opening, because CreateFileA without backup semantics fails on a
    // folder with an access error, which would give a misleading reason. Unreadable attributes
    // fall through, so CreateFileA reports the real cause, such as a missing file.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *reason = "is a folder, not a file";
        return nullptr;
    }
    // Sharing for write as well as read lets a file that another process holds open for writing
    // still be read.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        *reason = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                      ? std::string("no such file")
                      : "cannot be opened (" + SystemText(code) + ")";
        return nullptr;
    }
    LARGE_INTEGER length{};
    // GetFileType refuses pipes, consoles and other character devices, which could block or never
    // end.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &length) || length.QuadPart < 0) {
        *reason = "is not a regular file";
        CloseHandle(file);
        return nullptr;
    }
    // StreamOf has already closed the handle on failure, so it is not closed here.
    FILE* stream = StreamOf(file, _O_RDONLY | _O_BINARY, "rb");
    if (!stream) {
        *reason = "cannot be opened";
        return nullptr;
    }
    *size = uint64_t(length.QuadPart);
    return stream;
}

// CREATE_NEW fails when the name is taken, and both error codes are treated as "exists". Share
// mode 0 keeps other processes out of the temporary file while it is written.
FILE* CreateNewFile(const std::string& path, const std::string&, bool* exists, std::string* reason) {
    *exists = false;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        *exists = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
        *reason = SystemText(code);
        return nullptr;
    }
    FILE* stream = StreamOf(file, _O_WRONLY | _O_BINARY, "wb");
    if (!stream) {
        *reason = "cannot be opened for writing";
        // StreamOf closed the handle, so the new empty file can be deleted.
        DeleteFileA(path.c_str());
    }
    return stream;
}

// Only the read-only attribute is consulted; a path whose attributes cannot be read answers false.
bool IsReadOnlyFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool RenameOver(const std::string& from, const std::string& to, std::string* reason) {
    // MOVEFILE_REPLACE_EXISTING lets the temporary file take the place of an existing target.
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    *reason = SystemText(GetLastError());
    return false;
}

}  // namespace qf::host
