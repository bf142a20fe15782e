/*
 * Starts web requests, keeps their results and lets callers read, cancel or await them. Start
 * files a result under a new id, checks the address and headers, and gives the transport a pointer
 * to that result to write into. Handles carry the id and a weak link to the shared state, so one
 * may outlive the service and then reads as cancelled. Dropping a handle cancels its request and
 * erases the result.
 */
#include "engine/net/WebRequests.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/SharedModule.h"
#include "engine/net/WebTransport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <unordered_map>

namespace engine {

struct WebRequest::Shared {
    // Made with the first request: a run that never sends one never loads the module.
    std::unique_ptr<WebTransport> Transport;
    std::string TransportError; // why there is none, once it was asked for
    // Starts at 1 because an Id of 0 marks a handle that has no request.
    std::uint64_t NextId = 1;
    // Stable addresses: the transport writes each request's outcome into its result.
    std::unordered_map<std::uint64_t, std::unique_ptr<WebResult>> Results;
    // Lets ResultOf return a reference even for an id that is not in the table.
    WebResult NoRequest{WebStatus::Cancelled, 0, {}, "no request"};

    ~Shared() { Transport.reset(); } // ends the transfers before their results go

    // Creates the transport on first need. A failure is remembered in TransportError, so later
    // calls return null without trying again.
    WebTransport* Transfers() {
        if (!Transport && TransportError.empty()) {
            if (auto made = WebTransport::Create()) Transport = std::move(*made);
            else TransportError = made.Error();
        }
        return Transport.get();
    }

    const WebResult& ResultOf(std::uint64_t id) const {
        auto it = Results.find(id);
        return it == Results.end() ? NoRequest : *it->second;
    }

