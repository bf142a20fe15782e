#pragma once
// Web requests (GET and form POST) for the game's talks with its servers. Transfers run on
// libcurl's multi interface on a thread of the network module's own, so connecting and
// moving the bytes never take time from a frame; their outcomes are handed over only when
// the main loop polls, once a frame, on the main thread. No other thread ever touches the
// object world or a request's result, and a poll never waits on the network.
//
// A hostile or broken server cannot beat the limits: every request has a connect and a
// total time-out and a cap on the body it keeps, redirects are never followed, only http
// and https are spoken, and plain http is refused except to this machine (loopback).
//
// Starting a request hands back a WebRequest, which owns it: destroying the handle (or the
// component or timed sequence that holds it) cancels the transfer. A timed sequence waits
// without blocking frames:
//   engine::WebRequest request = engine::WebRequests::Current().Post(url, {{"ProjectId", "7"}});
//   co_await engine::WaitForRequest{request};
//   if (const auto& r = request.Result()) use(r.Body); else Log::Warning(r.Error);
#include "engine/core/Result.h"
#include "engine/time/Coroutine.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// How a request went.
enum class WebStatus {
    Pending,   // still on its way
    Ok,        // an answer with a 2xx status; Body holds it
    HttpError, // an answer with another status (redirects included); Code and Body hold it
    Failed,    // no answer: refused address, connection, time-out, body over the cap (Error says what)
    Cancelled  // its owner let it go
};

struct WebResult {
    WebStatus Status = WebStatus::Pending;
    long Code = 0; // the HTTP status, 0 without an answer
    std::string Body;
    std::string Error; // empty when Ok
    long long ContentLength = -1; // the length the answer announced, -1 when it announced none
    explicit operator bool() const { return Status == WebStatus::Ok; }
    bool Finished() const { return Status != WebStatus::Pending; }
};

struct WebField {
    std::string Name;
    std::string Value;
};

struct WebLimits {
    long ConnectTimeoutMs = 10'000;
    long TotalTimeoutMs = 30'000;
    std::size_t MaxBodyBytes = 4u << 20;
};

class WebRequests;

// The owner of one request; moving it moves the ownership.
class WebRequest {
public:
    WebRequest() = default;
    WebRequest(WebRequest&& other) noexcept;
    WebRequest& operator=(WebRequest&& other) noexcept;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest();

    bool Valid() const { return Id != 0; }
    bool Done() const { return Result().Finished(); }
    // The result so far (Pending until done; Cancelled once let go or when the service ended).
    const WebResult& Result() const;
    // Stops the transfer now; the result reads Cancelled.
    void Cancel();

    struct Shared; // the service's state, which outlives neither the service nor its handles

private:
    friend class WebRequests;
    friend struct WaitForRequest;
    WebRequest(std::weak_ptr<Shared> service, std::uint64_t id) : Service(std::move(service)), Id(id) {}
    std::weak_ptr<Shared> Service;
    std::uint64_t Id = 0;
};

// The service; the engine's context owns one and its main loop polls it every frame.
class WebRequests {
public:
    WebRequests();
    ~WebRequests(); // cancels whatever is still on its way
    WebRequests(const WebRequests&) = delete;
    WebRequests& operator=(const WebRequests&) = delete;

    static WebRequests& Current();

    [[nodiscard]] WebRequest Get(const std::string& url, WebLimits limits = {});
    // Fields are URL-encoded and sent in the given order.
    [[nodiscard]] WebRequest Post(const std::string& url, const std::vector<WebField>& fields, WebLimits limits = {});
    // A POST of `body` exactly as given, with its content type and extra headers (a signed
    // JSON batch). A header whose name or value could end the line (CR, LF, NUL) or whose
    // name holds ':' fails the request instead of going out.
    [[nodiscard]] WebRequest PostBody(const std::string& url, const std::string& body, const std::string& contentType,
                                      const std::vector<WebField>& headers = {}, WebLimits limits = {});

    // Moves every transfer on without waiting; finished ones get their results.
    void Poll();
    std::size_t InFlight() const;

    // Whether `url` may be requested; fails with why not (the rules above).
    static Status CheckAddress(const std::string& url);
    // The fields as an application/x-www-form-urlencoded body.
    static std::string EncodeForm(const std::vector<WebField>& fields);
    // `text` with everything but letters, digits and "-._~" percent-encoded; "" when it is
    // empty or memory ran out (never the text unescaped).
    static std::string PercentEncode(std::string_view text);

private:
    WebRequest Start(const std::string& url, const std::string* body, const std::vector<WebField>& headers,
                     const WebLimits& limits);
    std::shared_ptr<WebRequest::Shared> State;
};

// co_await WaitForRequest{request}: resumes on the first frame after the request finished.
// It holds only a reference to the request and owns nothing (trivially destructible, as
// every wait that may stand as a temporary in a co_await must be); the request itself lives
// in the sequence (a local or a member), never in the wait.
struct WaitForRequest {
    const WebRequest& Request;
    bool await_ready() const { return Request.Done(); }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
static_assert(std::is_trivially_destructible_v<WaitForRequest>);

} // namespace engine
