// Points the process's temporary folder (the one the plug-ins keep their run files in) at a folder of the
// test's own, and back; sets other variables of the environment the system reads; and a full disk.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

namespace qf::test {

// Answers the setting it replaced, for RestoreTemporaryFolder.
struct TemporaryFolderSetting {
    bool had = false;
    std::string value;
};
TemporaryFolderSetting PointTemporaryFolderAt(const char* folder);
void RestoreTemporaryFolder(const TemporaryFolderSetting& previous);

// No file of the process grows past that many bytes from now on, as on a full disk: a write beyond it fails.
// False, with nothing changed, where the system gives a process no such limit (Windows).
bool LimitFileSize(int64_t bytes);
void LiftFileSizeLimit();

// Sets a variable, or with a null value removes it.
void SetProcessVariable(const char* name, const char* value);

// A variable set for the life of the object, then put back as it was.
class ScopedProcessVariable {
public:
    ScopedProcessVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) had_ = true, old_ = old;
        SetProcessVariable(name, value);
    }
    ~ScopedProcessVariable() { SetProcessVariable(name_.c_str(), had_ ? old_.c_str() : nullptr); }
    ScopedProcessVariable(const ScopedProcessVariable&) = delete;
    ScopedProcessVariable& operator=(const ScopedProcessVariable&) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};

// The workers every render of the process uses (QF_THREADS) while the object lives, every batch on all of them
// however little its work (QF_WORK_PER_WORKER 0); the settings before it back at its end.
class ScopedWorkers {
public:
    explicit ScopedWorkers(int32_t count)
        : variable_("QF_THREADS", std::to_string(count).c_str()), everyBatch_("QF_WORK_PER_WORKER", "0") {}
    void Set(int32_t count) { SetProcessVariable("QF_THREADS", std::to_string(count).c_str()); }

private:
    ScopedProcessVariable variable_, everyBatch_;
};

}  // namespace qf::test
