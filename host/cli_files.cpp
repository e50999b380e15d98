// The portable half of the command line's files: bounded reads and outputs replaced in one step.
#include "host/cli_files.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>

#include "host/cli_support.h"

namespace qf::host {

// Rejects an oversized file by the size OpenRegularFile reports, before any read. On success the
// caller owns the stream and must close it with CloseInputFile.
bool OpenInputFile(const std::string& path, uint64_t limit, InputFile* out, std::string* error) {
    *out = InputFile{};
    std::string reason;
    uint64_t size = 0;
    FILE* stream = OpenRegularFile(path, &size, &reason);
    if (!stream) {
        *error = PrintablePath(path) + ": " + reason;
        return false;
    }
    if (size > limit) {
        std::fclose(stream);
        *error = PrintablePath(path) + ": is larger than the " + std::to_string(limit) + " bytes this file may have";
        return false;
    }
    out->stream = stream;
    out->size = size;
    return true;
}

// Nulling the stream makes a second call harmless.
void CloseInputFile(InputFile* file) {
    if (file->stream) std::fclose(file->stream);
    file->stream = nullptr;
}

bool ReadInputFile(const std::string& path, uint64_t limit, std::vector<uint8_t>* out, std::string* error) {
    InputFile file;
    if (!OpenInputFile(path, limit, &file, error)) return false;
    // Read to the end rather than trust the size: the file may change meanwhile. One byte past the
    // limit is enough to know it was passed.
    out->clear();
    // The 64 KiB buffer lives on the stack, so each call needs that much stack space.
    uint8_t buffer[65536];
    bool ok = true;
    while (true) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, file.stream);
        // The limit is tested before appending, so out never grows past it. With limit 100 and a
        // file grown to 150 bytes, the first read returns 150 and the call fails without keeping
        // that chunk.
        if (out->size() + n > limit) {
            *error = PrintablePath(path) + ": is larger than the " + std::to_string(limit) +
                     " bytes this file may have";
            ok = false;
            break;
        }
        out->insert(out->end(), buffer, buffer + n);
        // A short read means end of file or an error, and ferror tells them apart. A file whose
        // size is an exact multiple of the buffer needs one more read, which returns 0.
        if (n < sizeof buffer) {
            if (std::ferror(file.stream)) {
                *error = PrintablePath(path) + ": cannot be read (" + LastErrorText() + ")";
                ok = false;
            }
            break;
        }
    }
    CloseInputFile(&file);
    return ok;
}

bool CreateOutputFile(const std::string& path, OutputFile* out, std::string* error) {
    *out = OutputFile{};
    // The file a link names is the one replaced; a folder or a device is never replaced by a file.
    namespace fs = std::filesystem;
    std::error_code failed;
    std::string target = path;
    // symlink_status looks at the link itself, while canonical resolves the whole chain. target is
    // therefore the real file's absolute path, and the temporary is made beside that file rather
    // than beside the link.
    if (fs::is_symlink(fs::symlink_status(path, failed))) {
        const fs::path resolved = fs::canonical(path, failed);
        if (failed) {
            *error = PrintablePath(path) + ": is a link that cannot be followed";
            return false;
        }
        target = resolved.string();
    }
    // A missing target has status not_found, so the checks below pass and a new file is created.
    const fs::file_status existing = fs::status(target, failed);
    if (fs::is_directory(existing)) {
        *error = PrintablePath(path) + ": is a folder, not a file";
        return false;
    }
    if (fs::exists(existing) && !fs::is_regular_file(existing)) {
        *error = PrintablePath(path) + ": is not a regular file, so it is not replaced";
        return false;
    }
    // Renaming over a file needs only the folder's permission; a file its owner made read-only stays.
    if (fs::exists(existing) && IsReadOnlyFile(target)) {
        *error = PrintablePath(path) + ": is read-only, so it is not replaced";
        return false;
    }
    // Seeding from two random_device draws and the clock makes temporary names unlikely to repeat
    // between runs.
    std::random_device device;
    std::mt19937_64 random((uint64_t(device()) << 32) ^ uint64_t(device()) ^
                           uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 64; ++attempt) {
        char suffix[32];
        // The temporary sits in the target's own folder, as in out.txt.1a2b3c4d.part, so
        // RenameOver moves it within one folder.
        std::snprintf(suffix, sizeof suffix, ".%08x.part", uint32_t(random()));
        const std::string temporary = target + suffix;
        bool exists = false;
        std::string reason;
        FILE* stream = CreateNewFile(temporary, target, &exists, &reason);
        if (stream) {
            out->stream = stream;
            out->target = target;
            out->temporary = temporary;
            return true;
        }
        // Only a name already taken is retried with a fresh suffix, up to 64 times. Any other
        // failure ends the call at once.
        if (!exists) {
            *error = PrintablePath(path) + ": cannot be created (" + reason + ")";
            return false;
        }
    }
    *error = PrintablePath(path) + ": cannot be created (no free temporary name beside it)";
    return false;
}

