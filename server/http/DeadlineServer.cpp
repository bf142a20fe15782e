/*
 * Serves each connection from its first byte to its close, plain or TLS, on a non-blocking socket
 * where waiting is done by poll with an end time. process_and_close_socket makes the handshake,
 * then loops: WaitForRequest waits for a request, BeginRequest starts its deadline, and httplib's
 * process_request reads and writes through DeadlineStream. A read wait that runs into the deadline
 * sets two marks: the stream's own, which ends the loop, and a thread-local one, which
 * DeadlinePassed reports. DeadlinePassed therefore has a meaning only on the thread that serves
 * the connection.
 */
#include "server/http/DeadlineServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace sdserver {

namespace {

using Clock = std::chrono::steady_clock;

// Thread-local because a connection is served by one thread from start to end, which lets a static
// function report on the current request without being handed the stream.
thread_local bool deadlinePassed = false;

// Rounded up, so a wait never ends before `until`.
int MsUntil(Clock::time_point until) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    // A moment already past gives 0, so poll looks once and returns. 0.4 ms left gives 1; rounded
    // down it would give 0, and the wait would end just before the deadline without WaitReadable
    // marking the request expired.
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// Waits for `events` on `fd` until `until`: > 0 ready, 0 timed out, < 0 failed.
int WaitFor(int fd, short events, Clock::time_point until) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, MsUntil(until));
        // A signal cut the wait short; the next round works out the time left from `until` again,
        // so signals cannot lengthen it.
        if (n < 0 && errno == EINTR) continue;
        if (n > 0 && (p.revents & (POLLERR | POLLNVAL))) return -1;
        return n; // a hang-up reads as ready: the next read sees the end
    }
}

std::chrono::microseconds Micros(time_t sec, time_t usec) {
    return std::chrono::seconds(sec) + std::chrono::microseconds(usec);
}

