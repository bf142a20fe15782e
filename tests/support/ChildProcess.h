#pragma once
// Runs a program to its end as a child process and captures what it says: exit code,
// standard output and standard error, killed after a time-out. The game's runs and the
// server's commands are both thin over this one runner.
#include <chrono>
#include <cerrno>
#include <csignal>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport {

struct ChildRun {
    int ExitCode = -1; // -signal when killed by a signal
    std::string Out, Err;
    bool TimedOut = false;
    bool Started = false;
};

// Runs in the child between fork and exec (async-signal-safe calls only): lowers a limit,
// drops a capability. Returns false to stop the run (exit code 127).
using ChildSetUp = std::function<bool()>;

struct ChildOptions {
    std::chrono::milliseconds Timeout = std::chrono::seconds(120);
    // The child's environment as NAME=value lines; empty: ours.
    std::vector<std::string> Environment;
    // Looks argv[0] up on PATH when it holds no slash.
    bool SearchPath = false;
    ChildSetUp SetUp;
};

// Runs argv[0] with argv; both outputs are read until the child closes them or the time runs
// out (then it is killed and TimedOut is set). Only descriptors 1 and 2 keep the pipes, so a
// daemon the program leaves running does not hold them open.
inline ChildRun RunChild(std::vector<std::string> argv, const ChildOptions& options = {}) {
    ChildRun run;
    if (argv.empty()) return run;
    int out[2], err[2];
    if (pipe(out) != 0) return run;
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return run;
    }
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> env = options.Environment;
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char** childEnv = env.empty() ? environ : envp.data();

    pid_t pid = 0;
    int rc = 0;
    if (!options.SetUp) {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_adddup2(&fa, err[1], 2);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        posix_spawn_file_actions_addclose(&fa, err[0]);
        posix_spawn_file_actions_addclose(&fa, out[1]);
        posix_spawn_file_actions_addclose(&fa, err[1]);
        rc = options.SearchPath ? posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), childEnv)
                                : posix_spawn(&pid, args[0], &fa, nullptr, args.data(), childEnv);
        posix_spawn_file_actions_destroy(&fa);
    } else {
        pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            close(out[0]);
            close(err[0]);
            close(out[1]);
            close(err[1]);
            if (!options.SetUp()) _exit(127);
            if (options.SearchPath) execvpe(args[0], args.data(), childEnv);
            else execve(args[0], args.data(), childEnv);
            _exit(127);
        }
        rc = pid < 0 ? errno : 0;
    }
    close(out[1]);
    close(err[1]);
    if (rc != 0) {
        close(out[0]);
        close(err[0]);
        return run;
    }
    run.Started = true;

    const auto deadline = std::chrono::steady_clock::now() + options.Timeout;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    char buf[4096];
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.TimedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, static_cast<int>(left.count())) < 0) {
            if (errno == EINTR) continue;
            kill(pid, SIGKILL);
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) (i == 0 ? run.Out : run.Err).append(buf, static_cast<std::size_t>(n));
            else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return run;
}

} // namespace testsupport
