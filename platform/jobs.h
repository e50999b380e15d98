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

}  // namespace qf::platform
