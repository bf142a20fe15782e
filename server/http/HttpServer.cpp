#include "server/http/HttpServer.h"

#include "server/dashboard/Dashboard.h"
#include "server/http/AnswerCache.h"
#include "server/http/ConnectionPool.h"
#include "server/http/DeadlineServer.h"
#include "server/store/OpenStore.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <functional>
#include <netdb.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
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

namespace {

// Serves in this process on `port` (0 picks one) until a stop signal; `bound` is told the
// port once the socket is bound, before any request is read.
int ServeHere(const ServeOptions& o, bool tls, int port, const std::function<void(int)>& bound) {
    std::unique_ptr<Store> store;
    try {
        store = OpenStore(o.Db, o.DbConnections, o.KeepEventsDays);
    } catch (const std::exception& e) {
        std::cerr << "slapduel-server: " << e.what() << "\n";
        return 2;
    }

    // The stop signals are waited for by one thread; every other thread keeps them blocked.
    sigset_t stopSignals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const std::chrono::milliseconds deadline(o.RequestDeadlineMs);
    auto svr = tls ? std::make_unique<DeadlineServer>(deadline, o.TlsCert, o.TlsKey)
                   : std::make_unique<DeadlineServer>(deadline);
    if (!svr->is_valid()) {
        std::cerr << "slapduel-server: cannot load the TLS certificate or key\n";
        return 2;
    }
    const auto threads = static_cast<std::size_t>(std::max(4, o.Threads));
    const auto maxConnections = static_cast<std::size_t>(std::max(o.Threads, o.MaxConnections));
    svr->new_task_queue = [threads, maxConnections] { return new ConnectionPool(threads, maxConnections); };
    svr->set_tcp_nodelay(true);
    svr->set_keep_alive_max_count(1000000);
    svr->set_keep_alive_timeout(2); // also bounds how long a stop waits on idle connections
    svr->set_read_timeout(5, 0);
    svr->set_write_timeout(5, 0);
    svr->set_idle_interval(0, 100000);
    svr->set_payload_max_length(kMaxBody);

    Store& st = *store;
    svr->set_error_handler([deadline](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return;
        if (DeadlineServer::DeadlinePassed()) {
            Write(res, Bad(408, "the request did not arrive within " + std::to_string(deadline.count()) + " ms"));
            res.set_header("Connection", "close");
            return;
        }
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

    // cpp-httplib listens with a backlog of 5: a burst of new connections (a thousand
    // players opening the game at once) overflows it and waits out SYN retries of a second
    // each. The socket is caught as it is made and listened on again with a deep backlog.
    int listening = -1;
    svr->set_socket_options([&listening](int sock) {
        httplib::default_socket_options(sock);
        listening = sock;
    });
    if (port == 0) port = svr->bind_to_any_port(o.Host);
    else if (!svr->bind_to_port(o.Host, port)) port = -1;
    if (port > 0 && listening >= 0) ::listen(listening, 4096);
    if (port <= 0) {
        std::cerr << "slapduel-server: cannot listen on " << o.Host << ":" << o.Port << "\n";
        return 2;
    }
    bound(port);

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

std::string Shown(const ServeOptions& o, bool tls, int port) {
    const std::string host = o.Host.find(':') != std::string::npos ? "[" + o.Host + "]" : o.Host;
    return std::string(tls ? "https://" : "http://") + host + ":" + std::to_string(port);
}

// A socket bound to a free port with SO_REUSEPORT and never listened on: it holds the port
// for the workers, who bind it too, and receives no connection itself.
int ReservePort(const std::string& host, int& port) {
    addrinfo hints{}, *found = nullptr;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    if (getaddrinfo(host.c_str(), "0", &hints, &found) != 0 || !found) return -1;
    int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    const int yes = 1;
    if (fd >= 0 && (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
                    setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes) != 0 ||
                    ::bind(fd, found->ai_addr, found->ai_addrlen) != 0)) {
        ::close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    port = ntohs(addr.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    return fd;
}

struct Worker {
    pid_t Pid = 0;
    std::chrono::steady_clock::time_point Started;
};

// Forks a worker serving `port`; `ready` (or -1) gets one byte once it is bound.
pid_t StartWorker(const ServeOptions& o, bool tls, int port, int ready, int keepClosed) {
    std::cout.flush();
    std::cerr.flush();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The worker: ends with the supervisor, serves until a stop signal.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() == 1) _exit(1);
    if (keepClosed >= 0) ::close(keepClosed);
    sigset_t child = StopSignals();
    sigaddset(&child, SIGCHLD);
    pthread_sigmask(SIG_UNBLOCK, &child, nullptr);
    const int rc = ServeHere(o, tls, port, [ready](int) {
        if (ready >= 0) {
            const char c = 'r';
            [[maybe_unused]] auto n = ::write(ready, &c, 1);
            ::close(ready);
        }
    });
    std::cerr.flush();
    _exit(rc);
}

// Several processes on one port: the kernel spreads new connections over the workers'
// sockets (SO_REUSEPORT). The supervisor starts them, starts another when one dies, and
// stops them all on SIGTERM or SIGINT.
int ServeWorkers(const ServeOptions& o, bool tls) {
    try {
        OpenStore(o.Db, 1); // migrated once, before the workers open it together
    } catch (const std::exception& e) {
        std::cerr << "slapduel-server: " << e.what() << "\n";
        return 2;
    }
    int port = o.Port, reserved = -1;
    if (port == 0 && (reserved = ReservePort(o.Host, port)) < 0) {
        std::cerr << "slapduel-server: cannot listen on " << o.Host << ":0\n";
        return 2;
    }
    sigset_t watched = StopSignals();
    sigaddset(&watched, SIGCHLD);
    pthread_sigmask(SIG_BLOCK, &watched, nullptr);

    std::vector<Worker> workers(static_cast<std::size_t>(o.Workers));
    auto stopAll = [&](int sig) {
        for (auto& w : workers)
            if (w.Pid > 0) kill(w.Pid, sig);
        int worst = 0;
        for (auto& w : workers) {
            if (w.Pid <= 0) continue;
            int status = 0;
            waitpid(w.Pid, &status, 0);
            w.Pid = 0;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) worst = 1;
        }
        return worst;
    };
    bool started = true;
    for (auto& w : workers) {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) {
            started = false;
            break;
        }
        w.Pid = StartWorker(o, tls, port, ready[1], reserved);
        w.Started = std::chrono::steady_clock::now();
        ::close(ready[1]);
        char c = 0;
        // One byte once bound; nothing (end of file) when the worker failed first.
        const bool up = w.Pid > 0 && ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        if (!up) {
            started = false;
            break;
        }
    }
    if (reserved >= 0) ::close(reserved);
    if (!started) {
        stopAll(SIGTERM);
        std::cerr << "slapduel-server: a worker could not start\n";
        return 2;
    }
    std::cout << "listening on " << Shown(o, tls, port) << std::endl;

    for (;;) {
        int sig = 0;
        sigwait(&watched, &sig);
        if (sig != SIGCHLD) break;
        for (auto& w : workers) {
            int status = 0;
            if (w.Pid <= 0 || waitpid(w.Pid, &status, WNOHANG) != w.Pid) continue;
            std::cerr << "slapduel-server: worker " << w.Pid << " ended ("
                      << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                              : "exit " + std::to_string(WEXITSTATUS(status)))
                      << "); starting another\n";
            // One that dies at once is not restarted in a tight loop.
            if (std::chrono::steady_clock::now() - w.Started < std::chrono::seconds(1))
                std::this_thread::sleep_for(std::chrono::seconds(1));
            w.Pid = StartWorker(o, tls, port, -1, -1);
            w.Started = std::chrono::steady_clock::now();
        }
    }
    const int rc = stopAll(SIGTERM);
    std::cerr << "slapduel-server: stopped\n";
    return rc;
}

// Idle and slow connections each hold a descriptor: take every one the system allows.
void RaiseDescriptorLimit() {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = std::min<rlim_t>(r.rlim_max, 1 << 20);
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

} // namespace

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
    RaiseDescriptorLimit();
    if (o.Workers > 1) return ServeWorkers(o, tls);
    return ServeHere(o, tls, o.Port,
                     [&](int port) { std::cout << "listening on " << Shown(o, tls, port) << std::endl; });
}

} // namespace sdserver
