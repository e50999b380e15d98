// The platform's jobs: every index exactly once, one job at a time per worker, the caller as worker 0, the
// order on one worker, batches inside jobs and from two threads (one long batch each, and many short ones), the
// worker count from the environment, a batch stopped early through the caller's flag, and the workers a batch's
// measured work pays for.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/jobs.h"
#include "temp_env.h"

namespace qf::platform {
namespace {

// What the jobs of one batch saw.
struct Seen {
    explicit Seen(int32_t count)
        : runs(size_t(count > 0 ? count : 0)), workers(runs.size(), -1), threads(runs.size()) {}
    std::vector<std::atomic<int32_t>> runs;
    std::vector<int32_t> workers;
    std::vector<std::thread::id> threads;
    std::atomic<int32_t> busy[kMostWorkers] = {};
    std::atomic<bool> twoAtOnce{false};  // a worker ran two jobs at the same time
};

void Note(void* context, int32_t index, int32_t worker) {
    Seen& seen = *static_cast<Seen*>(context);
    if (seen.busy[worker].exchange(1) != 0) seen.twoAtOnce = true;
    seen.runs[size_t(index)].fetch_add(1);
    seen.workers[size_t(index)] = worker;
    seen.threads[size_t(index)] = std::this_thread::get_id();
    std::this_thread::yield();  // lets the other workers in while this one is busy
    seen.busy[worker] = 0;
}

// Every index ran once, on a worker below `workers`; worker 0 is the calling thread and no other is.
void ExpectEveryIndexOnce(const Seen& seen, int32_t workers, std::thread::id caller) {
    EXPECT_FALSE(seen.twoAtOnce);
    for (size_t i = 0; i < seen.runs.size(); ++i) {
        ASSERT_EQ(seen.runs[i], 1) << "index " << i;
        EXPECT_GE(seen.workers[i], 0);
        EXPECT_LT(seen.workers[i], std::max(workers, 1));
        EXPECT_EQ(seen.threads[i] == caller, seen.workers[i] == 0) << "index " << i;
    }
}

class JobsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* v = std::getenv("QF_THREADS")) saved_ = v, hadValue_ = true;
    }
    void TearDown() override { test::SetProcessVariable("QF_THREADS", hadValue_ ? saved_.c_str() : nullptr); }

private:
    std::string saved_;
    bool hadValue_ = false;
    // The measured batches' own setting, whatever the shell's.
    test::ScopedProcessVariable leastWork_{"QF_WORK_PER_WORKER", nullptr};
};

TEST_F(JobsTest, EveryIndexRunsOnceWithOneJobAtATimePerWorker) {
    struct Case {
        int32_t count, workers;
    };
    const Case cases[] = {{0, 8}, {-3, 8}, {1, 8}, {5, 1}, {5, 0}, {7, 8}, {1000, 3}, {1000, 8}, {300, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " jobs on " << c.workers << " workers");
        Seen seen(c.count);
        RunJobs(c.count, c.workers, Note, &seen);
        ExpectEveryIndexOnce(seen, c.workers, std::this_thread::get_id());
    }
}

TEST_F(JobsTest, OneWorkerRunsEveryJobOnTheCallerInOrder) {
    test::SetProcessVariable("QF_THREADS", "1");
    ASSERT_EQ(WorkerCount(), 1);
    struct Order {
        std::vector<int32_t> indices, workers;
        std::vector<std::thread::id> threads;
    } order;
    RunJobs(
        50, WorkerCount(),
        [](void* context, int32_t index, int32_t worker) {
            Order& o = *static_cast<Order*>(context);
            o.indices.push_back(index);
            o.workers.push_back(worker);
            o.threads.push_back(std::this_thread::get_id());
        },
        &order);
    ASSERT_EQ(order.indices.size(), 50u);
    for (int32_t i = 0; i < 50; ++i) {
        EXPECT_EQ(order.indices[size_t(i)], i);
        EXPECT_EQ(order.workers[size_t(i)], 0);
        EXPECT_EQ(order.threads[size_t(i)], std::this_thread::get_id());
    }
}

