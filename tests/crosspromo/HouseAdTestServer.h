/*
 * Answers HTTP requests one connection at a time on a worker thread that the constructor starts
 * and the destructor stops. A test stores raw replies by path, points the game at Base() and
 * afterwards reads back what was asked for. The reply table and the request log are shared between
 * the threads under one mutex. A path without a stored reply gets a 404, and a connection is
 * closed after its one reply.
 */
#pragma once
// A tiny HTTP server of the tests' own on a loopback port: each path answers with the exact
// bytes a test gives it (status line, headers and body as written, so a body may be shorter
// or longer than its Content-Length says), and every request is recorded.
#include <arpa/inet.h>
#include <atomic>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

class HouseAdTestServer {
public:
    struct Request {
        std::string Method, Path, Body;
    };

    HouseAdTestServer() {
        Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(Listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // The port stays zero, so the system picks a free one; getsockname below reads back which.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(Listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(Listener, 16);
        socklen_t len = sizeof addr;
        ::getsockname(Listener, reinterpret_cast<sockaddr*>(&addr), &len);
        Port = ntohs(addr.sin_port);
        // Started last, when the socket listens and Port is known.
        Worker = std::thread([this] { Serve(); });
    }
    ~HouseAdTestServer() {
        // Set before the shutdown, so that the worker sees the end when its accept fails and does
        // not loop again.
        Stopping = true;
        ::shutdown(Listener, SHUT_RDWR);
        ::close(Listener);
        Worker.join();
    }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(Port); }

    // The raw answer to `path`; `padding` zero bytes are sent after it (a huge body without
    // holding it in memory).
    void Answer(const std::string& path, std::string raw, std::size_t padding = 0) {
        std::lock_guard lock(Mutex);
        Answers[path] = {std::move(raw), padding};
    }
    // A 200 answer with a correct Content-Length.
    void Ok(const std::string& path, const std::string& body, const std::string& type = "text/plain") {
        Answer(path, "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
                         "\r\nConnection: close\r\n\r\n" + body);
    }

    std::vector<Request> Requests() const {
        std::lock_guard lock(Mutex);
        // A copy, so the caller can walk it while the worker goes on adding.
        return Log;
    }
    int CountPrefix(const std::string& prefix) const {
        int n = 0;
        // rfind from position 0 can match only at the start, so this counts paths that begin with
        // the prefix.
        for (const auto& r : Requests()) n += r.Path.rfind(prefix, 0) == 0;
        return n;
    }

private:
    void Serve() {
        while (!Stopping) {
            const int c = ::accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) {
                if (Stopping) return;
                continue;
            }
            Handle(c);
            ::close(c);
        }
    }

    void Handle(int c) {
        std::string in;
        char buf[8192];
        std::size_t headerEnd = std::string::npos;
        // The blank line can arrive split over two reads, so the whole text is searched again
        // after each.
        while ((headerEnd = in.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            in.append(buf, static_cast<std::size_t>(n));
        }
        std::size_t length = 0;
        const auto cl = in.find("Content-Length: ");
        // 16 is the length of the searched text; a match past the headers belongs to the body and
        // is ignored.
        if (cl != std::string::npos && cl < headerEnd) length = std::stoul(in.substr(cl + 16));
        while (in.size() < headerEnd + 4 + length) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            in.append(buf, static_cast<std::size_t>(n));
        }
        Request r;
        const auto sp1 = in.find(' '), sp2 = in.find(' ', sp1 + 1);
        r.Method = in.substr(0, sp1);
        // For GET /a HTTP/1.1 the spaces are at 3 and 6, which gives two characters from 4: /a.
        r.Path = in.substr(sp1 + 1, sp2 - sp1 - 1);
        r.Body = in.substr(headerEnd + 4);
        std::pair<std::string, std::size_t> answer{"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found", 0};
        {
            std::lock_guard lock(Mutex);
            // Logged before the reply goes out, so a request whose answer has arrived is already
            // in the log.
            Log.push_back(r);
            if (auto it = Answers.find(r.Path); it != Answers.end()) answer = it->second;
        }
        Send(c, answer.first.data(), answer.first.size());
        const std::string zeros(64 * 1024, '\0');
        for (std::size_t left = answer.second; left > 0;) {
            const std::size_t n = std::min(left, zeros.size());
            if (!Send(c, zeros.data(), n)) break;
            left -= n;
        }
        ::shutdown(c, SHUT_WR);
    }

    static bool Send(int c, const char* data, std::size_t size) {
        while (size > 0) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
            // peer into an error instead of a SIGPIPE, which would end the test process.
            const ssize_t n = ::send(c, data, size, MSG_NOSIGNAL);
            if (n <= 0) return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    int Listener = -1;
    int Port = 0;
    std::atomic<bool> Stopping{false};
    std::thread Worker;
    mutable std::mutex Mutex;
    std::map<std::string, std::pair<std::string, std::size_t>> Answers;
    std::vector<Request> Log;
};

} // namespace testsupport
