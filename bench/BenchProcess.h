#pragma once
// What the benchmarks that start the built game or server share: a fresh data directory each,
// one way to start a program (its outputs, an error file, extra environment), starting a
// server that names its port, timing whole runs, and taking two measures in turn so that
// each is reported beside a reference from the same run on the same load.
#include "BenchStats.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace benchsupport {

// A directory of its own under the temporary folder: "slapduel-<bench>-<pid>-<name>".
inline std::string BenchDataDir(const std::string& bench, const char* name) {
    auto path = std::filesystem::temp_directory_path() /
                ("slapduel-" + bench + "-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::create_directories(path);
    return path.string();
}

struct SpawnOptions {
    // Standard output goes to this descriptor when >= 0, else to StdoutFile ("": ours).
    int StdoutFd = -1;
    std::string StdoutFile = "/dev/null";
    // Error output is appended to this file ("": ours).
    std::string StderrFile = "/dev/null";
    // NAME=value lines added to our own environment.
    std::vector<std::string> ExtraEnvironment;
};

// Starts args[0] with these arguments; the child's id, or 0 when it could not be started.
inline pid_t Spawn(std::vector<std::string> args, const SpawnOptions& options = {}) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    if (!options.ExtraEnvironment.empty()) {
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.insert(env.end(), options.ExtraEnvironment.begin(), options.ExtraEnvironment.end());
    }
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (options.StdoutFd >= 0) posix_spawn_file_actions_adddup2(&fa, options.StdoutFd, 1);
    else if (!options.StdoutFile.empty())
        posix_spawn_file_actions_addopen(&fa, 1, options.StdoutFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (!options.StderrFile.empty())
        posix_spawn_file_actions_addopen(&fa, 2, options.StderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), env.empty() ? environ : envp.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Waits for a started child; its exit code, or -1 when it was not started or was killed.
inline int Wait(pid_t pid) {
    int status = 0;
    if (pid == 0 || waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs args[0] to its end; its exit code, or -1 when it could not be started or was killed.
inline int RunToEnd(std::vector<std::string> args, const SpawnOptions& options = {}) {
    return Wait(Spawn(std::move(args), options));
}

// Starts args[0] with its error output (and, if asked, its standard output) going to /dev/null.
inline pid_t SpawnQuiet(std::vector<std::string> args, bool quietStdout) {
    SpawnOptions options;
    if (!quietStdout) options.StdoutFile.clear();
    return Spawn(std::move(args), options);
}

// Runs args[0] to its end, both outputs going to /dev/null.
inline int RunQuiet(std::vector<std::string> args) { return RunToEnd(std::move(args)); }

// Wall milliseconds of a whole run of args[0], both outputs going to /dev/null; negative when
// it could not be started or did not exit 0.
inline double TimedRunMs(std::vector<std::string> args) {
    const auto start = std::chrono::steady_clock::now();
    if (RunToEnd(std::move(args)) != 0) return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Starts a server (args[0] with these arguments) whose first line on standard output says
// where it listens; its error output goes where `options` says. Waits up to `waitMs` for that
// line and gives it in `firstLine` (empty when none came); the child's id, or 0.
inline pid_t SpawnServer(std::vector<std::string> args, std::string& firstLine, SpawnOptions options = {},
                         int waitMs = 20000) {
    firstLine.clear();
    int out[2];
    if (pipe(out) != 0) return 0;
    options.StdoutFd = out[1];
    const pid_t pid = Spawn(std::move(args), options);
    close(out[1]);
    char c;
    pollfd p{out[0], POLLIN, 0};
    while (pid && poll(&p, 1, waitMs) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
        firstLine.push_back(c);
    close(out[0]);
    return pid;
}

// One measure and its reference, in milliseconds; negative when the run failed.
struct Measure {
    const char* Counter; // the name its median is reported under
    std::function<double()> Run;
    const char* Failure; // what to say when it fails
};

// The machine's load average over the last minute (/proc/loadavg), -1 when unknown: figures
// taken on a shared machine mean little without it.
inline double LoadAverage() {
    double load = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
        std::fclose(f);
    }
    return load;
}

// Takes `measure` and `reference` in turn, once each per iteration, so both see the same
// machine load; reports both medians, their ratio under `ratio` and the load average at
// the end ("load"). False when one failed.
// (A template on Google Benchmark's State, so the load command can use this header without
// linking the library.)
template <typename State>
bool InTurn(State& state, const Measure& measure, const Measure& reference,
                   const char* ratio = "ratio") {
    std::vector<double> a, b;
    for (auto _ : state) {
        const double x = measure.Run(), y = reference.Run();
        if (x < 0 || y < 0) {
            state.SkipWithError(x < 0 ? measure.Failure : reference.Failure);
            return false;
        }
        a.push_back(x);
        b.push_back(y);
    }
    const double x = Median(a), y = Median(b);
    state.counters[measure.Counter] = x;
    state.counters[reference.Counter] = y;
    state.counters[ratio] = y > 0 ? x / y : 0;
    state.counters["load"] = LoadAverage();
    return true;
}

} // namespace benchsupport
