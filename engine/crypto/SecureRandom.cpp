#include "engine/crypto/SecureRandom.h"

#include "engine/crypto/Hex.h"

#include <cerrno>
#include <sys/random.h>
#include <vector>

namespace engine {

std::optional<std::string> SecureRandomHex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    // getrandom blocks only until the kernel's pool is first seeded; a signal or a large
    // request can cut a read short, so read until the buffer is full.
    for (std::size_t got = 0; got < bytes;) {
        const ssize_t n = ::getrandom(raw.data() + got, bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        got += static_cast<std::size_t>(n);
    }
    return ToHex(raw.data(), raw.size());
}

} // namespace engine
