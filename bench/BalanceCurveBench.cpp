// The designer's difficulty curve, as a designer runs it: the built game plays N players per
// skill over five levels from a fresh save, with the greedy shopping policy, in J processes.
//   BM_BalanceCurve/20/J      the small case for J = 1, 2, 4, 8 and every core (0); a two-core
//                             machine finishes it. "speedup" is against J = 1 of the same run.
//   BM_BalanceCurve/1000/0    the whole case, 1,000 players per skill on every core; it takes
//                             every core for minutes, so it runs only with SLAPDUEL_BENCH_FULL=1.
// "cpu_ms_per_duel" is the processor time the players spent per duel (user and system, all
// processes): unlike the wall time it hardly moves with the machine's other load.
#include "BenchProcess.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

namespace {

int Cores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

// Processor time of every waited-for child process and its own waited-for children so far.
double ChildrenCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::map<int, double>& SecondsAtOneJob() {
    static std::map<int, double> seconds; // by players
    return seconds;
}

void BM_BalanceCurve(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    const int jobs = state.range(1) > 0 ? static_cast<int>(state.range(1)) : Cores();
    if (players >= 1000 && !std::getenv("SLAPDUEL_BENCH_FULL")) {
        state.SkipWithError("the whole case takes every core for minutes: set SLAPDUEL_BENCH_FULL=1");
        return;
    }
    const std::string dir = benchsupport::BenchDataDir("curve", std::to_string(players).c_str());
    const std::string json = dir + "/curve.json";
    double seconds = 0, cpuSeconds = 0;
    int duels = 0;
    for (auto _ : state) {
        const double cpuBefore = ChildrenCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = benchsupport::SpawnQuiet({SLAPDUEL_BINARY, "--headless", "--data-dir", dir, "--balance",
                                                    std::to_string(players), "--curve", "5", "--shopping", "greedy",
                                                    "--jobs", std::to_string(jobs), "--seed", "1", "--json", json},
                                                   true);
        int status = 0;
        if (pid == 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the curve run failed");
            break;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds = ChildrenCpuSeconds() - cpuBefore;
        state.SetIterationTime(seconds);
        std::ifstream in(json);
        const auto curve = nlohmann::json::parse(in, nullptr, false);
        duels = 0;
        if (!curve.is_discarded())
            for (const auto& s : curve["skills"]) duels += s["duels"].get<int>();
    }
    state.counters["jobs"] = jobs;
    state.counters["players"] = 3.0 * players;
    state.counters["duels"] = duels;
    state.counters["duels_per_s"] = seconds > 0 ? duels / seconds : 0;
    state.counters["cpu_ms_per_duel"] = duels > 0 ? 1000.0 * cpuSeconds / duels : 0;
    if (jobs == 1) SecondsAtOneJob()[players] = seconds;
    if (auto one = SecondsAtOneJob().find(players); one != SecondsAtOneJob().end() && seconds > 0)
        state.counters["speedup"] = one->second / seconds;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace

BENCHMARK(BM_BalanceCurve)
    ->ArgNames({"players", "jobs"})
    ->Args({20, 1})
    ->Args({20, 2})
    ->Args({20, 4})
    ->Args({20, 8})
    ->Args({20, 0})
    ->Args({1000, 0})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