// Gives the numeric address without a name lookup. On failure `ip` and `port` keep the values the
// caller put there.
void Address(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                        : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    if (rc != 0) return;
    char host[NI_MAXHOST], service[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&addr), len, host, sizeof host, service, sizeof service,
                      NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

// One connection's byte stream, plain or TLS, on a non-blocking socket. Reads wait at most the
// read time-out each and never past the current request's deadline; writes wait at most the
// write time-out each.
class DeadlineStream final : public httplib::Stream {
public:
    // Borrows the socket and the TLS session, which process_and_close_socket frees after the
    // stream is gone. A null `ssl` means plain HTTP.
    DeadlineStream(int fd, SSL* ssl, std::chrono::microseconds readTimeout, std::chrono::microseconds writeTimeout)
        : Fd(fd), Ssl(ssl), ReadTimeout(readTimeout), WriteTimeout(writeTimeout) {}

    void BeginRequest(Clock::time_point deadline) {
        Deadline = deadline;
        // Both marks are cleared for each request, or one that ran out of time would count against
        // the next on this thread.
        Expired = false;
        deadlinePassed = false;
    }
    bool HasExpired() const { return Expired; }
    // Bytes already received for a request not yet read (a pipelined one).
    bool HasBuffered() const { return Offset < Length || (Ssl && SSL_pending(Ssl) > 0); }

    bool is_readable() const override { return HasBuffered() || WaitReadable(); }
    bool is_writable() const override { return WaitFor(Fd, POLLOUT, Clock::now() + WriteTimeout) > 0; }

    ssize_t read(char* ptr, size_t size) override {
        if (Ssl) return ReadTls(ptr, size);
        // Plain reads are served from Buffer and go to the kernel only when it is empty, so a
        // caller taking a line byte by byte does not pay a system call for each. What is left over
        // may belong to the next request, which HasBuffered reports.
        if (Offset == Length) {
            for (;;) {
                const ssize_t n = ::recv(Fd, Buffer, sizeof Buffer, 0);
                if (n > 0) {
                    Offset = 0;
                    Length = static_cast<std::size_t>(n);
                    break;
                }
                if (n == 0) return 0;
                if (errno == EINTR) continue;
                if ((errno != EAGAIN && errno != EWOULDBLOCK) || !WaitReadable()) return -1;
            }
        }
        const std::size_t n = std::min(size, Length - Offset);
        std::memcpy(ptr, Buffer + Offset, n);
        Offset += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (Ssl) return WriteTls(ptr, size);
        for (;;) {
            // May send fewer bytes than asked and returns that number. Without MSG_NOSIGNAL,
            // writing to a connection the peer has closed would raise SIGPIPE, which ends the
            // process by default.
            const ssize_t n = ::send(Fd, ptr, size, MSG_NOSIGNAL);
            if (n >= 0) return n;
            if (errno == EINTR) continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !is_writable()) return -1;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(Fd, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(Fd, false, ip, port); }
    socket_t socket() const override { return Fd; }

private:
    // Waits for bytes until the read time-out or the deadline, whichever comes first; marks
    // the request expired when it was the deadline.
    bool WaitReadable() const {
        const auto now = Clock::now();
        const auto until = std::min(now + ReadTimeout, Deadline);
        const int n = WaitFor(Fd, POLLIN, until);
        // A plain read time-out also gives 0, so the clock decides which limit was hit. With a 5 s
        // read time-out and 2 s left to the deadline, the wait ends after 2 s and the request is
        // marked; with 8 s left it ends after 5 s and is not.
        if (n == 0 && Clock::now() >= Deadline) Expired = deadlinePassed = true;
        return n > 0;
    }

    ssize_t ReadTls(char* ptr, size_t size) {
        for (;;) {
            const int n = SSL_read(Ssl, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)));
            if (n > 0) return n;
            switch (SSL_get_error(Ssl, n)) {
            case SSL_ERROR_ZERO_RETURN:
                return 0;
            case SSL_ERROR_WANT_READ:
                if (!WaitReadable()) return -1;
                break;
            // TLS may have to send records of its own before a read can go on, so this wait is for
            // room to write.
            case SSL_ERROR_WANT_WRITE:
                if (!is_writable()) return -1;
                break;
            default:
                return -1;
            }
        }
    }

    ssize_t WriteTls(const char* ptr, size_t size) {
        // OpenSSL leaves a zero-length SSL_write undefined, so it is never asked for one.
        if (size == 0) return 0;
        for (;;) {
            // OpenSSL wants an unfinished write repeated with the same data and length; the loop
            // does so because `ptr` and `size` do not change.
            const int n = SSL_write(Ssl, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)));
            if (n > 0) return n;
            switch (SSL_get_error(Ssl, n)) {
            case SSL_ERROR_WANT_WRITE:
                if (!is_writable()) return -1;
                break;
            case SSL_ERROR_WANT_READ:
                // Waits under the write time-out and not through WaitReadable, which would hold
                // the answer to the request's deadline and could mark it expired.
                if (WaitFor(Fd, POLLIN, Clock::now() + WriteTimeout) <= 0) return -1;
                break;
            default:
                return -1;
            }
        }
    }

    const int Fd;
    SSL* const Ssl;
    const std::chrono::microseconds ReadTimeout, WriteTimeout;
    Clock::time_point Deadline = Clock::time_point::max();
    mutable bool Expired = false;
    char Buffer[4096];
    std::size_t Offset = 0, Length = 0;
};

// The TLS handshake, within the read time-out per wait and the deadline overall.
bool Handshake(SSL* ssl, int fd, std::chrono::microseconds readTimeout, std::chrono::microseconds writeTimeout,
               Clock::time_point deadline) {
    for (;;) {
        const int rc = SSL_accept(ssl);
        if (rc == 1) return true;
        const int err = SSL_get_error(ssl, rc);
        const auto now = Clock::now();
        if (err == SSL_ERROR_WANT_READ) {
            if (WaitFor(fd, POLLIN, std::min(now + readTimeout, deadline)) <= 0) return false;
        } else if (err == SSL_ERROR_WANT_WRITE) {
            if (WaitFor(fd, POLLOUT, std::min(now + writeTimeout, deadline)) <= 0) return false;
        } else {
            return false;
        }
    }
}

} // namespace

