#pragma once
// A writer killed at a random moment, again and again: `writes` runs in a child process that
// writes in a loop until it is killed with SIGKILL, after a pause of 1 ms up to `maxPauseUs`;
// `check` looks at what the kill left, with the kill's number, before the next child starts.
// The pauses come from a fixed seed, so a failure repeats.
#include <csignal>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

inline void KillWriterRepeatedly(int kills, int maxPauseUs, const std::function<void()>& writes,
                                 const std::function<void(int kill)>& check) {
    std::mt19937 rng(20261225);
    std::uniform_int_distribution<int> pause(1000, maxPauseUs);
    for (int kill = 0; kill < kills; ++kill) {
        const pid_t pid = ::fork();
        if (pid < 0) return check(-1);
        if (pid == 0) {
            writes();
            ::_exit(0);
        }
        ::usleep(static_cast<useconds_t>(pause(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        check(kill);
    }
}

} // namespace testsupport