// A failure is sticky: after the first failed write every later write is refused, and the saved
// text is reported by FinishOutputFile. Zero bytes succeed without touching the stream.
bool WriteOutput(OutputFile* file, const void* bytes, size_t count) {
    if (!file->stream || !file->failure.empty()) return false;
    if (count == 0) return true;
    errno = 0;
    if (std::fwrite(bytes, 1, count, file->stream) == count) return true;
    file->failure = LastErrorText();
    return false;
}

void AbandonOutputFile(OutputFile* file) {
    if (file->stream) std::fclose(file->stream);
    file->stream = nullptr;
    if (!file->temporary.empty()) std::remove(file->temporary.c_str());
    file->temporary.clear();
}

// Flushes and closes the temporary, then renames it over the target only if no step has failed,
// and the first failure recorded is the one reported. The stream is nulled before fclose so
// AbandonOutputFile cannot close it twice.
bool FinishOutputFile(OutputFile* file, std::string* error) {
    if (!file->stream) {
        *error = PrintablePath(file->target) + ": cannot be written";
        return false;
    }
    errno = 0;
    if (file->failure.empty() && std::fflush(file->stream) != 0) file->failure = LastErrorText();
    FILE* stream = file->stream;
    file->stream = nullptr;
    errno = 0;
    if (std::fclose(stream) != 0 && file->failure.empty()) file->failure = LastErrorText();
    std::string reason;
    if (file->failure.empty() && !RenameOver(file->temporary, file->target, &reason)) file->failure = reason;
    if (!file->failure.empty()) {
        *error = PrintablePath(file->target) + ": cannot be written (" + file->failure + "); it is left as it was";
        AbandonOutputFile(file);
        return false;
    }
    // Clearing the temporary name marks the rename as done, so a later AbandonOutputFile deletes
    // nothing.
    file->temporary.clear();
    return true;
}

bool WriteWholeOutputFile(const std::string& path, const void* bytes, size_t count, std::string* error) {
    OutputFile file;
    if (!CreateOutputFile(path, &file, error)) return false;
    // The result is not checked because a failed write is kept in file.failure, which makes
    // FinishOutputFile fail and remove the temporary.
    WriteOutput(&file, bytes, count);
    return FinishOutputFile(&file, error);
}

// ---- descriptor files

bool ReadDescriptorFile(const std::string& path, const Aete* aete, Descriptor* out, std::string* error) {
    std::vector<uint8_t> bytes;
    // The parser gets the bytes as they are, and it refuses NUL and other control bytes line by
    // line.
    if (!ReadInputFile(path, kDescriptorFileLimit, &bytes, error)) return false;
    std::string why;
    if (!ParseDescriptorText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), aete, out,
                             &why)) {
        *error = PrintablePath(path) + ": " + why;
        return false;
    }
    return true;
}

bool WriteDescriptorFile(const std::string& path, const Descriptor& d, std::string* error) {
    std::string text;
    // Each item becomes one LF-ended line in the form ParseDescriptorText reads, and an empty
    // descriptor gives an empty file.
    for (const DescriptorItem& item : d) text += FormatKeyValue(item) + "\n";
    return WriteWholeOutputFile(path, text.data(), text.size(), error);
}

}  // namespace qf::host
