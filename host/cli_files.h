// Files of the qfhost command line. An input must be a regular file within a size limit, so a device, a
// pipe or a folder is refused rather than read without end. An output is written beside its target under
// a temporary name and renamed over the target only when complete, so a failed write leaves whatever the
// target held before.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qf::host {

struct InputFile {
    FILE* stream = nullptr;
    uint64_t size = 0;
};

// False with "PATH: reason" when the file is missing, not a regular file or larger than `limit` bytes.
bool OpenInputFile(const std::string& path, uint64_t limit, InputFile* out, std::string* error);
void CloseInputFile(InputFile* file);
bool ReadInputFile(const std::string& path, uint64_t limit, std::vector<uint8_t>* out, std::string* error);

struct OutputFile {
    FILE* stream = nullptr;
    std::string target;
    std::string temporary;
    std::string failure;  // why the first failed write failed; empty while all went well
};

// Refuses a folder, a device or a read-only file; a link is followed, so the file it names is the one
// replaced.
bool CreateOutputFile(const std::string& path, OutputFile* out, std::string* error);
// False once any write has failed; later writes are not attempted.
bool WriteOutput(OutputFile* file, const void* bytes, size_t count);
// Closes the temporary file and renames it over the target. On any failure, earlier or now, the
// temporary file is removed, the target is left as it was and the error names the reason.
bool FinishOutputFile(OutputFile* file, std::string* error);
void AbandonOutputFile(OutputFile* file);
bool WriteWholeOutputFile(const std::string& path, const void* bytes, size_t count, std::string* error);

// ---- what differs by operating system (cli_files_posix.cpp, cli_files_win32.cpp)

// Opens an existing regular file for binary reading without blocking on a device or pipe; null with a
// short reason ("no such file", "is a folder", "is not a regular file") otherwise.
FILE* OpenRegularFile(const std::string& path, uint64_t* size, std::string* reason);
// Creates `path` for binary writing only when no file of that name exists (then *exists is set). The
// new file takes the permissions of `like` where the system has them and `like` exists.
FILE* CreateNewFile(const std::string& path, const std::string& like, bool* exists, std::string* reason);
// Whether an existing file may not be written: no write permission for anyone, or none for this process.
bool IsReadOnlyFile(const std::string& path);
// Renames `from` to `to`, replacing a file at `to` in one step.
bool RenameOver(const std::string& from, const std::string& to, std::string* reason);
// The system's text for the last failed C library call.
std::string LastErrorText();

}  // namespace qf::host
