// The network module: WebTransport on libcurl's multi interface, built as a shared module of
// its own (slapduel-net.so) that the engine opens when the first request goes out.
#include "engine/net/WebTransport.h"

#include <curl/curl.h>

#include <mutex>
#include <new>
#include <unordered_map>

namespace engine {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    CURL* Easy = nullptr;
    curl_slist* Headers = nullptr;
    WebResult* Out = nullptr;
    std::size_t MaxBody = 0;
    bool OverCap = false;
    char ErrorBuffer[CURL_ERROR_SIZE] = {};
};

std::size_t KeepBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t.Out->Body.size() + n > t.MaxBody) {
        t.OverCap = true;
        return 0; // stops the transfer
    }
    t.Out->Body.append(data, n);
    return n;
}

class CurlWebTransport final : public WebTransport {
public:
    CurlWebTransport() { GlobalInit(); }
    ~CurlWebTransport() override {
        for (auto& [id, t] : Transfers) Detach(*t);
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
        if (curl_multi_add_handle(Multi, e) != CURLM_OK) {
            Detach(t);
            return Fail("cannot start a web request");
        }
        Transfers[id] = std::move(owned);
        return {};
    }

    void Cancel(std::uint64_t id) override {
        auto it = Transfers.find(id);
        if (it == Transfers.end()) return;
        Detach(*it->second);
        Transfers.erase(it);
    }

    void Poll() override {
        if (!Multi || Transfers.empty()) return;
        int running = 0;
        curl_multi_perform(Multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(Multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            void* user = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &user);
            auto& t = *static_cast<Transfer*>(user);
            const CURLcode code = msg->data.result;
            auto& r = *t.Out;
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
            Detach(t); // invalidates msg
        }
        // Finished transfers have nothing left to hand over.
        std::erase_if(Transfers, [](const auto& entry) { return entry.second->Easy == nullptr; });
    }

private:
    void Detach(Transfer& t) {
        if (!t.Easy) return;
        curl_multi_remove_handle(Multi, t.Easy);
        curl_easy_cleanup(t.Easy);
        t.Easy = nullptr;
        curl_slist_free_all(t.Headers);
        t.Headers = nullptr;
    }

    CURLM* Multi = nullptr;
    // Stable addresses: curl keeps a pointer to each transfer for its callbacks.
    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> Transfers;
};

} // namespace

} // namespace engine

// The module's one entry point: a new transport, owned by the caller.
extern "C" __attribute__((visibility("default"))) engine::WebTransport* SlapDuelNewWebTransport() {
    return new (std::nothrow) engine::CurlWebTransport();
}
