#pragma once
// What the benchmarks that start the built game share: a fresh data directory each, and
// starting the program with its output sent nowhere.
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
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

} // namespace benchsupport
