#pragma once
// The server's connections, each request held to a deadline. cpp-httplib bounds every read of
// a request by the read time-out but not the request as a whole, so a client that sends a
// byte of its body every few seconds kept its connection thread for as long as it went on.
// Here a request's line, headers and body must all have arrived within the deadline of its
// first byte; past it the request is answered 408 when its line was read, and its connection
// is closed either way. A TLS handshake gets a deadline of the same length.
//
// The answer's writes are bounded by the write time-out alone, not by the deadline: a phone
// on a slow network still gets a large house-ad video.
//
// TLS is done here with OpenSSL directly, so a handshake trickled byte by byte is cut off too.
#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <string>

namespace sdserver {

class DeadlineServer final : public httplib::Server {
public:
    // Plain HTTP (loopback only; Serve checks that).
    explicit DeadlineServer(std::chrono::milliseconds requestDeadline);
    // TLS with a PEM certificate chain and its key; is_valid() is false when they cannot be used.
    DeadlineServer(std::chrono::milliseconds requestDeadline, const std::string& certFile, const std::string& keyFile);
    ~DeadlineServer() override;
    DeadlineServer(const DeadlineServer&) = delete;
    DeadlineServer& operator=(const DeadlineServer&) = delete;

    bool is_valid() const override;

    // True on a connection's thread while the request it is answering ran out of time (the
    // error handler answers 408 then).
    static bool DeadlinePassed();

private:
    bool process_and_close_socket(socket_t sock) override;
    bool WaitForRequest(socket_t sock) const;

    std::chrono::milliseconds Deadline;
    bool Tls = false;
    SSL_CTX* TlsContext = nullptr;
};

} // namespace sdserver
