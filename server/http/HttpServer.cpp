#include "server/http/HttpServer.h"

#include "server/dashboard/Dashboard.h"
#include "server/http/AnswerCache.h"
#include "server/store/OpenStore.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <variant>

namespace sdserver {

namespace {

void Write(httplib::Response& res, const Answer& a) {
    res.status = a.Status;
    for (const auto& [k, v] : a.Headers)
        res.set_header(k, v);
    if (!a.File) return res.set_content(a.Body, a.ContentType);
    auto file = a.File;
    res.set_content_provider(a.FileLength, a.ContentType,
                             [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 char buf[64 * 1024];
                                 const std::size_t want = std::min(length, sizeof buf);
                                 const ssize_t n = ::pread(*file, buf, want, static_cast<off_t>(offset));
                                 if (n <= 0) return false; // the file shrank: drop the connection
                                 return sink.write(buf, static_cast<std::size_t>(n));
                             });
}

std::multimap<std::string, std::string> LowerHeaders(const httplib::Request& req) {
    std::multimap<std::string, std::string> out;
    for (const auto& [k, v] : req.headers) {
        std::string low = k;
        for (auto& c : low)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out.emplace(std::move(low), v);
    }
    return out;
}

// The request's form: URL-encoded body, or multipart fields (files are not form fields here).
std::variant<Form, Answer> ReadForm(const httplib::Request& req) {
    const std::string type = req.get_header_value("Content-Type");
    if (req.is_multipart_form_data()) {
        Form f;
        for (const auto& [name, part] : req.files)
            if (!f.Add(name, part.content)) return Bad(400, "field " + name + " appears twice");
        return f;
    }
    if (!type.empty() && type.rfind("application/x-www-form-urlencoded", 0) != 0)
        return Bad(400, "the form is sent as application/x-www-form-urlencoded or multipart/form-data");
    std::string error;
    Form f = Form::FromUrlEncoded(req.body, error);
    if (!error.empty()) return Bad(400, error);
    return f;
}

struct Route {
    const char* Path;
    const char* Method;
};

const Route kPostRoutes[] = {
    {"/lmc/fetchproject.php", "POST"},
    {"/lmc/fetchadplacements.php", "POST"},
    {"/fh/fetchMediationData.php", "POST"},
    {"/tamselads/scripts/fetchcpproject.php", "POST"},
    {"/tamselads/scripts/fetchcpadurl.php", "POST"},
    {"/analytics/events", "POST"},
    {"/attribution/connect", "POST"},
    {"/getconfig/pubvendors", "GET"},
};

// The method a known path takes, or null for a path the server does not have.
const char* MethodFor(const std::string& path) {
    for (const auto& r : kPostRoutes)
        if (path == r.Path) return r.Method;
    if (path.rfind("/tamselads/ads/", 0) == 0 || path == "/dashboard" || path.rfind("/dashboard/", 0) == 0 ||
        path == "/ping")
        return "GET";
    return nullptr;
}

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

bool IsLoopback(const std::string& host) {
    if (host == "localhost" || host == "::1") return true;
    in_addr a{};
    if (inet_pton(AF_INET, host.c_str(), &a) == 1) return (ntohl(a.s_addr) >> 24) == 127;
    return false;
}

int Serve(const ServeOptions& o) {
    const bool tls = !o.TlsCert.empty() || !o.TlsKey.empty();
    if (tls && (o.TlsCert.empty() || o.TlsKey.empty())) {
        std::cerr << "slapduel-server: --tls-cert and --tls-key go together\n";
        return 2;
    }
    if (!tls && !IsLoopback(o.Host)) {
        std::cerr << "slapduel-server: " << o.Host
                  << " is not a loopback address; serving it needs TLS (--tls-cert and --tls-key)\n";
        return 2;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(o.AdsRoot, ec)) {
        std::cerr << "slapduel-server: the ads root " << o.AdsRoot << " is not a directory\n";
        return 2;
    }
    std::unique_ptr<Store> store;
    try {
        store = OpenStore(o.Db, o.DbConnections);
    } catch (const std::exception& e) {
        std::cerr << "slapduel-server: " << e.what() << "\n";
        return 2;
    }

    // The stop signals are waited for by one thread; every other thread keeps them blocked.
    sigset_t stopSignals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::unique_ptr<httplib::Server> svr;
    if (tls) {
        auto ssl = std::make_unique<httplib::SSLServer>(o.TlsCert.c_str(), o.TlsKey.c_str());
        if (!ssl->is_valid()) {
            std::cerr << "slapduel-server: cannot load the TLS certificate or key\n";
            return 2;
        }
        svr = std::move(ssl);
    } else {
        svr = std::make_unique<httplib::Server>();
    }
    const int threads = std::max(4, o.Threads);
    svr->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    svr->set_tcp_nodelay(true);
    svr->set_keep_alive_max_count(1000000);
    svr->set_keep_alive_timeout(2); // also bounds how long a stop waits on idle connections
    svr->set_read_timeout(5, 0);
    svr->set_write_timeout(5, 0);
    svr->set_idle_interval(0, 100000);
    svr->set_payload_max_length(kMaxBody);

    Store& st = *store;
    svr->set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return;
        // cpp-httplib itself caps URL-encoded forms at 8 KiB; every other body is capped here.
        if (res.status == 413 && req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
            Write(res, Bad(413, "URL-encoded form over 8 KiB"));
        else if (res.status == 413) Write(res, Bad(413, "request body over 64 KiB"));
        else if (res.status == 404) Write(res, Bad(404, "not found"));
        else Write(res, Bad(res.status, "bad request"));
    });
    svr->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown";
        try {
            std::rethrow_exception(ep);
        } catch (const StoreUnavailable& e) {
            // The database is restarting or out of reach: the client may retry shortly. Said
            // once a second at most, as every request of an outage fails the same way.
            static std::atomic<std::int64_t> lastSaid{0};
            const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count();
            if (lastSaid.exchange(now) != now) std::cerr << "slapduel-server: " << e.what() << "\n";
            Write(res, Bad(503, "the database is out of reach; try again shortly"));
            res.set_header("Retry-After", "1");
            return;
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        std::cerr << "slapduel-server: request failed: " << what << "\n";
        Write(res, Bad(500, "the server could not answer"));
    });

