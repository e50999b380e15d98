// Jobs on threads of our own: made when a batch first needs them, asleep between batches, ended with the
// module.
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/jobs_batch.h"

namespace qf::platform {
namespace {

class ThreadPool {
public:
    ~ThreadPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    // One batch at a time: a second caller waits for the first batch to end.
    void Run(JobBatch& batch, int32_t helpers) {
        std::lock_guard<std::mutex> one(batchMutex_);
        Grow(helpers);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            batch_ = &batch;
            wanted_ = std::min(helpers, int32_t(threads_.size()));
        }
        wake_.notify_all();
        RunBatchShare(batch, 0);
        // Every index is handed out: helpers not yet awake need not join, those at work are waited for.
        std::unique_lock<std::mutex> lock(mutex_);
        wanted_ = 0;
        idle_.wait(lock, [this] { return active_ == 0; });
        batch_ = nullptr;
    }

private:
    // Threads the system refuses are done without: the batch runs on those there are.
    void Grow(int32_t helpers) {
        while (int32_t(threads_.size()) < helpers) {
            try {
                threads_.emplace_back([this] { Serve(); });
            } catch (const std::system_error&) {
                return;
            }
        }
    }

    void Serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || wanted_ > 0; });
            if (stopping_) return;
            --wanted_;
            ++active_;
            JobBatch* batch = batch_;
            lock.unlock();
            HelpWithBatch(*batch);
            lock.lock();
            if (--active_ == 0) idle_.notify_all();
        }
    }

    std::mutex batchMutex_, mutex_;
    std::condition_variable wake_, idle_;
    std::vector<std::thread> threads_;
    JobBatch* batch_ = nullptr;
    int32_t wanted_ = 0;  // helpers still to join the batch
    int32_t active_ = 0;  // helpers working on it
    bool stopping_ = false;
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
