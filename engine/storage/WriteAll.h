#pragma once
// Writing a whole buffer to an open file descriptor, through interrupted writes.
#include <cerrno>
#include <cstddef>
#include <string_view>
#include <unistd.h>

namespace engine {

// Writes as much of `bytes` to `fd` as it takes; the count written. Short of the whole only
// when a write failed or wrote nothing, with errno saying why (ENOSPC for a write that made
// no progress without an error of its own).
inline std::size_t WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace engine
