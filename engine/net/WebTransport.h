#pragma once
// What WebRequests asks of the network module (libcurl on this platform), built as a shared
// module of its own (slapduel-net.so) and opened the first time a request goes out or an
// address is checked, so a run that never talks to a server never loads libcurl and the
// TLS, HTTP/2 and directory libraries it pulls in. WebRequests keeps the handles and the
// results; the transport moves the bytes.
#include "engine/core/Result.h"
#include "engine/net/WebRequests.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One request as it goes out; the address and headers are already checked.
struct WebTransfer {
    std::string Url;
    const std::string* Body = nullptr; // null: a GET; else a POST of exactly these bytes
    std::vector<WebField> Headers;
    WebLimits Limits;
};

class WebTransport {
public:
    virtual ~WebTransport() = default; // ends whatever is still on its way

    // A transport from the network module, which is opened on the first call and kept for
    // the rest of the run; fails with the reason when the module is missing or does not load.
    static Result<std::unique_ptr<WebTransport>> Create();

    // The scheme and host of `url`, as written; false when it is not a web address.
    virtual bool SplitAddress(const std::string& url, std::string& scheme, std::string& host) = 0;
    // Starts `transfer` as request `id`. Its outcome is written into `*result` by a later
    // Poll; the caller keeps `result` where it is until then or until Cancel(id). Fails with
    // why it could not start.
    virtual Status Start(std::uint64_t id, const WebTransfer& transfer, WebResult* result) = 0;
    // Stops request `id` now (nothing is written into its result any more).
    virtual void Cancel(std::uint64_t id) = 0;
    // Hands finished transfers their results, without waiting; only a poll ever writes a
    // result, on the caller's thread.
    virtual void Poll() = 0;
};

} // namespace engine
