#pragma once
// What the benchmarks that start the built game or server share: a fresh data directory each,
// starting a program with its output sent nowhere, and starting a server that names its port.
#include <fcntl.h>
#include <filesystem>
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

// Starts args[0] with these arguments, its error output (and, if asked, its standard output)
// going to /dev/null; the child's id, or 0 when it could not be started.
inline pid_t SpawnQuiet(std::vector<std::string> args, bool quietStdout) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    if (quietStdout) posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&quiet);
    return pid;
}

// Runs args[0] with these arguments to its end, both outputs going to /dev/null; its exit
// code, or -1 when it could not be started or was killed.
inline int RunQuiet(std::vector<std::string> args) {
    const pid_t pid = SpawnQuiet(std::move(args), true);
    int status = 0;
    if (pid == 0 || waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts a server (args[0] with these arguments) whose first line on standard output says
// where it listens; its error output goes to /dev/null. Waits up to 20 seconds for that line
// and gives it in `firstLine` (empty when none came); the child's id, or 0.
inline pid_t SpawnServer(std::vector<std::string> args, std::string& firstLine) {
    firstLine.clear();
    int out[2];
    if (pipe(out) != 0) return 0;
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addclose(&fa, out[1]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    char c;
    pollfd p{out[0], POLLIN, 0};
    while (pid && poll(&p, 1, 20000) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
        firstLine.push_back(c);
    close(out[0]);
    return pid;
}

} // namespace benchsupport
