#pragma once
// Storage faults that hold for root too, made with this process's resource limits:
// RLIMIT_FSIZE makes writes fail (EFBIG; SIGXFSZ is ignored meanwhile), RLIMIT_NOFILE at the
// lowest free descriptor makes the next open fail (EMFILE).
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

class ScopedLimit {
public:
    ScopedLimit(int resource, rlim_t soft) : Resource(resource) {
        getrlimit(Resource, &Saved);
        if (Resource == RLIMIT_FSIZE) OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = Saved;
        lowered.rlim_cur = soft;
        setrlimit(Resource, &lowered);
    }
    ~ScopedLimit() {
        setrlimit(Resource, &Saved);
        if (Resource == RLIMIT_FSIZE) std::signal(SIGXFSZ, OldHandler);
    }
    ScopedLimit(const ScopedLimit&) = delete;
    ScopedLimit& operator=(const ScopedLimit&) = delete;

    // A NOFILE limit at which the next open of this process fails.
    static rlim_t NoMoreFiles() {
        const int lowest = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (lowest >= 0) close(lowest);
        return lowest >= 0 ? static_cast<rlim_t>(lowest) : 3;
    }

private:
    int Resource;
    rlimit Saved{};
    void (*OldHandler)(int) = SIG_DFL;
};

} // namespace testsupport
