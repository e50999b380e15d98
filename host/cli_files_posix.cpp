// The command line's files on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/cli_files.h"

namespace qf::host {

std::string LastErrorText() { return errno != 0 ? std::strerror(errno) : "unknown error"; }

FILE* OpenRegularFile(const std::string& path, uint64_t* size, std::string* reason) {
    // Non-blocking, so that opening a pipe with no writer returns at once and is refused below.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *reason = errno == ENOENT ? std::string("no such file") : "cannot be opened (" + LastErrorText() + ")";
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *reason = S_ISDIR(info.st_mode) ? "is a folder, not a file" : "is not a regular file";
        close(fd);
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* stream = fdopen(fd, "rb");
    if (!stream) {
        *reason = "cannot be opened (" + LastErrorText() + ")";
        close(fd);
        return nullptr;
    }
    *size = uint64_t(info.st_size);
    return stream;
}

FILE* CreateNewFile(const std::string& path, const std::string& like, bool* exists, std::string* reason) {
    *exists = false;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        *exists = errno == EEXIST;
        *reason = LastErrorText();
        return nullptr;
    }
    // A replaced file keeps its permissions, as when it is overwritten in place.
    struct stat old {};
    if (stat(like.c_str(), &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);
    FILE* stream = fdopen(fd, "wb");
    if (!stream) {
        *reason = LastErrorText();
        close(fd);
        unlink(path.c_str());
    }
    return stream;
}

bool IsReadOnlyFile(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return false;
    // The permission bits first: a process of the superuser may write any file.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
}

bool RenameOver(const std::string& from, const std::string& to, std::string* reason) {
    if (rename(from.c_str(), to.c_str()) == 0) return true;
    *reason = LastErrorText();
    return false;
}

}  // namespace qf::host
