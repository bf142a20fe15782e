#pragma once
// One answer of a route, built by plain functions that tests call without a socket.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sdserver {

inline constexpr const char* kTextPlain = "text/plain; charset=utf-8";

struct Answer {
    int Status = 200;
    std::string Body;
    std::string ContentType = kTextPlain;
    std::vector<std::pair<std::string, std::string>> Headers;
    // A file answer: the open file (closed when the last copy goes) streamed as the body.
    std::shared_ptr<const int> File;
    std::size_t FileLength = 0;
};

inline Answer Make(int status, std::string body) {
    Answer a;
    a.Status = status;
    a.Body = std::move(body);
    return a;
}

inline Answer Ok(std::string body) { return Make(200, std::move(body)); }
// A refusal the game's error-answer test recognises: status 200, "Sorry: " and the reason.
inline Answer Sorry(const std::string& reason) { return Make(200, "Sorry: " + reason); }
// A malformed request: a status and a one-line reason.
inline Answer Bad(int status, std::string reason) { return Make(status, std::move(reason) + "\n"); }

} // namespace sdserver
