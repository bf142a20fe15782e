#pragma once
// A socket on loopback with no server behind it: listening (the kernel completes connections,
// nobody ever answers, so requests stay on their way) or closed again at once (its port
// refuses connections). For tests and benchmarks of requests that never get an answer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

class LoopbackPort {
public:
    explicit LoopbackPort(bool listening) {
        Fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(Fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(Fd, reinterpret_cast<sockaddr*>(&addr), &len);
        Port = ntohs(addr.sin_port);
        if (listening) {
            listen(Fd, 16);
        } else {
            close(Fd);
            Fd = -1;
        }
    }
    ~LoopbackPort() {
        if (Fd >= 0) close(Fd);
    }
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;

    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(Port) + path;
    }
    int Port = 0;

private:
    int Fd = -1;
};

} // namespace testsupport
