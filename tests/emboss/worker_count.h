// The worker count the renders read (QF_THREADS), set for a scope and put back after it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

namespace qf::test {

class ScopedWorkers {
public:
    explicit ScopedWorkers(int32_t count) {
        if (const char* v = std::getenv(kName)) had_ = true, saved_ = v;
        Set(std::to_string(count).c_str());
    }
    ~ScopedWorkers() { Set(had_ ? saved_.c_str() : nullptr); }
    ScopedWorkers(const ScopedWorkers&) = delete;
    ScopedWorkers& operator=(const ScopedWorkers&) = delete;

private:
    static constexpr const char* kName = "QF_THREADS";
    // The runtime's setter on Windows also sets the environment the system's GetEnvironmentVariable reads.
    static void Set(const char* value) {
#if defined(_WIN32)
        _putenv_s(kName, value ? value : "");
#else
        if (value) setenv(kName, value, 1);
        else unsetenv(kName);
#endif
    }
    bool had_ = false;
    std::string saved_;
};

}  // namespace qf::test
