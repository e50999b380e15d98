// Jobs on threads of our own: made when a batch first needs them, asleep between batches, ended with the
// module. Each helper sleeps on a word of its own, so a batch wakes only the helpers it takes, none of them
// re-takes a lock another holds, and a caller waits only for the helpers that began its jobs.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/jobs_batch.h"

namespace qf::platform {
namespace {

// A helper's word: asleep, offered a batch, working on it, done (until its caller takes the result), or
// told to end.
enum HelperState : uint32_t { kAsleep, kOffered, kWorking, kDone, kEnd };

struct Helper {
    // The batch of the caller that took this helper; null while no caller holds it.
    std::atomic<JobBatch*> batch{nullptr};
    std::atomic<uint32_t> state{kAsleep};
    std::thread thread;

    void Serve() {
        for (;;) {
            uint32_t s = state.load(std::memory_order_acquire);
            if (s == kEnd) return;
            if (s != kOffered) {
                state.wait(s, std::memory_order_acquire);
                continue;
            }
            // The caller may take the offer back until the helper takes it.
            if (!state.compare_exchange_strong(s, kWorking, std::memory_order_acquire)) continue;
            HelpWithBatch(*batch.load(std::memory_order_relaxed));
            state.store(kDone, std::memory_order_release);
            state.notify_all();
        }
    }
};

class ThreadPool {
public:
    ~ThreadPool() {
        const int32_t made = made_.load(std::memory_order_acquire);
        for (int32_t k = 0; k < made; ++k) {
            helpers_[k].state.store(kEnd, std::memory_order_release);
            helpers_[k].state.notify_all();
        }
        for (int32_t k = 0; k < made; ++k) helpers_[k].thread.join();
    }

    // Batches from several threads at once share the helpers: each caller takes those no other holds.
    void Run(JobBatch& batch, int32_t helpers) {
        Grow(helpers);
        Helper* taken[kMostWorkers];
        int32_t count = 0;
        const int32_t made = made_.load(std::memory_order_acquire);
        for (int32_t k = 0; k < made && count < helpers; ++k) {
            Helper& h = helpers_[k];
            JobBatch* none = nullptr;
            if (h.batch.load(std::memory_order_relaxed) != nullptr ||
                !h.batch.compare_exchange_strong(none, &batch, std::memory_order_acquire))
                continue;
            h.state.store(kOffered, std::memory_order_release);
            h.state.notify_all();
            taken[count++] = &h;
        }
        RunBatchShare(batch, 0);
        // Every index is handed out: offers not yet taken are taken back, helpers at work are waited for.
        for (int32_t i = 0; i < count; ++i) {
            Helper& h = *taken[i];
            uint32_t s = kOffered;
            if (!h.state.compare_exchange_strong(s, kAsleep, std::memory_order_acquire)) {
                while (s == kWorking) {
                    h.state.wait(s, std::memory_order_acquire);
                    s = h.state.load(std::memory_order_acquire);
                }
                h.state.store(kAsleep, std::memory_order_relaxed);
            }
            h.batch.store(nullptr, std::memory_order_release);
        }
    }

private:
    // Threads the system refuses are done without: the batch runs on those there are.
    void Grow(int32_t helpers) {
        const int32_t wanted = std::min(helpers, kMostWorkers - 1);
        if (made_.load(std::memory_order_acquire) >= wanted) return;
        std::lock_guard<std::mutex> lock(growing_);
        for (int32_t k = made_.load(std::memory_order_relaxed); k < wanted; ++k) {
            try {
                helpers_[k].thread = std::thread([h = &helpers_[k]] { h->Serve(); });
            } catch (const std::system_error&) {
                return;
            }
            made_.store(k + 1, std::memory_order_release);
        }
    }

    Helper helpers_[kMostWorkers - 1];
    std::atomic<int32_t> made_{0};
    std::mutex growing_;
};

}  // namespace

void RunBatch(JobBatch& batch, int32_t helpers) {
    static ThreadPool pool;
    pool.Run(batch, helpers);
}

int32_t LogicalProcessors() { return int32_t(std::thread::hardware_concurrency()); }

bool EnvironmentValue(const char* name, char* out, size_t capacity) {
    const char* value = std::getenv(name);
    if (value == nullptr || std::strlen(value) >= capacity) return false;
    std::strcpy(out, value);
    return true;
}

}  // namespace qf::platform
