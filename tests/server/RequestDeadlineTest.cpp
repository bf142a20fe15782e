// A request has to arrive within the server's request deadline, however it trickles: raw
// sockets against the real server send a byte at a time, far more often than the read
// time-out (5 s) would ever notice, and are cut off at the deadline. Requests that arrive in
// time are answered, each on a keep-alive connection getting a deadline of its own.
#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <functional>

using namespace servertest;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kDeadlineMs = 1000;
const std::string kProjectForm = "ProjectId=1021&Signature=" + kSignature + "&Version=1&Platform=Google";

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One connection's two directions, plain or TLS.
struct Wire {
    std::function<bool(const char*, std::size_t)> Send;
    std::function<long(char*, std::size_t)> Receive; // 0 at the end, < 0 on a failure
    int Fd = -1;
};

struct Outcome {
    std::string Answer;  // everything the server sent before it closed
    double Seconds = 0;  // from the first byte sent to the close (or the give-up)
    bool Closed = false; // the server ended the connection
};

// True once `answer` holds a whole answer (its headers and Content-Length bytes of body).
bool Complete(const std::string& answer) {
    const auto end = answer.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    const auto at = answer.find("Content-Length: ");
    const std::size_t length = at == std::string::npos || at > end ? 0 : std::stoul(answer.substr(at + 16));
    return answer.size() >= end + 4 + length;
}

// Sends `request` in `piece` sized bits, `gap` apart, reading whatever comes back as it goes;
// stops at the server's close, once a whole answer is in, or after `giveUp`.
Outcome Trickle(Wire& w, const std::string& request, std::size_t piece, std::chrono::milliseconds gap,
                std::chrono::seconds giveUp = std::chrono::seconds(8)) {
    Outcome o;
    const auto start = Clock::now();
    std::size_t sent = 0;
    char buf[4096];
    while (Clock::now() - start < giveUp) {
        if (sent < request.size() && o.Answer.empty()) {
            const std::size_t n = std::min(piece, request.size() - sent);
            if (!w.Send(request.data() + sent, n)) { // the server has gone
                o.Closed = true;
                break;
            }
            sent += n;
        }
        // Read for one gap (or until the close once everything is sent).
        const auto until = Clock::now() + gap;
        while (Clock::now() < until) {
            pollfd p{w.Fd, POLLIN, 0};
            const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
            if (::poll(&p, 1, std::max(1, left)) <= 0) continue;
            const long got = w.Receive(buf, sizeof buf);
            if (got <= 0) {
                o.Closed = true;
                o.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
                return o;
            }
            o.Answer.append(buf, static_cast<std::size_t>(got));
            if (sent == request.size() && Complete(o.Answer)) break;
        }
        if (sent == request.size() && Complete(o.Answer)) break;
    }
    o.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return o;
}

Wire Plain(int fd) {
    return {[fd](const char* d, std::size_t n) { return ::send(fd, d, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n); },
            [fd](char* d, std::size_t n) { return static_cast<long>(::recv(fd, d, n, 0)); }, fd};
}

std::string Post(const std::string& path, const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

int Status(const std::string& answer) {
    return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
}

} // namespace

