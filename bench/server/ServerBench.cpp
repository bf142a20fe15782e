// The products server under load on loopback: 32 keep-alive clients against the database
// routes and against the cheapest route in the same run, event ingestion in batches of 100
// (durable at the answer), and the idle server's memory.
#include "server/crypto/Digest.h"

#include "../BenchProcess.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Each of these is one thread with one connection; the two read routes and the constant route all
// use this count, so their rates can be compared.
constexpr int kClients = 32;
// Length of one timed run and also the divisor of the request rate, so a change here keeps the
// rate right without touching Load.
constexpr auto kRunFor = std::chrono::seconds(3);
const std::string kSignature = "emlx7c2f9a4e81b3d6f05a9c7e2b4d8f1a36c0e5";
const std::string kSecret = "demo-analytics-secret-1021-not-for-release";

using benchsupport::RunQuiet;

// The demo studio served from a temporary folder for the whole benchmark run.
class BenchServer {
public:
    // The local static is built by the first caller, so seeding and starting the server happen
    // once. It is destroyed at normal process exit, which stops the server.
    static BenchServer& Get() {
        static BenchServer s;
        return s;
    }
    // Stays 0 when the server's start line holds no colon.
    int Port = 0;
    pid_t Pid = 0;

    ~BenchServer() {
        if (Pid) {
            // The wait comes before the folder is removed, so the server has exited and no longer
            // has its database open when the files go.
            kill(Pid, SIGTERM);
            waitpid(Pid, nullptr, 0);
        }
        // The error_code form reports a failed removal here instead of throwing, which would end
        // the process from inside a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    BenchServer() {
        // The process id in the name keeps two runs at the same time out of each other's database.
        dir_ = std::filesystem::temp_directory_path() / ("slapduel-server-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_ / "ads");
        const std::string db = (dir_ / "bench.db").string(), ads = (dir_ / "ads").string();
        // The demo command must finish before serve starts, because it fills the same database and
        // ads folder that serve then reads.
        RunQuiet({SLAPDUEL_SERVER_BINARY, "demo", "--db", db, "--ads-root", ads, "--resources",
                  std::string(SLAPDUEL_SOURCE_DIR) + "/resources"});
        std::string line;
        Pid = benchsupport::SpawnServer({SLAPDUEL_SERVER_BINARY, "serve", "--db", db, "--ads-root", ads}, line);
        // The port is whatever follows the last colon: a line ending in ":8123" gives 8123.
        // Searching from the end skips the colon of a URL scheme.
        auto colon = line.rfind(':');
        if (colon != std::string::npos) Port = std::stoi(line.substr(colon + 1));
    }
    std::filesystem::path dir_;
};

// A lean keep-alive HTTP/1.1 client, as load generators are: the whole request goes out in
// one write and the answer is read by its Content-Length, so the clients cost little next to
// the server they measure.
class RawClient {
public:
    // A failed connect does not throw. It leaves fd_ at -1, and Send then answers 0, which Load
    // counts as a reconnect.
    explicit RawClient(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Switches off Nagle's algorithm, so a small request leaves at once instead of waiting for
        // the acknowledgement of earlier data.
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Sends one request and reads its answer; the status, or 0 when the connection failed.
    int Send(const std::string& request) {
        if (fd_ < 0) return 0;
        // A short write counts as a failed connection and is not resumed. MSG_NOSIGNAL turns a
        // write to a closed connection into an error return; without it SIGPIPE would end the
        // benchmark.
        if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return 0;
        // Clearing is enough between answers because a second request is not sent before the first
        // answer has been read.
        buf_.clear();
        std::size_t headerEnd = std::string::npos;
        char chunk[16384];
        while (headerEnd == std::string::npos) {
            ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return 0;
            buf_.append(chunk, static_cast<std::size_t>(n));
            // Searches the whole buffer again after each read, so a blank line split across two
            // reads is still found.
            headerEnd = buf_.find("\r\n\r\n");
        }
        std::size_t length = 0;
        auto cl = buf_.find("Content-Length: ");
        // 16 is the length of "Content-Length: ", and stoul stops at the carriage return. The test
        // against headerEnd keeps the same words in a body from being taken for the header;
        // without the header the length stays 0.
        if (cl != std::string::npos && cl < headerEnd) length = std::stoul(buf_.substr(cl + 16));
        // The 4 is the blank line's own bytes: with headerEnd at 120 and a length of 50, reading
        // goes on until 174 bytes are there.
        while (buf_.size() < headerEnd + 4 + length) {
            ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return 0;
            buf_.append(chunk, static_cast<std::size_t>(n));
        }
        // "HTTP/1.1 " is 9 characters, so the status digits sit at 9 to 11 and atoi stops at the
        // space after them.
        return buf_.size() > 12 ? std::atoi(buf_.c_str() + 9) : 0;
    }

private:
    int fd_ = -1;
    std::string buf_;
};

// No Connection header is needed, since HTTP/1.1 keeps a connection open by default.
std::string GetRequest(const std::string& path) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// Each extra header must bring its own line end, because the blank line that closes the headers
// follows directly.
std::string PostRequest(const std::string& path, const std::string& type, const std::string& body,
                        const std::string& extraHeaders = "") {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

// Errors counts answers other than 200, which still enter the rate and the latencies. Reconnects
// counts requests that got no answer, which enter neither.
struct LoadResult {
    double RequestsPerSecond = 0;
    double P99Ms = 0;
    std::int64_t Errors = 0;
    std::int64_t Reconnects = 0;
};

// `clients` threads, each on its own kept-alive connection, send `send` in a loop for kRunFor.
LoadResult Load(int clients, const std::function<std::string(int, long)>& request) {
    // Fetched before the clock is read and the threads start, so a first call that has to seed and
    // start the server does not eat into the timed run.
    auto& server = BenchServer::Get();
    // One vector per thread, all made up front, lets the threads record without a lock; they are
    // merged only after the joins.
    std::vector<std::vector<float>> latencies(static_cast<std::size_t>(clients));
    std::atomic<std::int64_t> errors{0}, reconnects{0};
    // The 50 ms give the threads time to start and connect, so that they begin asking together.
    const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    const auto end = start + kRunFor;
    std::vector<std::thread> threads;
    for (int t = 0; t < clients; ++t)
        threads.emplace_back([&, t] {
            auto client = std::make_unique<RawClient>(server.Port);
            auto& mine = latencies[static_cast<std::size_t>(t)];
            // Room for 200000 samples up front keeps the vector from reallocating between
            // requests.
            mine.reserve(200000);
            while (std::chrono::steady_clock::now() < start) {
            }
            // The clock is checked before each request, so one under way at the end still finishes
            // and counts. The index also moves on after a reconnect, so a failed event batch's ids
            // are not used again.
            for (long i = 0; std::chrono::steady_clock::now() < end; ++i) {
                // Built before t0, so making and signing a body costs throughput but does not show
                // in the latency.
                const std::string req = request(t, i);
                auto t0 = std::chrono::steady_clock::now();
                const int status = client->Send(req);
                auto t1 = std::chrono::steady_clock::now();
                if (status == 0) { // the server closed a kept-alive connection: open another
                    ++reconnects;
                    client = std::make_unique<RawClient>(server.Port);
                    continue;
                }
                if (status != 200) ++errors;
                mine.push_back(std::chrono::duration<float, std::milli>(t1 - t0).count());
            }
        });
    for (auto& th : threads)
        th.join();
    std::vector<float> all;
    for (auto& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    LoadResult r;
    r.Errors = errors;
    r.Reconnects = reconnects;
    // With no answers there is nothing to index below; the rate and the percentile stay 0 and the
    // two counts are still returned.
    if (all.empty()) return r;
    std::sort(all.begin(), all.end());
    r.RequestsPerSecond = static_cast<double>(all.size()) / std::chrono::duration<double>(kRunFor).count();
    // For 1000 samples this is index 990. The result is below the size for one sample or more, so
    // it needs no clamp.
    r.P99Ms = all[all.size() * 99 / 100];
    return r;
}

// Set by BM_ConstantRoute and read by Report. While it is 0, as when a filter leaves that
// benchmark out, the x_constant counter is not reported.
double gConstantRate = 0;

void Report(benchmark::State& state, const LoadResult& r) {
    state.counters["req_per_s"] = r.RequestsPerSecond;
    state.counters["p99_ms"] = r.P99Ms;
    state.counters["errors"] = static_cast<double>(r.Errors);
    state.counters["reconnects"] = static_cast<double>(r.Reconnects);
    if (gConstantRate > 0) state.counters["x_constant"] = r.RequestsPerSecond / gConstantRate;
}

void BM_ConstantRoute(benchmark::State& state) {
    for (auto _ : state) {
        const std::string ping = GetRequest("/ping");
        auto r = Load(kClients, [&](int, long) { return ping; });
        // Set before Report, so this benchmark's own x_constant comes out as 1.
        gConstantRate = r.RequestsPerSecond;
        Report(state, r);
    }
}

void BM_FetchProject(benchmark::State& state) {
    // Built once outside the loop, so the clients only send it and spend no time composing it.
    const std::string req =
        PostRequest("/lmc/fetchproject.php", "application/x-www-form-urlencoded",
                    "ProjectId=1021&Signature=" + kSignature + "&Version=1.0.0&Platform=Google");
    for (auto _ : state)
        Report(state, Load(kClients, [&](int, long) { return req; }));
}

void BM_AdFileList(benchmark::State& state) {
    const std::string req =
        PostRequest("/tamselads/scripts/fetchcpadurl.php", "application/x-www-form-urlencoded",
                    "ProjectId1=1022&ProjectId2=1024&Signature=" + kSignature + "&Platform=Google&Count=2");
    for (auto _ : state)
        Report(state, Load(kClients, [&](int, long) { return req; }));
}

// Batches of 100 events, each answered after its commit; events per second over the run.
void BM_EventIngestion(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    // Static, because the function is entered again for each client count. The number goes into
    // the event ids, so later runs do not repeat ids already in the shared database: run 1, client
    // 3, batch 7, event 99 is "r1c3b7e99".
    static std::atomic<long> run{0};
    for (auto _ : state) {
        const long r = run++;
        auto result = Load(clients, [r](int t, long i) {
            std::string body = "{\"Events\":[";
            for (int e = 0; e < 100; ++e) {
                if (e) body += ",";
                body += "{\"Id\":\"r" + std::to_string(r) + "c" + std::to_string(t) + "b" + std::to_string(i) + "e" +
                        std::to_string(e) +
                        "\",\"Time\":1766534400,\"Install\":\"bench\",\"Type\":\"progression\",\"Status\":\"start\","
                        "\"Levels\":[\"" + std::to_string(1 + e % 10) + "\"]}";
            }
            body += "]}";
            // The signature is taken over the finished body, the same bytes that are sent, so
            // nothing may be added to the body after this.
            return PostRequest("/analytics/events", "application/json", body,
                               "X-Project-Id: 1021\r\nX-Signature: " +
                                   sdserver::ToHex(sdserver::HmacSha256(kSecret, body)) + "\r\n");
        });
        // The rate counts batches: 50 batches a second are reported as 5000 events.
        state.counters["events_per_s"] = result.RequestsPerSecond * 100;
        state.counters["batch_p99_ms"] = result.P99Ms;
        state.counters["errors"] = static_cast<double>(result.Errors);
    }
}

// Reads the first word of each line of the status file and skips the rest until VmRSS, whose value
// is in kB. Gives -1 when the process is gone or the line is absent.
long RssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "VmRSS:") {
            in >> value;
            return value;
        }
        in.ignore(1 << 16, '\n');
    }
    return -1;
}

// A fresh server that has answered one request of each kind, then sat idle.
void BM_IdleMemory(benchmark::State& state) {
    // Uses its own folder and server, not BenchServer, so the load runs cannot raise the figure.
    const auto dir = std::filesystem::temp_directory_path() / ("slapduel-server-idle-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "ads");
    const std::string db = (dir / "idle.db").string(), ads = (dir / "ads").string();
    RunQuiet({SLAPDUEL_SERVER_BINARY, "demo", "--db", db, "--ads-root", ads, "--resources",
              std::string(SLAPDUEL_SOURCE_DIR) + "/resources"});
    for (auto _ : state) {
        std::string line;
        const pid_t pid =
            benchsupport::SpawnServer({SLAPDUEL_SERVER_BINARY, "serve", "--db", db, "--ads-root", ads}, line);
        if (pid == 0 || line.rfind(':') == std::string::npos) {
            // SkipWithError only marks the run as failed and does not leave the loop, hence the
            // break.
            state.SkipWithError("the server did not start");
            break;
        }
        const int port = std::stoi(line.substr(line.rfind(':') + 1));
        {
            // The inner block destroys the client before the pause, so its connection is closed
            // when the memory is read.
            httplib::Client client("127.0.0.1", port);
            client.Post("/lmc/fetchproject.php",
                        "ProjectId=1021&Signature=" + kSignature + "&Version=1&Platform=Google",
                        "application/x-www-form-urlencoded");
            client.Post("/tamselads/scripts/fetchcpadurl.php",
                        "ProjectId1=1022&Signature=" + kSignature + "&Platform=Google&Count=1",
                        "application/x-www-form-urlencoded");
            client.Get("/tamselads/ads/1022/pillowbrawl_video_v1.mp4");
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // RssKb gives kB, so 20480 is reported as 20 MB.
        state.counters["idle_rss_mb"] = static_cast<double>(RssKb(pid)) / 1024.0;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace

// Benchmarks run in the order registered here: idle memory before the shared server exists, and
// the constant route before those compared with it. One iteration is enough because Load times its
// own run, and real time is used because the work happens in other threads and another process.
BENCHMARK(BM_IdleMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConstantRoute)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FetchProject)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AdFileList)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EventIngestion)->Arg(1)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