DeadlineServer::DeadlineServer(std::chrono::milliseconds requestDeadline) : Deadline(requestDeadline) {}

DeadlineServer::DeadlineServer(std::chrono::milliseconds requestDeadline, const std::string& certFile,
                               const std::string& keyFile)
    : Deadline(requestDeadline), Tls(true) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) return;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
    // The last call checks that the key belongs to the certificate. A failure leaves TlsContext
    // null, which is_valid reports.
    if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 || SSL_CTX_check_private_key(ctx) != 1) {
        SSL_CTX_free(ctx);
        return;
    }
    TlsContext = ctx;
}

DeadlineServer::~DeadlineServer() {
    if (TlsContext) SSL_CTX_free(TlsContext);
}

bool DeadlineServer::is_valid() const { return !Tls || TlsContext != nullptr; }

bool DeadlineServer::DeadlinePassed() { return deadlinePassed; }

// Between requests: the keep-alive time-out, looking every 10 ms whether the server stops.
bool DeadlineServer::WaitForRequest(socket_t sock) const {
    const auto until = Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
    while (svr_sock_ != INVALID_SOCKET) {
        // Waits in slices of 10 ms because httplib's stop sets svr_sock_ to invalid without waking
        // this poll. A hang-up counts as ready, and the read that follows finds the end.
        const int n = WaitFor(sock, POLLIN, std::min(until, Clock::now() + std::chrono::milliseconds(10)));
        if (n != 0) return n > 0;
        if (Clock::now() >= until) return false;
    }
    return false;
}

// Owns `sock` and closes it on each way out. The socket must be non-blocking, or a recv or
// SSL_read could block past the limits that the polls keep.
bool DeadlineServer::process_and_close_socket(socket_t sock) {
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
    const auto readTimeout = Micros(read_timeout_sec_, read_timeout_usec_);
    const auto writeTimeout = Micros(write_timeout_sec_, write_timeout_usec_);
    SSL* ssl = nullptr;
    bool ret = false;
    if (Tls) {
        // Without a usable certificate the connection is closed, never served as plain HTTP.
        ssl = TlsContext ? SSL_new(TlsContext) : nullptr;
        if (ssl && (SSL_set_fd(ssl, sock) != 1 ||
                    !Handshake(ssl, sock, readTimeout, writeTimeout, Clock::now() + Deadline))) {
            // SSL_free does not close a descriptor given by SSL_set_fd, so the socket still needs
            // its own close.
            SSL_free(ssl);
            ssl = nullptr;
        }
        if (!ssl) {
            ::close(sock);
            return false;
        }
    }
    {
        DeadlineStream stream(sock, ssl, readTimeout, writeTimeout);
        for (auto count = keep_alive_max_count_; count > 0 && svr_sock_ != INVALID_SOCKET; --count) {
            // poll sees only bytes still in the kernel. A pipelined request already held by the
            // stream would otherwise sit until the keep-alive time-out.
            if (!stream.HasBuffered() && !WaitForRequest(sock)) break;
            stream.BeginRequest(Clock::now() + Deadline);
            bool closed = false;
            // The last request allowed, at count 1, is handled as closing, so the client learns
            // not to send another.
            ret = process_request(stream, count == 1, closed, [](httplib::Request&) {});
            // After an expired request the rest of its body may still arrive and would be read as
            // the start of a new one, so the connection ends here.
            if (!ret || closed || stream.HasExpired()) break;
        }
    }
    if (ssl) {
        if (ret) SSL_shutdown(ssl); // one try: the close notify, without waiting for the peer's
        SSL_free(ssl);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    // The thread may go on to serve another connection, which must not inherit the mark.
    deadlinePassed = false;
    return ret;
}

} // namespace sdserver
