// Natively the temporary folder is TMPDIR, and a full disk is the file-size limit.
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include "temp_env.h"

namespace qf::test {

TemporaryFolderSetting PointTemporaryFolderAt(const char* folder) {
    TemporaryFolderSetting previous;
    if (const char* v = std::getenv("TMPDIR")) previous = {true, v};
    setenv("TMPDIR", folder, 1);
    return previous;
}

void RestoreTemporaryFolder(const TemporaryFolderSetting& previous) {
    if (previous.had) setenv("TMPDIR", previous.value.c_str(), 1);
    else unsetenv("TMPDIR");
}

bool LimitFileSize(int64_t bytes) {
    // The write past the limit then fails with its error, instead of the signal ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    limit.rlim_cur = rlim_t(bytes);
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

void LiftFileSizeLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
}

void SetProcessVariable(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

}  // namespace qf::test
