#pragma once
// Runs the built game from outside, as a player or CI would: arguments, an input script,
// a data directory of its own; captures exit code, standard output and standard error.
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport {

// A fresh directory under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        Path = std::filesystem::temp_directory_path() /
               ("slapduel-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(Path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string Str() const { return Path.string(); }
    std::string File(const std::string& name) const { return (Path / name).string(); }
    // Writes a file in the directory and returns its path.
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(File(name), std::ios::binary) << text;
        return File(name);
    }
    std::filesystem::path Path;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct GameRun {
    int ExitCode = -1; // -signal when killed by a signal
    std::string Out, Err;
    bool TimedOut = false;
    std::string All() const { return Out + Err; }
};

// Runs in the child between fork and exec (async-signal-safe calls only): lowers a limit,
// drops a capability. Returns false to stop the run (exit code 127).
using ChildSetUp = std::function<bool()>;

// Runs SLAPDUEL_BINARY with `args`; kills it after `timeout`.
inline GameRun RunGame(const std::vector<std::string>& args,
                       std::chrono::milliseconds timeout = std::chrono::seconds(120),
                       const std::string& binary = SLAPDUEL_BINARY, const ChildSetUp& setUp = {}) {
    GameRun run;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return run;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addclose(&fa, err[0]);
    std::vector<std::string> all{binary};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = 0;
    if (!setUp) {
        rc = posix_spawn(&pid, binary.c_str(), &fa, nullptr, argv.data(), environ);
    } else {
        pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            close(out[0]);
            close(err[0]);
            if (!setUp()) _exit(127);
            execve(binary.c_str(), argv.data(), environ);
            _exit(127);
        }
        rc = pid < 0 ? errno : 0;
    }
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    close(err[1]);
    if (rc != 0) {
        close(out[0]);
        close(err[0]);
        run.Err = "cannot start " + binary;
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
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
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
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

// The usual headless run: --headless, a data directory, optional script, extra flags.
inline GameRun RunHeadless(const TempDir& data, const std::vector<std::string>& extra,
                           std::chrono::milliseconds timeout = std::chrono::seconds(120),
                           const ChildSetUp& setUp = {}) {
    std::vector<std::string> args{"--headless", "--data-dir", data.Str(), "--resources",
                                  std::string(SLAPDUEL_SOURCE_DIR) + "/resources"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunGame(args, timeout, SLAPDUEL_BINARY, setUp);
}

} // namespace testsupport
