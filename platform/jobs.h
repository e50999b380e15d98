// Jobs on every core: the system thread pool on Windows, threads of our own elsewhere.
//
// The contract a caller keeps:
//   - Results must not depend on the worker count or on which worker ran a job: a job writes only what its
//     index owns (its tile, row or band) and reads nothing another job of the batch writes. Scratch memory
//     indexed by `worker` is free of races, as a worker runs one job at a time; what a job leaves in it must
//     not reach the next job's result.
//   - Worker 0 is always the calling thread, so only a job on worker 0 may call the host (abort, progress).
//   - The pool never stops a batch by itself. To stop early (an abort), the caller sets a flag that every job
//     checks before its work; the jobs still to come then return at once, so every worker stops within the
//     job it is running.
#pragma once

#include <cstdint>

namespace qf::platform {

// No batch runs on more workers than this.
constexpr int32_t kMostWorkers = 64;

// The workers a batch may use: the environment's QF_THREADS when it holds a whole number from 1 up, else the
// machine's logical processors; from 1 to kMostWorkers. Read anew on every call.
int32_t WorkerCount();

using Job = void (*)(void* context, int32_t index, int32_t worker);

// Runs job(context, index, worker) exactly once for every index in [0, count), on at most `workers` workers
// (numbered 0 up to workers - 1, the calling thread 0, which takes part), and returns when every job has
// returned. Indices are handed out in rising order; with one worker, or when called from inside a job, all of
// them run on the calling thread in order, as that thread's worker. A count of 0 or less runs nothing.
void RunJobs(int32_t count, int32_t workers, Job job, void* context);

// What the batches of one render have shown of their jobs: the seconds a job took on the calling thread. The
// caller keeps it from one batch to the next, as jobs of one render cost alike; zero-initialised (JobCost{}),
// it is not measured yet.
struct JobCost {
    double seconds;
};

// The work a woken worker should find at least, so that waking it (and the caller's wait for it) costs little
// beside what it takes off the caller: the environment's QF_WORK_PER_WORKER in whole microseconds when it holds
// one (0: a batch takes every worker it may use, as the threading tests want), else kSecondsPerWorker. Read anew
// on every call. A quarter of a millisecond: waking a worker of the Windows pool and waiting for it took enough
// that a tenth of one left Lussomer's render slower on every core than on one.
constexpr double kSecondsPerWorker = 250e-6;
double SecondsPerWorker();

// The workers that `count` jobs of `seconds` each pay for, with `least` seconds of work each: from 1 to `workers`,
// never more than there are jobs.
int32_t WorkersFor(int32_t count, double seconds, double least, int32_t workers);

// RunJobs on as many of `workers` as the batch's work pays for, by the cost the caller's jobs showed so far,
// which the jobs the calling thread runs measure anew. Before a first measure, the first job runs alone on the
// calling thread, timed, and the rest on the workers it pays for. So a cheap batch never leaves the calling
// thread, and a costly one runs on every worker.
void RunMeasuredJobs(int32_t count, int32_t workers, Job job, void* context, JobCost* cost);

}  // namespace qf::platform
