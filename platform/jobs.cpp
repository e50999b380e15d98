// The half of the jobs every system shares: handing out indices, worker numbers, the worker count.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

double SecondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void RunBatchShare(JobBatch& batch, int32_t worker) {
    const int32_t outer = tWorker;
    tWorker = worker;
    const bool timed = batch.timed && worker == 0;
    const double start = timed ? SecondsNow() : 0;
    int32_t ran = 0;
    for (int32_t i = batch.next.fetch_add(1, std::memory_order_relaxed); i < batch.count;
         i = batch.next.fetch_add(1, std::memory_order_relaxed)) {
        batch.job(batch.context, i, worker);
        ++ran;
    }
    if (timed) {
        batch.callerSeconds += SecondsNow() - start;
        batch.callerJobs += ran;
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

double SecondsPerWorker() {
    char text[16];
    if (EnvironmentValue("QF_WORK_PER_WORKER", text, sizeof text) && *text != 0 &&
        std::strspn(text, "0123456789") == std::strlen(text))
        return std::strtod(text, nullptr) * 1e-6;
    return kSecondsPerWorker;
}

int32_t WorkersFor(int32_t count, double seconds, double least, int32_t workers) {
    const int32_t most = std::min({workers, count, kMostWorkers});
    if (most <= 1) return 1;
    if (!(least > 0)) return most;
    if (!(seconds > 0)) return 1;
    const double paid = std::floor(double(count) * seconds / least);
    return paid >= most ? most : std::max(int32_t(paid), 1);
}

void RunMeasuredJobs(int32_t count, int32_t workers, Job job, void* context, JobCost* cost) {
    if (count <= 0 || job == nullptr) return;
    if (cost == nullptr || tWorker >= 0 || std::min(workers, count) <= 1) {
        RunJobs(count, workers, job, context);
        return;
    }
    JobBatch batch{job, context, count};
    batch.timed = true;
    const double least = SecondsPerWorker();
    // The first job alone tells what a job costs.
    if (!(cost->seconds > 0) && least > 0) {
        batch.count = 1;
        RunBatchShare(batch, 0);
        batch.count = count;
        batch.next.store(1, std::memory_order_relaxed);
    }
    const double known = batch.callerJobs > 0 ? batch.callerSeconds / batch.callerJobs : cost->seconds;
    const int32_t helpers = WorkersFor(count - batch.next.load(std::memory_order_relaxed), known, least, workers) - 1;
    batch.callerSeconds = 0;
    batch.callerJobs = 0;
    if (helpers > 0) RunBatch(batch, helpers);
    else RunBatchShare(batch, 0);
    // Never 0, which stands for a cost not yet measured.
    cost->seconds = std::max(batch.callerJobs > 0 ? batch.callerSeconds / batch.callerJobs : known, 1e-9);
}

}  // namespace qf::platform