TEST_F(JobsTest, WorkerCountIsTheEnvironmentsWholeNumberElseTheMachines) {
    test::SetProcessVariable("QF_THREADS", nullptr);
    const int32_t machine = WorkerCount();
    EXPECT_GE(machine, 1);
    EXPECT_LE(machine, kMostWorkers);
    struct Case {
        const char* value;
        int32_t expected;  // 0: the machine's
    };
    const Case cases[] = {{"1", 1},  {"3", 3},  {"8", 8},  {"064", 64}, {"1000", kMostWorkers},
                          {"0", 0},  {"-2", 0}, {"4x", 0}, {" 2", 0},   {"", 0}};
    for (const Case& c : cases) {
        test::SetProcessVariable("QF_THREADS", c.value);
        EXPECT_EQ(WorkerCount(), c.expected ? c.expected : machine) << "QF_THREADS=\"" << c.value << "\"";
    }
}

TEST_F(JobsTest, ManyShortBatchesFromTwoThreadsEachRunEveryIndexOnce) {
    // Most of these end before a helper wakes: the offers taken back must leave every helper free for the next.
    auto batches = [](int32_t seed, bool* allOnce) {
        for (int32_t b = 0; b < 3000; ++b) {
            const int32_t count = 1 + (b * 7 + seed) % 23, workers = 1 + (b * 5 + seed) % 8;
            std::atomic<int32_t> runs[23] = {};
            RunJobs(count, workers, [](void* c, int32_t i, int32_t) { static_cast<std::atomic<int32_t>*>(c)[i]++; }, runs);
            for (int32_t i = 0; i < count; ++i) *allOnce = *allOnce && runs[i] == 1;
        }
    };
    bool first = true, second = true;
    std::thread a(batches, 0, &first), b(batches, 11, &second);
    a.join();
    b.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

TEST_F(JobsTest, ABatchInsideAJobRunsInOrderOnThatJobsWorker) {
    constexpr int32_t kOuter = 16, kInner = 10;
    struct Inner {
        int32_t outer, worker;
        std::thread::id thread;
        std::vector<int32_t> indices;
        bool sameWorker = true, sameThread = true;
    };
    std::vector<Inner> inner(kOuter);
    RunJobs(
        kOuter, 4,
        [](void* context, int32_t index, int32_t worker) {
            Inner& in = static_cast<Inner*>(context)[index];
            in.worker = worker;
            in.thread = std::this_thread::get_id();
            RunJobs(0, 8, [](void*, int32_t, int32_t) { std::abort(); }, nullptr);
            const Job inner = [](void* c, int32_t i, int32_t w) {
                Inner& own = *static_cast<Inner*>(c);
                own.indices.push_back(i);
                own.sameWorker = own.sameWorker && w == own.worker;
                own.sameThread = own.sameThread && std::this_thread::get_id() == own.thread;
            };
            // A measured batch too, however costly its jobs.
            JobCost heavy{1.0};
            if (index % 2 == 0) RunJobs(kInner, 8, inner, &in);
            else RunMeasuredJobs(kInner, 8, inner, &in, &heavy);
        },
        inner.data());
    for (int32_t o = 0; o < kOuter; ++o) {
        SCOPED_TRACE(o);
        const Inner& in = inner[size_t(o)];
        ASSERT_EQ(in.indices.size(), size_t(kInner));
        for (int32_t i = 0; i < kInner; ++i) EXPECT_EQ(in.indices[size_t(i)], i);
        EXPECT_TRUE(in.sameWorker);
        EXPECT_TRUE(in.sameThread);
    }
}

TEST_F(JobsTest, BatchesFromTwoThreadsAtOnceEachRunEveryIndexOnce) {
    Seen first(2000), second(2000);
    std::thread::id firstCaller, secondCaller;
    std::thread a([&] {
        firstCaller = std::this_thread::get_id();
        RunJobs(2000, 4, Note, &first);
    });
    std::thread b([&] {
        secondCaller = std::this_thread::get_id();
        RunJobs(2000, 4, Note, &second);
    });
    a.join();
    b.join();
    ExpectEveryIndexOnce(first, 4, firstCaller);
    ExpectEveryIndexOnce(second, 4, secondCaller);
}

// The caller's stop flag, checked before each job's work, ends the batch: the jobs still to come return at
// once, so what works after the stop is at most the job each worker was running.
TEST_F(JobsTest, AStopFlagEndsEveryWorkerWithinItsJob) {
    constexpr int32_t kJobs = 2000, kStopAfter = 40;
    struct Stop {
        std::atomic<bool> stop{false};
        std::atomic<int32_t> worked{0}, skipped{0};
    } s;
    RunJobs(
        kJobs, 8,
        [](void* context, int32_t, int32_t) {
            Stop& s = *static_cast<Stop*>(context);
            if (s.stop) {
                ++s.skipped;
                return;
            }
            if (++s.worked == kStopAfter) s.stop = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        &s);
    EXPECT_EQ(s.worked + s.skipped, kJobs);
    // Eight workers in flight when the flag is set, with a wide margin for a busy machine: far from all 2000.
    EXPECT_LT(s.worked, kStopAfter + 200);
}

TEST_F(JobsTest, TheWorkersABatchPaysForAndTheLeastWorkFromTheEnvironment) {
    struct Case {
        int32_t count;
        double seconds, least;
        int32_t workers, expected;
    };
    const Case cases[] = {
        {200, 1e-3, 100e-6, 8, 8},   // far more work than every worker needs
        {12, 5e-6, 100e-6, 8, 1},    // 60 us in all: the caller alone
        {32, 10e-6, 100e-6, 8, 3},   // 320 us: three workers' worth
        {4, 1e-3, 100e-6, 8, 4},     // never more workers than jobs
        {200, 1e-3, 100e-6, 1, 1},   // nor than the caller allows
        {200, 0, 100e-6, 8, 1},      // nothing known of the cost
        {3, 1e-9, 0, 8, 3},          // no least work: every worker it may use
        {1000, 1e-3, 100e-6, 200, kMostWorkers},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorkersFor(c.count, c.seconds, c.least, c.workers), c.expected)
            << c.count << " jobs of " << c.seconds << " s on " << c.workers;

    struct Setting {
        const char* value;
        double seconds;
    };
    const Setting settings[] = {{nullptr, kSecondsPerWorker}, {"0", 0}, {"250", 250e-6}, {"", kSecondsPerWorker},
                                {"-5", kSecondsPerWorker},    {"1e3", kSecondsPerWorker}, {"12ms", kSecondsPerWorker}};
    for (const Setting& s : settings) {
        test::SetProcessVariable("QF_WORK_PER_WORKER", s.value);
        EXPECT_DOUBLE_EQ(SecondsPerWorker(), s.seconds) << (s.value ? s.value : "(unset)");
    }
}

// Jobs that note where they ran; a job on the caller may wait (ten seconds at most) until a helper ran one, so
// that a batch that wakes helpers shows it whatever the machine's load.
struct Measured {
    Seen seen;
    bool callerWaits = false;
    std::atomic<int32_t> started{0}, onHelpers{0};
    bool firstAlone = true;
    explicit Measured(int32_t count) : seen(count) {}
};

void NoteMeasured(void* context, int32_t index, int32_t worker) {
    Measured& m = *static_cast<Measured*>(context);
    if (index == 0) {
        m.firstAlone = m.started.load() == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ++m.started;
    if (worker != 0) ++m.onHelpers;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (worker == 0 && index > 0 && m.callerWaits && m.onHelpers == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    Note(&m.seen, index, worker);
}

TEST_F(JobsTest, AMeasuredBatchWakesOnlyTheWorkersItsWorkPaysFor) {
    const std::thread::id caller = std::this_thread::get_id();
    {
        SCOPED_TRACE("cheap jobs stay on the caller");
        Measured m(300);
        JobCost cost{1e-8};
        RunMeasuredJobs(300, 8, Note, &m.seen, &cost);
        ExpectEveryIndexOnce(m.seen, 1, caller);
        EXPECT_GT(cost.seconds, 0);
    }
    struct Case {
        const char* name;
        double cost;           // known before the batch; 0: measured by its first job
        const char* leastWork;  // QF_WORK_PER_WORKER
        int32_t workers;
    };
    const Case cases[] = {
        {"costly jobs take helpers", 1e-3, nullptr, 4},
        {"the first job alone measures the cost, which then takes helpers", 0, nullptr, 4},
        {"with no least work every batch takes every worker it may", 1e-9, "0", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SetProcessVariable("QF_WORK_PER_WORKER", c.leastWork);
        Measured m(40);
        m.callerWaits = true;
        JobCost cost{c.cost};
        RunMeasuredJobs(40, c.workers, NoteMeasured, &m, &cost);
        ExpectEveryIndexOnce(m.seen, c.workers, caller);
        EXPECT_GT(m.onHelpers, 0);
        if (c.cost == 0) {
            EXPECT_TRUE(m.firstAlone);
            EXPECT_EQ(m.seen.workers[0], 0);
        }
    }
}

}  // namespace
}  // namespace qf::platform
