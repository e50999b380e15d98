// The half of the jobs every system shares: handing out indices, worker numbers, the worker count.
#include <algorithm>

#include "platform/jobs_batch.h"

namespace qf::platform {
namespace {

// The worker number of the job this thread is running; -1 outside every job.
thread_local int32_t tWorker = -1;

// A whole number of decimal digits from 1 up (at most kMostWorkers); 0 for anything else.
int32_t ParseWorkers(const char* text) {
    int32_t n = 0;
    if (*text == 0) return 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        n = std::min(n * 10 + (*p - '0'), kMostWorkers);
    }
    return n;
}

}  // namespace

void RunBatchShare(JobBatch& batch, int32_t worker) {
    const int32_t outer = tWorker;
    tWorker = worker;
    for (int32_t i = batch.next.fetch_add(1, std::memory_order_relaxed); i < batch.count;
         i = batch.next.fetch_add(1, std::memory_order_relaxed)) {
        batch.job(batch.context, i, worker);
    }
    tWorker = outer;
}

void HelpWithBatch(JobBatch& batch) {
    RunBatchShare(batch, 1 + batch.helpers.fetch_add(1, std::memory_order_relaxed));
}

int32_t WorkerCount() {
    char text[16];
    if (EnvironmentValue("QF_THREADS", text, sizeof text)) {
        if (const int32_t n = ParseWorkers(text); n > 0) return n;
    }
    return std::clamp(LogicalProcessors(), 1, kMostWorkers);
}

void RunJobs(int32_t count, int32_t workers, Job job, void* context) {
    if (count <= 0 || job == nullptr) return;
    JobBatch batch{job, context, count};
    const int32_t helpers = std::min({workers, count, kMostWorkers}) - 1;
    // Inside a job the thread's own worker runs the inner batch in order: another batch's workers may be
    // waiting for this one, and the job's scratch is its worker's.
    if (tWorker >= 0 || helpers <= 0) {
        RunBatchShare(batch, std::max(tWorker, 0));
        return;
    }
    RunBatch(batch, helpers);
}

}  // namespace qf::platform
