#pragma once
// Kills a program for real in the middle of what it is doing: started with its output thrown
// away, watched until a test says the moment has come, then sent SIGKILL.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

// Starts `argv` (the program first) and kills it with SIGKILL as soon as `ready()` holds,
// however fast this machine runs it. False when the program ended by itself, could not be
// started, or `ready()` did not hold within `limit`.
inline bool KillWhen(std::vector<std::string> argv, const std::function<bool()>& ready,
                     std::chrono::seconds limit = std::chrono::seconds(60)) {
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) return false; // it ended by itself
        if (ready()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && std::chrono::steady_clock::now() < deadline;
}

} // namespace testsupport