TEST(RequestDeadline, ATricklingClientIsCutOffAtTheDeadline) {
    Studio studio;
    ServerProcess server(studio.Db, studio.Ads, {"--request-deadline-ms", std::to_string(kDeadlineMs)});
    ASSERT_TRUE(server.Up()) << server.Stderr();
    const std::string body(2000, 'x');
    const std::string head = "POST /analytics/events HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                             "Content-Length: 2000\r\n\r\n";
    struct Case {
        const char* What;
        std::string Request;
        std::size_t Prefix; // sent at once before the trickle
        int Status;         // 0: closed without an answer
    } cases[] = {
        {"the body a byte at a time", head + body, head.size(), 408},
        {"the headers a byte at a time", head + body, head.find("\r\n") + 2, 408},
        {"the request line a byte at a time", head + body, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const int fd = Connect(server.Port);
        ASSERT_GE(fd, 0);
        auto wire = Plain(fd);
        ASSERT_TRUE(c.Prefix == 0 || wire.Send(c.Request.data(), c.Prefix));
        const auto o = Trickle(wire, c.Request.substr(c.Prefix), 1, std::chrono::milliseconds(50));
        ::close(fd);
        EXPECT_TRUE(o.Closed) << "still connected after " << o.Seconds << " s";
        EXPECT_GE(o.Seconds, kDeadlineMs / 1000.0 - 0.1);
        EXPECT_LT(o.Seconds, 4.0) << "cut off at the deadline, well before any read time-out";
        EXPECT_EQ(Status(o.Answer), c.Status) << o.Answer;
        if (c.Status == 408) {
            EXPECT_NE(o.Answer.find("Connection: close"), std::string::npos) << o.Answer;
            EXPECT_NE(o.Answer.find("the request did not arrive within 1000 ms"), std::string::npos) << o.Answer;
        }
    }
    // The server serves on as before.
    auto r = server.Client()->Post("/lmc/fetchproject.php", kProjectForm, "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

TEST(RequestDeadline, RequestsThatArriveInTimeAreAnsweredEachWithADeadlineOfItsOwn) {
    Studio studio;
    ServerProcess server(studio.Db, studio.Ads, {"--request-deadline-ms", std::to_string(kDeadlineMs)});
    ASSERT_TRUE(server.Up()) << server.Stderr();
    const int fd = Connect(server.Port);
    ASSERT_GE(fd, 0);
    auto wire = Plain(fd);
    // Four requests on one connection, each sent over about 0.4 s: 1.6 s in all, past one
    // deadline but well within each request's own.
    const std::string request = Post("/lmc/fetchproject.php", kProjectForm);
    const std::size_t piece = request.size() / 5 + 1;
    std::string answers;
    const auto start = Clock::now();
    for (int i = 0; i < 4; ++i) {
        const auto o = Trickle(wire, request, piece, std::chrono::milliseconds(100), std::chrono::seconds(1));
        EXPECT_FALSE(o.Closed) << "request " << i;
        EXPECT_EQ(Status(o.Answer), 200) << "request " << i << ": " << o.Answer;
        answers += o.Answer;
    }
    ::close(fd);
    EXPECT_GT(std::chrono::duration<double>(Clock::now() - start).count(), kDeadlineMs / 1000.0)
        << "the connection outlived one deadline";
    EXPECT_EQ(answers.find("408"), std::string::npos) << answers;
}

TEST(RequestDeadline, OverTlsATrickledBodyIsCutOffToo) {
    TempDir dir;
    const std::string cert = dir.File("cert.pem"), key = dir.File("key.pem");
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost -days 2 -keyout " + key +
                             " -out " + cert + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "openssl cannot make a test certificate here";
    Studio studio;
    ServerProcess server(studio.Db, studio.Ads,
                         {"--tls-cert", cert, "--tls-key", key, "--request-deadline-ms", std::to_string(kDeadlineMs)});
    ASSERT_TRUE(server.Up()) << server.FirstLine << server.Stderr();

    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    ASSERT_NE(ctx, nullptr);
    auto trickleOver = [&](const std::string& request, std::size_t prefix, std::size_t piece) {
        const int fd = Connect(server.Port);
        EXPECT_GE(fd, 0);
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        EXPECT_EQ(SSL_connect(ssl), 1);
        Wire wire{[ssl](const char* d, std::size_t n) { return SSL_write(ssl, d, static_cast<int>(n)) == static_cast<int>(n); },
                  [ssl](char* d, std::size_t n) { return static_cast<long>(SSL_read(ssl, d, static_cast<int>(n))); }, fd};
        EXPECT_TRUE(prefix == 0 || wire.Send(request.data(), prefix));
        auto o = Trickle(wire, request.substr(prefix), piece, std::chrono::milliseconds(50));
        SSL_free(ssl);
        ::close(fd);
        return o;
    };
    const std::string request = Post("/lmc/fetchproject.php", kProjectForm);
    const std::size_t headLength = request.size() - kProjectForm.size();

    const auto trickled = trickleOver(request, headLength, 1);
    EXPECT_TRUE(trickled.Closed);
    EXPECT_LT(trickled.Seconds, 4.0);
    EXPECT_EQ(Status(trickled.Answer), 408) << trickled.Answer;

    const auto whole = trickleOver(request, request.size(), 1);
    EXPECT_EQ(Status(whole.Answer), 200) << whole.Answer;
    SSL_CTX_free(ctx);
}

TEST(RequestDeadline, TheDeadlineIsASettingWithinSaneBounds) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("ads"));
    for (const char* bad : {"50", "600001", "soon"}) {
        auto r = RunServerCommand({"serve", "--db", dir.File("s.db"), "--ads-root", dir.File("ads"),
                                   "--request-deadline-ms", bad});
        EXPECT_EQ(r.ExitCode, 2) << bad;
        EXPECT_NE(r.Err.find("--request-deadline-ms"), std::string::npos) << bad << ": " << r.Err;
    }
}
