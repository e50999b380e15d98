// What the shared half of the jobs (jobs.cpp) and each operating system's half share.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/jobs.h"

namespace qf::platform {

// One call of RunJobs: the next index to hand out, and the number the next helper takes.
struct JobBatch {
    Job job;
    void* context;
    int32_t count;
    std::atomic<int32_t> next{0};
    std::atomic<int32_t> helpers{0};
    // Set by the caller to have worker 0 time its share: the seconds it took and the jobs it ran.
    bool timed = false;
    double callerSeconds = 0;
    int32_t callerJobs = 0;
};

// Runs jobs of the batch on this thread, as the given worker, until none is left to hand out.
void RunBatchShare(JobBatch& batch, int32_t worker);
// A helper thread's part: the next worker number from 1 up, then its share.
void HelpWithBatch(JobBatch& batch);

// ---- each operating system's half

// Runs the batch on the calling thread (worker 0) and on up to `helpers` other threads, each calling
// HelpWithBatch; returns when every job has returned.
void RunBatch(JobBatch& batch, int32_t helpers);
int32_t LogicalProcessors();
// The variable's value, zero-terminated, when it is set and fits.
bool EnvironmentValue(const char* name, char* out, size_t capacity);

}  // namespace qf::platform
