// Timing shared by the benchmarks. Each contender is a piece of work that measures itself (most time the
// call with the clock; a host run reports the plug-in's own share). A round runs every contender once, in
// turn, so ours and the peer see the same machine; one round warms up untimed, then every round adds a
// time to each contender, and the report gives the minimum and the median.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace qf::bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds the work takes on the clock.
template <typename Work>
double TimeOnce(Work&& work) {
    const Clock::time_point start = Clock::now();
    work();
    return SecondsSince(start);
}

struct Timings {
    std::vector<double> seconds;

    double Min() const { return seconds.empty() ? 0 : *std::min_element(seconds.begin(), seconds.end()); }
    double Median() const {
        if (seconds.empty()) return 0;
        std::vector<double> s = seconds;
        std::sort(s.begin(), s.end());
        const size_t n = s.size();
        return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
    }
};

struct Contender {
    Timings* timings;
    std::function<double()> run;  // does the work once and returns its seconds
};

// One untimed round, then `rounds` timed ones, every contender once per round in the order given.
inline void Alternate(int32_t rounds, const std::vector<Contender>& contenders) {
    for (const Contender& c : contenders) c.run();
    for (int32_t r = 0; r < rounds; ++r) {
        for (const Contender& c : contenders) c.timings->seconds.push_back(c.run());
    }
}

struct PairTimings {
    Timings ours, theirs;
};

// Two pieces of work on the clock, alternating as above.
template <typename Ours, typename Theirs>
PairTimings TimeInTurn(int32_t rounds, Ours&& ours, Theirs&& theirs) {
    PairTimings t;
    Alternate(rounds, {{&t.ours, [&] { return TimeOnce(ours); }}, {&t.theirs, [&] { return TimeOnce(theirs); }}});
    return t;
}

// "--rounds N" at argv[*i]: a count of at least 1 goes to rounds, and *i moves past it.
inline bool TakeRounds(int argc, char** argv, int* i, int32_t* rounds) {
    if (std::strcmp(argv[*i], "--rounds") != 0 || *i + 1 >= argc) return false;
    const int32_t n = int32_t(std::strtol(argv[++*i], nullptr, 10));
    *rounds = n > 0 ? n : 1;
    return true;
}

}  // namespace qf::bench
