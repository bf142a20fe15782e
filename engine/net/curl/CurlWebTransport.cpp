// The network module: WebTransport on libcurl's multi interface, built as a shared module of
// its own (slapduel-net.so) that the engine opens when the first request goes out.
#include "engine/net/WebTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::uint64_t Id = 0;
    CURL* Easy = nullptr;
    curl_slist* Headers = nullptr;
    WebResult* Out = nullptr; // the caller's; written only on the caller's thread, by Poll
    WebResult Outcome;        // filled on the transfer thread
    std::size_t MaxBody = 0;
    bool OverCap = false;
    char ErrorBuffer[CURL_ERROR_SIZE] = {};
};

std::size_t KeepBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t.Outcome.Body.size() + n > t.MaxBody) {
        t.OverCap = true;
        return 0; // stops the transfer
    }
    t.Outcome.Body.append(data, n);
    return n;
}

void FreeHandles(Transfer& t) {
    if (t.Easy) curl_easy_cleanup(t.Easy);
    t.Easy = nullptr;
    curl_slist_free_all(t.Headers);
    t.Headers = nullptr;
}

// What the finished transfer `t` came to, from curl's `code` and its answer.
void Conclude(Transfer& t, CURLcode code) {
    auto& r = t.Outcome;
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
}

// The transfers run on a thread of their own, started with the first request: connecting,
// sending and reading the answer (for a loopback server, the kernel's work for both ends)
// never take time from a frame. The caller's thread only sets a request up, hands it over
// and, when it polls, takes the outcomes that are ready. Only the transfer thread touches
// the multi handle and the easy handles it was given; the queues between the two are
// guarded by one lock.
class CurlWebTransport final : public WebTransport {
public:
    CurlWebTransport() { GlobalInit(); }
    ~CurlWebTransport() override {
        if (Worker.joinable()) {
            {
                std::lock_guard lock(Guard);
                Stopping = true;
            }
            curl_multi_wakeup(Multi);
            Worker.join();
        }
        for (auto& t : Incoming)
            FreeHandles(*t);
        for (auto& t : Done)
            FreeHandles(*t);
        if (Multi) curl_multi_cleanup(Multi);
    }

    bool SplitAddress(const std::string& url, std::string& scheme, std::string& host) override {
        CURLU* parsed = curl_url();
        if (!parsed) return false;
        const bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
        if (ok) {
            char* s = nullptr;
            char* h = nullptr;
            curl_url_get(parsed, CURLUPART_SCHEME, &s, 0);
            curl_url_get(parsed, CURLUPART_HOST, &h, 0);
            scheme = s ? s : "";
            host = h ? h : "";
            curl_free(s);
            curl_free(h);
        }
        curl_url_cleanup(parsed);
        return ok;
    }

    Status Start(std::uint64_t id, const WebTransfer& transfer, WebResult* result) override {
        if (!Multi && !(Multi = curl_multi_init())) return Fail("cannot start web requests");
        auto owned = std::make_unique<Transfer>();
        Transfer& t = *owned;
        t.Id = id;
        t.Out = result;
        t.MaxBody = transfer.Limits.MaxBodyBytes;
        if (!(t.Easy = curl_easy_init())) return Fail("cannot start a web request");

        CURL* e = t.Easy;
        const WebLimits& limits = transfer.Limits;
        curl_easy_setopt(e, CURLOPT_URL, transfer.Url.c_str());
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
        if (const std::string* body = transfer.Body) {
            // The size first: a raw body may hold any byte, NUL included.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body->data());
        }
        if (!transfer.Headers.empty()) {
            // No "Expect: 100-continue" wait on larger bodies: our servers answer at once.
            t.Headers = curl_slist_append(t.Headers, "Expect:");
            for (const auto& h : transfer.Headers)
                t.Headers = curl_slist_append(t.Headers, (h.Name + ": " + h.Value).c_str());
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.Headers);
        }
        if (!Worker.joinable()) {
            try {
                Worker = std::thread([this] { Run(); });
            } catch (const std::system_error&) {
                FreeHandles(t);
                return Fail("cannot start the web requests' thread");
            }
        }
        {
            std::lock_guard lock(Guard);
            Incoming.push_back(std::move(owned));
        }
        curl_multi_wakeup(Multi);
        return {};
    }

    void Cancel(std::uint64_t id) override {
        std::unique_ptr<Transfer> dropped;
        {
            std::lock_guard lock(Guard);
            auto matches = [id](const std::unique_ptr<Transfer>& t) { return t->Id == id; };
            if (auto it = std::find_if(Incoming.begin(), Incoming.end(), matches); it != Incoming.end()) {
                dropped = std::move(*it);
                Incoming.erase(it);
            } else if (auto done = std::find_if(Done.begin(), Done.end(), matches); done != Done.end()) {
                dropped = std::move(*done);
                Done.erase(done);
            } else {
                Cancelled.insert(id); // on its way: the transfer thread stops it
            }
        }
        if (dropped)
            FreeHandles(*dropped);
        else if (Multi)
            curl_multi_wakeup(Multi);
    }

    void Poll() override {
        std::vector<std::unique_ptr<Transfer>> ready;
        {
            std::lock_guard lock(Guard);
            ready.swap(Done);
        }
        for (auto& t : ready)
            *t->Out = std::move(t->Outcome);
    }

private:
    // The transfer thread: takes new requests and cancellations, moves every transfer on and
    // sleeps in curl until a socket, a time-out or a wake-up needs it.
    void Run() {
        std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> active;
        auto drop = [&](Transfer& t) {
            curl_multi_remove_handle(Multi, t.Easy);
            FreeHandles(t);
        };
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> failed;
            {
                std::lock_guard lock(Guard);
                if (Stopping) break;
                for (auto& t : Incoming) {
                    if (curl_multi_add_handle(Multi, t->Easy) == CURLM_OK) {
                        const std::uint64_t id = t->Id;
                        active[id] = std::move(t);
                    } else {
                        t->Outcome.Status = WebStatus::Failed;
                        t->Outcome.Error = "cannot start a web request";
                        FreeHandles(*t);
                        Done.push_back(std::move(t));
                    }
                }
                Incoming.clear();
                for (std::uint64_t id : Cancelled)
                    if (auto it = active.find(id); it != active.end()) {
                        drop(*it->second);
                        active.erase(it);
                    }
                Cancelled.clear();
            }
            int running = 0;
            curl_multi_perform(Multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(Multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                void* user = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &user);
                auto& t = *static_cast<Transfer*>(user);
                Conclude(t, msg->data.result);
                drop(t); // invalidates msg
                auto it = active.find(t.Id);
                std::lock_guard lock(Guard);
                // A request cancelled meanwhile is let go; its caller's result is gone.
                if (Cancelled.erase(t.Id) == 0) Done.push_back(std::move(it->second));
                active.erase(it);
            }
            curl_multi_poll(Multi, nullptr, 0, 1000, nullptr);
        }
        for (auto& [id, t] : active)
            drop(*t);
    }

    CURLM* Multi = nullptr;
    std::thread Worker;
    std::mutex Guard; // guards what follows
    bool Stopping = false;
    std::vector<std::unique_ptr<Transfer>> Incoming; // handed over, not yet taken
    std::unordered_set<std::uint64_t> Cancelled;     // let go while on their way
    std::vector<std::unique_ptr<Transfer>> Done;     // finished, not yet polled
};

} // namespace

} // namespace engine

// The module's one entry point: a new transport, owned by the caller.
extern "C" __attribute__((visibility("default"))) engine::WebTransport* SlapDuelNewWebTransport() {
    return new (std::nothrow) engine::CurlWebTransport();
}
