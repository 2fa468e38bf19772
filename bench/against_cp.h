// Times a file operation against `cp` of the same file in the same run, so the ratio
// holds whatever the disk and the page cache do: each iteration times the
// operation, then copies `source` to `copy` with cp, and the benchmark reports cp's
// time per iteration (cp_ms) and the ratio of the two (x_cp).
#pragma once

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace against_cp {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Copies `source` to `copy` (removed first) with cp; the seconds it took, or a
// negative value when cp failed.
inline double TimeCp(const std::filesystem::path& source, const std::filesystem::path& copy) {
    const std::string from = source.string();
    const std::string to = copy.string();
    std::filesystem::remove(copy);
    std::vector<char*> argv = {const_cast<char*>("cp"), const_cast<char*>("--"),
                               const_cast<char*>(from.c_str()), const_cast<char*>(to.c_str()),
                               nullptr};
    const auto start = Clock::now();
    pid_t child = 0;
    int status = -1;
    if (posix_spawnp(&child, "cp", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    if (waitpid(child, &status, 0) != child || status != 0) return -1;
    return SecondsSince(start);
}

}  // namespace against_cp

// `prepare` runs untimed before each operation, which returns false when it failed.
template <typename Prepare, typename Operation>
void AgainstCp(benchmark::State& state, const std::filesystem::path& source,
               const std::filesystem::path& copy, Prepare prepare, Operation operation) {
    using against_cp::Clock;
    double ours = 0;
    double cp = 0;
    for (auto _ : state) {
        prepare();
        const auto start = Clock::now();
        if (!operation()) {
            state.SkipWithError("the operation failed");
            break;
        }
        const double seconds = against_cp::SecondsSince(start);
        state.SetIterationTime(seconds);
        const double cpSeconds = against_cp::TimeCp(source, copy);
        if (cpSeconds < 0) {
            state.SkipWithError("cp failed");
            break;
        }
        ours += seconds;
        cp += cpSeconds;
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    if (cp > 0) {
        state.counters["cp_ms"] = 1000 * cp / static_cast<double>(state.iterations());
        state.counters["x_cp"] = ours / cp;
    }
}