    // The cancel must come before the erase: the transport holds a pointer to the result of a
    // running request and would otherwise be left with a dangling one.
    void Drop(std::uint64_t id) {
        auto it = Results.find(id);
        if (it == Results.end()) return;
        if (Transport && !it->second->Finished()) Transport->Cancel(id);
        Results.erase(it);
    }
};

namespace {

bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    std::string bare = host;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    in6_addr v6{};
    return inet_pton(AF_INET6, bare.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool IsSchemeStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSchemeChar(char c) { return IsSchemeStart(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

// The module hands over a raw pointer that the unique_ptr owns from here on. The cast must match
// the entry point's real signature, as dlsym carries no type to check.
Result<std::unique_ptr<WebTransport>> WebTransport::Create() {
    using NewTransport = WebTransport* (*)();
    auto entry = ModuleEntry("slapduel-net.so", "SlapDuelNewWebTransport");
    if (!entry) return Fail("web requests are unavailable: " + entry.Error());
    std::unique_ptr<WebTransport> transport(reinterpret_cast<NewTransport>(*entry)());
    if (!transport) return Fail("out of memory");
    return transport;
}

// --- WebRequest ----------------------------------------------------------------------------

WebRequest::WebRequest(WebRequest&& other) noexcept
    : Service(std::move(other.Service)), Id(std::exchange(other.Id, 0)) {}

// Assigning over a handle cancels the request it held. The source's Id becomes 0, so its
// destructor drops nothing.
WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    if (this != &other) {
        Cancel();
        Service = std::move(other.Service);
        Id = std::exchange(other.Id, 0);
    }
    return *this;
}

WebRequest::~WebRequest() { Cancel(); }

// The reference points into the service's state, so it is good only until this request is dropped
// or the service ends. The static result answers once the service is gone.
const WebResult& WebRequest::Result() const {
    static const WebResult none{WebStatus::Cancelled, 0, {}, "no request"};
    if (auto s = Service.lock()) return s->ResultOf(Id);
    return none;
}

void WebRequest::Cancel() {
    if (Id == 0) return;
    if (auto s = Service.lock()) s->Drop(Id);
    Service.reset();
    Id = 0;
}

// --- WebRequests ---------------------------------------------------------------------------

WebRequests::WebRequests() : State(std::make_shared<WebRequest::Shared>()) {}
WebRequests::~WebRequests() = default;

WebRequests& WebRequests::Current() { return Context::Current().Web; }

Status WebRequests::CheckAddress(const std::string& url) {
    // Without a scheme ("name:" first) it is no web address, whatever follows; the parser
    // would say the same, and an offline run's relative paths never load the network module.
    const auto colon = url.find(':');
    const bool hasScheme = colon != std::string::npos && colon > 0 && IsSchemeStart(url[0]) &&
                        std::all_of(url.begin() + 1, url.begin() + static_cast<std::ptrdiff_t>(colon), IsSchemeChar);
    if (!hasScheme) return Fail("not a web address: \"" + url + "\"");
    // Addresses are read by the same parser that sends the requests; this one is kept for
    // the rest of the run (the transports of the services may come and go).
    static std::string unavailable;
    // Runs once and writes to unavailable, which therefore has to be declared first. A failure is
    // reported again for each later address that has a scheme.
    static WebTransport* const parser = [] {
        auto made = WebTransport::Create();
        if (!made) unavailable = made.Error();
        return made ? made->release() : nullptr;
    }();
    if (!parser) return Fail(unavailable);
    std::string scheme, host;
    if (!parser->SplitAddress(url, scheme, host)) return Fail("not a web address: \"" + url + "\"");
    // The comparisons below are exact, so HTTP has to become http first.
    const std::string s = Lower(scheme), h = Lower(host);
    if (s != "http" && s != "https") return Fail("only http and https addresses are requested, not \"" + url + "\"");
    if (h.empty()) return Fail("no host in \"" + url + "\"");
    if (s == "http" && !IsLoopbackHost(h)) return Fail("plain http is refused except to this machine: \"" + url + "\" needs https");
    return {};
}

std::string WebRequests::PercentEncode(std::string_view text) {
    // RFC 3986's unreserved characters stay; every other byte becomes %XX, upper-case.
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The unsigned type keeps bytes above 127 from becoming negative indexes: 0xC3 gives
    // Digits[12] and Digits[3], hence %C3. A space becomes %20, not '+'.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += Digits[c >> 4];
            out += Digits[c & 15];
        }
    }
    return out;
}

// Fields a=1 and b="x y" give a=1&b=x%20y. Encoding both halves keeps a '&' or '=' inside a value
// from being read as a separator.
std::string WebRequests::EncodeForm(const std::vector<WebField>& fields) {
    std::string body;
    for (const auto& f : fields) {
        if (!body.empty()) body += '&';
        body += PercentEncode(f.Name);
        body += '=';
        body += PercentEncode(f.Value);
    }
    return body;
}

WebRequest WebRequests::Get(const std::string& url, WebLimits limits) { return Start(url, nullptr, {}, limits); }

// An empty field list still passes a pointer to an empty string, which keeps it distinct from the
// null that Get passes.
WebRequest WebRequests::Post(const std::string& url, const std::vector<WebField>& fields, WebLimits limits) {
    const std::string form = EncodeForm(fields);
    return Start(url, &form, {}, limits);
}

WebRequest WebRequests::PostBody(const std::string& url, const std::string& body, const std::string& contentType,
                                 const std::vector<WebField>& headers, WebLimits limits) {
    std::vector<WebField> all{{"Content-Type", contentType}};
    all.insert(all.end(), headers.begin(), headers.end());
    return Start(url, &body, all, limits);
}

// Failures found here are recorded in the result, so the caller gets a handle either way and reads
// the reason there. The form may be a local of Post, so the pointer is good only during this call.
WebRequest WebRequests::Start(const std::string& url, const std::string* form, const std::vector<WebField>& headers,
                              const WebLimits& limits) {
    auto& s = *State;
    const std::uint64_t id = s.NextId++;
    auto& result = *s.Results.emplace(id, std::make_unique<WebResult>()).first->second;
    // Made before the checks so that an early exit by exception also removes the new table entry.
    WebRequest handle(State, id);

    auto fail = [&](std::string why) {
        result.Status = WebStatus::Failed;
        result.Error = std::move(why);
        // The handle is captured by reference, so it has to be moved out explicitly.
        return std::move(handle);
    };
    if (auto allowed = CheckAddress(url); !allowed) return fail(allowed.Error());
    for (const auto& h : headers) {
        // The length 3 is needed to include the zero byte, where a plain literal would end. A line
        // break in a header would split it into two lines.
        auto breaks = [](const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; };
        if (h.Name.empty() || breaks(h.Name) || breaks(h.Value) || h.Name.find(':') != std::string::npos)
            return fail("header " + Log::Quote(h.Name, 64) + " would not go out as one line");
    }
    WebTransport* transport = s.Transfers();
    if (!transport) return fail(s.TransportError);
    if (auto started = transport->Start(id, WebTransfer{url, form, headers, limits}, &result); !started)
        return fail(started.Error());
    return handle;
}

void WebRequests::Poll() {
    auto& s = *State;
    if (s.Transport) s.Transport->Poll();
}

// Finished results stay in the table until their handles let go, so they are skipped in the count.
std::size_t WebRequests::InFlight() const {
    std::size_t n = 0;
    for (const auto& [id, r] : State->Results)
        if (!r->Finished()) ++n;
    return n;
}

// The predicate copies the weak link and the id instead of referring to the handle. A service that
// has gone counts as finished, so the coroutine is not left waiting for it.
void WaitForRequest::await_suspend(std::coroutine_handle<> h) const {
    detail::SuspendCurrent(h, {WaitCondition::Kind::Predicate, 0,
                               [service = Request.Service, id = Request.Id] {
                                   auto s = service.lock();
                                   return !s || s->ResultOf(id).Finished();
                               }});
}

} // namespace engine