    const auto lifetime = std::chrono::milliseconds(o.CacheMs);
    auto formRoute = [&svr, &st, lifetime](const char* path, Answer (*route)(Store&, const Form&)) {
        svr->Post(path, [&st, route, path, lifetime](const httplib::Request& req, httplib::Response& res) {
            auto form = ReadForm(req);
            if (auto* a = std::get_if<Answer>(&form)) return Write(res, *a);
            const Form& f = std::get<Form>(form);
            if (lifetime.count() <= 0) return Write(res, route(st, f));
            thread_local AnswerCache cache;
            const std::string key = AnswerCache::KeyOf(path, f);
            const auto now = AnswerCache::Clock::now();
            if (const Answer* kept = cache.Find(key, now, lifetime)) return Write(res, *kept);
            Answer a = route(st, f);
            if (a.Status == 200) cache.Keep(key, a, now);
            Write(res, a);
        });
    };
    formRoute("/lmc/fetchproject.php", FetchProject);
    formRoute("/lmc/fetchadplacements.php", FetchPlacements);
    formRoute("/fh/fetchMediationData.php", FetchMediation);
    formRoute("/tamselads/scripts/fetchcpproject.php", FetchCatalogue);
    formRoute("/tamselads/scripts/fetchcpadurl.php", FetchAdFiles);
    svr->Post("/analytics/events", [&st](const httplib::Request& req, httplib::Response& res) {
        Write(res, PostEvents(st, LowerHeaders(req), req.body));
    });
    svr->Post("/attribution/connect", [&st](const httplib::Request& req, httplib::Response& res) {
        Write(res, PostConnect(st, LowerHeaders(req), req.body));
    });
    const RegionMode region = o.Region;
    svr->Get("/getconfig/pubvendors",
             [region](const httplib::Request&, httplib::Response& res) { Write(res, RegionLookup(region)); });
    // The cheapest answer the server gives, for load tests and health checks.
    svr->Get("/ping", [](const httplib::Request&, httplib::Response& res) { Write(res, Ok("ok")); });
    const std::string adsRoot = o.AdsRoot;
    svr->Get("/tamselads/ads/(.*)", [&st, adsRoot](const httplib::Request& req, httplib::Response& res) {
        Write(res, ServeAdFile(st, adsRoot, req.matches[1].str()));
    });
    const std::string token = o.AdminToken;
    svr->Get("/dashboard(/.*)?", [&st, token](const httplib::Request& req, httplib::Response& res) {
        DashboardRequest d;
        d.Path = req.path;
        d.QueryToken = req.get_param_value("token");
        d.Authorization = req.get_header_value("Authorization");
        d.Cookie = req.get_header_value("Cookie");
        Write(res, ServeDashboard(st, token, d));
    });

    // Last in every method's list: a known path asked with another method is 405 (after its
    // body has been read, so a kept-alive connection stays in step), anything else 404.
    auto fallback = [](const httplib::Request& req, httplib::Response& res) {
        const char* method = MethodFor(req.path);
        if (!method) return Write(res, Bad(404, "not found"));
        if (req.method == method || (req.method == "HEAD" && std::string(method) == "GET"))
            return Write(res, Bad(404, "not found"));
        Write(res, Bad(405, std::string("method not allowed; use ") + method));
        res.set_header("Allow", method);
    };
    svr->Get(".*", fallback);
    svr->Post(".*", fallback);
    svr->Put(".*", fallback);
    svr->Patch(".*", fallback);
    svr->Delete(".*", fallback);
    svr->Options(".*", fallback);

    int port = o.Port;
    if (port == 0) port = svr->bind_to_any_port(o.Host);
    else if (!svr->bind_to_port(o.Host, port)) port = -1;
    if (port <= 0) {
        std::cerr << "slapduel-server: cannot listen on " << o.Host << ":" << o.Port << "\n";
        return 2;
    }
    const std::string shownHost = o.Host.find(':') != std::string::npos ? "[" + o.Host + "]" : o.Host;
    std::cout << "listening on " << (tls ? "https://" : "http://") << shownHost << ":" << port << std::endl;

    httplib::Server* server = svr.get();
    std::thread waiter([stopSignals, server] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server->stop();
    });
    const bool ok = svr->listen_after_bind();
    // listen ends on a stop signal (the waiter has returned) or on a failure (wake the waiter).
    if (!ok) pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    if (!ok) std::cerr << "slapduel-server: the listening socket failed\n";
    svr.reset();   // in-flight requests have finished with the thread pool
    store.reset(); // the database is closed
    std::cerr << "slapduel-server: stopped\n";
    return ok ? 0 : 1;
}

} // namespace sdserver
