#pragma once
// An X server of the test's own (Xvfb, no screen needed) for runs that must open a real window
// on the real clock. It picks a free display number itself and is stopped with the object.
#include <chrono>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport {

class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::string& screen = "1280x720x24") {
        int ready[2];
        if (pipe(ready) != 0) {
            Why = std::string("no pipe: ") + std::strerror(errno);
            return;
        }
        const std::string fd = std::to_string(ready[1]);
        std::vector<std::string> argv{"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp",
                                      "-noreset"};
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        Pid = fork();
        if (Pid == 0) {
            close(ready[0]);
            // Its chatter (font paths, extensions) is not the test's business.
            if (int null = open("/dev/null", O_WRONLY); null >= 0) {
                dup2(null, 1);
                dup2(null, 2);
            }
            execvp("Xvfb", args.data());
            _exit(127);
        }
        close(ready[1]);
        if (Pid < 0) {
            close(ready[0]);
            Why = std::string("cannot start Xvfb: ") + std::strerror(errno);
            return;
        }
        // Xvfb writes its display number on the descriptor once it accepts clients.
        std::string number;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd p{ready[0], POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            char buf[32];
            const ssize_t n = read(ready[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<size_t>(n));
        }
        close(ready[0]);
        if (number.find('\n') == std::string::npos) {
            int status = 0;
            const bool ended = waitpid(Pid, &status, WNOHANG) == Pid;
            Why = ended && WIFEXITED(status) && WEXITSTATUS(status) == 127
                      ? "Xvfb is not installed (scripts/setup.sh installs it)"
                      : "Xvfb did not come up within 20 s";
            return;
        }
        Display = ":" + number.substr(0, number.find('\n'));
    }
    ~VirtualDisplay() {
        if (Pid > 0) {
            kill(Pid, SIGTERM);
            int status = 0;
            waitpid(Pid, &status, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool Up() const { return !Display.empty(); }
    const std::string& Error() const { return Why; }
    // ":N", for DISPLAY.
    const std::string& Name() const { return Display; }

    // Our environment with DISPLAY pointing here, for a child's NAME=value list; `extra`
    // entries replace ours of the same name.
    std::vector<std::string> Environment(std::vector<std::string> extra = {}) const {
        extra.push_back("DISPLAY=" + Display);
        auto replaced = [&](const char* entry) {
            for (const auto& x : extra)
                if (const auto eq = x.find('='); std::strncmp(entry, x.c_str(), eq + 1) == 0) return true;
            return false;
        };
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (!replaced(*e)) env.emplace_back(*e);
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }

private:
    pid_t Pid = -1;
    std::string Display, Why;
};

} // namespace testsupport
