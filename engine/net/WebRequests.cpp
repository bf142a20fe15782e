#include "engine/net/WebRequests.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <mutex>
#include <unordered_map>

namespace engine {

struct WebRequest::Shared {
    struct Transfer {
        CURL* Easy = nullptr;
        curl_slist* Headers = nullptr;
        WebResult Result;
        std::size_t MaxBody = 0;
        bool OverCap = false;
        char ErrorBuffer[CURL_ERROR_SIZE] = {};
    };

    CURLM* Multi = nullptr;
    std::uint64_t NextId = 1;
    // Stable addresses: curl keeps a pointer to each transfer for its callbacks.
    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> Transfers;
    WebResult NoRequest{WebStatus::Cancelled, 0, {}, "no request"};

    ~Shared() {
        for (auto& [id, t] : Transfers) Detach(*t);
        if (Multi) curl_multi_cleanup(Multi);
    }

    void Detach(Transfer& t) {
        if (!t.Easy) return;
        curl_multi_remove_handle(Multi, t.Easy);
        curl_easy_cleanup(t.Easy);
        t.Easy = nullptr;
        curl_slist_free_all(t.Headers);
        t.Headers = nullptr;
    }

    const WebResult& ResultOf(std::uint64_t id) const {
        auto it = Transfers.find(id);
        return it == Transfers.end() ? NoRequest : it->second->Result;
    }

    void Drop(std::uint64_t id) {
        auto it = Transfers.find(id);
        if (it == Transfers.end()) return;
        Detach(*it->second);
        Transfers.erase(it);
    }
};

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::size_t KeepBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<WebRequest::Shared::Transfer*>(user);
    const std::size_t n = size * count;
    if (t.Result.Body.size() + n > t.MaxBody) {
        t.OverCap = true;
        return 0; // stops the transfer
    }
    t.Result.Body.append(data, n);
    return n;
}

bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    std::string bare = host;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    in6_addr v6{};
    return inet_pton(AF_INET6, bare.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

// --- WebRequest ----------------------------------------------------------------------------

WebRequest::WebRequest(WebRequest&& other) noexcept
    : Service(std::move(other.Service)), Id(std::exchange(other.Id, 0)) {}

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    if (this != &other) {
        Cancel();
        Service = std::move(other.Service);
        Id = std::exchange(other.Id, 0);
    }
    return *this;
}

WebRequest::~WebRequest() { Cancel(); }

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

std::string WebRequests::CheckAddress(const std::string& url) {
    CURLU* parsed = curl_url();
    std::string error;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        error = "not a web address: \"" + url + "\"";
    } else {
        char* scheme = nullptr;
        char* host = nullptr;
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(parsed, CURLUPART_HOST, &host, 0);
        const std::string s = scheme ? Lower(scheme) : "", h = host ? Lower(host) : "";
        if (s != "http" && s != "https")
            error = "only http and https addresses are requested, not \"" + url + "\"";
        else if (h.empty())
            error = "no host in \"" + url + "\"";
        else if (s == "http" && !IsLoopbackHost(h))
            error = "plain http is refused except to this machine: \"" + url + "\" needs https";
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(parsed);
    return error;
}

std::string WebRequests::PercentEncode(std::string_view text) {
    if (text.empty()) return {};
    GlobalInit();
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!escaped) return {};
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

std::string WebRequests::EncodeForm(const std::vector<WebField>& fields) {
    GlobalInit();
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

WebRequest WebRequests::Start(const std::string& url, const std::string* form, const std::vector<WebField>& headers,
                              const WebLimits& limits) {
    GlobalInit();
    auto& s = *State;
    const std::uint64_t id = s.NextId++;
    auto transfer = std::make_unique<WebRequest::Shared::Transfer>();
    auto& t = *transfer;
    t.MaxBody = limits.MaxBodyBytes;
    s.Transfers.emplace(id, std::move(transfer));
    WebRequest handle(State, id);

    auto fail = [&](std::string why) {
        t.Result.Status = WebStatus::Failed;
        t.Result.Error = std::move(why);
        return std::move(handle);
    };
    if (auto why = CheckAddress(url); !why.empty()) return fail(why);
    for (const auto& h : headers) {
        auto breaks = [](const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; };
        if (h.Name.empty() || breaks(h.Name) || breaks(h.Value) || h.Name.find(':') != std::string::npos)
            return fail("header " + Log::Quote(h.Name, 64) + " would not go out as one line");
    }
    if (!s.Multi && !(s.Multi = curl_multi_init())) return fail("cannot start web requests");
    if (!(t.Easy = curl_easy_init())) return fail("cannot start a web request");

    CURL* e = t.Easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits.ConnectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limits.TotalTimeoutMs);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.MaxBodyBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &KeepBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.ErrorBuffer);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    // Our own servers are reached directly; a proxy from the environment is not asked.
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    if (form) {
        // The size first: a raw body may hold any byte, NUL included.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form->size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, form->data());
    }
    if (!headers.empty()) {
        // No "Expect: 100-continue" wait on larger bodies: our servers answer at once.
        t.Headers = curl_slist_append(t.Headers, "Expect:");
        for (const auto& h : headers)
            t.Headers = curl_slist_append(t.Headers, (h.Name + ": " + h.Value).c_str());
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.Headers);
    }
    if (curl_multi_add_handle(s.Multi, e) != CURLM_OK) {
        s.Detach(t);
        return fail("cannot start a web request");
    }
    return handle;
}

void WebRequests::Poll() {
    auto& s = *State;
    if (!s.Multi || s.Transfers.empty()) return;
    int running = 0;
    curl_multi_perform(s.Multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(s.Multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        void* user = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &user);
        auto& t = *static_cast<WebRequest::Shared::Transfer*>(user);
        const CURLcode code = msg->data.result;
        auto& r = t.Result;
        curl_easy_getinfo(t.Easy, CURLINFO_RESPONSE_CODE, &r.Code);
        curl_off_t announced = -1;
        if (curl_easy_getinfo(t.Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK)
            r.ContentLength = static_cast<long long>(announced);
        if (t.OverCap || code == CURLE_FILESIZE_EXCEEDED) {
            r.Status = WebStatus::Failed;
            r.Error = "the answer is larger than " + std::to_string(t.MaxBody) + " bytes";
            r.Body.clear();
        } else if (code != CURLE_OK) {
            r.Status = WebStatus::Failed;
            r.Error = t.ErrorBuffer[0] ? t.ErrorBuffer : curl_easy_strerror(code);
            if (code == CURLE_OPERATION_TIMEDOUT) r.Error = "timed out: " + r.Error;
        } else if (r.Code >= 200 && r.Code < 300) {
            r.Status = WebStatus::Ok;
        } else {
            r.Status = WebStatus::HttpError;
            r.Error = "HTTP " + std::to_string(r.Code);
        }
        s.Detach(t); // invalidates msg
    }
}

std::size_t WebRequests::InFlight() const {
    std::size_t n = 0;
    for (const auto& [id, t] : State->Transfers)
        if (!t->Result.Finished()) ++n;
    return n;
}

void WaitForRequest::await_suspend(std::coroutine_handle<> h) const {
    detail::SuspendCurrent(h, {WaitCondition::Kind::Predicate, 0,
                               [service = Request.Service, id = Request.Id] {
                                   auto s = service.lock();
                                   return !s || s->ResultOf(id).Finished();
                               }});
}

} // namespace engine
