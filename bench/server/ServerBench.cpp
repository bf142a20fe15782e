// The products server under load on loopback: 32 keep-alive clients against the database
// routes and against the cheapest route in the same run, event ingestion in batches of 100
// (durable at the answer), and the idle server's memory.
#include "server/crypto/Digest.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kClients = 32;
constexpr auto kRunFor = std::chrono::seconds(3);
const std::string kSignature = "emlx7c2f9a4e81b3d6f05a9c7e2b4d8f1a36c0e5";
const std::string kSecret = "demo-analytics-secret-1021-not-for-release";

int RunQuiet(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The demo studio served from a temporary folder for the whole benchmark run.
class BenchServer {
public:
    static BenchServer& Get() {
        static BenchServer s;
        return s;
    }
    int Port = 0;
    pid_t Pid = 0;

    ~BenchServer() {
        if (Pid) {
            kill(Pid, SIGTERM);
            waitpid(Pid, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    BenchServer() {
        dir_ = std::filesystem::temp_directory_path() / ("slapduel-server-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_ / "ads");
        const std::string db = (dir_ / "bench.db").string(), ads = (dir_ / "ads").string();
        RunQuiet({SLAPDUEL_SERVER_BINARY, "demo", "--db", db, "--ads-root", ads, "--resources",
                  std::string(SLAPDUEL_SOURCE_DIR) + "/resources"});
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::vector<std::string> args{SLAPDUEL_SERVER_BINARY, "serve", "--db", db, "--ads-root", ads};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn(&Pid, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        std::string line;
        char c;
        pollfd p{out[0], POLLIN, 0};
        while (poll(&p, 1, 20000) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
            line.push_back(c);
        close(out[0]);
        auto colon = line.rfind(':');
        if (colon != std::string::npos) Port = std::stoi(line.substr(colon + 1));
    }
    std::filesystem::path dir_;
};

struct LoadResult {
    double RequestsPerSecond = 0;
    double P99Ms = 0;
    std::int64_t Errors = 0;
};

// `clients` threads, each on its own kept-alive connection, send `send` in a loop for kRunFor.
LoadResult Load(int clients, const std::function<httplib::Result(httplib::Client&, int, long)>& send) {
    auto& server = BenchServer::Get();
    std::vector<std::vector<float>> latencies(static_cast<std::size_t>(clients));
    std::atomic<std::int64_t> errors{0};
    std::atomic<bool> go{false};
    const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    const auto end = start + kRunFor;
    std::vector<std::thread> threads;
    for (int t = 0; t < clients; ++t)
        threads.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", server.Port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            auto& mine = latencies[static_cast<std::size_t>(t)];
            mine.reserve(200000);
            while (std::chrono::steady_clock::now() < start) {
            }
            for (long i = 0; std::chrono::steady_clock::now() < end; ++i) {
                auto t0 = std::chrono::steady_clock::now();
                auto res = send(client, t, i);
                auto t1 = std::chrono::steady_clock::now();
                if (!res || res->status != 200) ++errors;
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
    if (all.empty()) return r;
    std::sort(all.begin(), all.end());
    r.RequestsPerSecond = static_cast<double>(all.size()) / std::chrono::duration<double>(kRunFor).count();
    r.P99Ms = all[all.size() * 99 / 100];
    return r;
}

double gConstantRate = 0;

void Report(benchmark::State& state, const LoadResult& r) {
    state.counters["req_per_s"] = r.RequestsPerSecond;
    state.counters["p99_ms"] = r.P99Ms;
    state.counters["errors"] = static_cast<double>(r.Errors);
    if (gConstantRate > 0) state.counters["x_constant"] = r.RequestsPerSecond / gConstantRate;
}

void BM_ConstantRoute(benchmark::State& state) {
    for (auto _ : state) {
        auto r = Load(kClients, [](httplib::Client& c, int, long) { return c.Get("/ping"); });
        gConstantRate = r.RequestsPerSecond;
        Report(state, r);
    }
}

void BM_FetchProject(benchmark::State& state) {
    const std::string form = "ProjectId=1021&Signature=" + kSignature + "&Version=1.0.0&Platform=Google";
    for (auto _ : state)
        Report(state, Load(kClients, [&](httplib::Client& c, int, long) {
                   return c.Post("/lmc/fetchproject.php", form, "application/x-www-form-urlencoded");
               }));
}

void BM_AdFileList(benchmark::State& state) {
    const std::string form =
        "ProjectId1=1022&ProjectId2=1024&Signature=" + kSignature + "&Platform=Google&Count=2";
    for (auto _ : state)
        Report(state, Load(kClients, [&](httplib::Client& c, int, long) {
                   return c.Post("/tamselads/scripts/fetchcpadurl.php", form, "application/x-www-form-urlencoded");
               }));
}

// Batches of 100 events, each answered after its commit; events per second over the run.
void BM_EventIngestion(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    static std::atomic<long> run{0};
    for (auto _ : state) {
        const long r = run++;
        auto result = Load(clients, [r](httplib::Client& c, int t, long i) {
            std::string body = "{\"Events\":[";
            for (int e = 0; e < 100; ++e) {
                if (e) body += ",";
                body += "{\"Id\":\"r" + std::to_string(r) + "c" + std::to_string(t) + "b" + std::to_string(i) + "e" +
                        std::to_string(e) +
                        "\",\"Time\":1766534400,\"Install\":\"bench\",\"Type\":\"progression\",\"Status\":\"start\","
                        "\"Levels\":[\"" + std::to_string(1 + e % 10) + "\"]}";
            }
            body += "]}";
            httplib::Headers h{{"X-Project-Id", "1021"},
                               {"X-Signature", sdserver::ToHex(sdserver::HmacSha256(kSecret, body))}};
            return c.Post("/analytics/events", h, body, "application/json");
        });
        state.counters["events_per_s"] = result.RequestsPerSecond * 100;
        state.counters["batch_p99_ms"] = result.P99Ms;
        state.counters["errors"] = static_cast<double>(result.Errors);
    }
}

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
    const auto dir = std::filesystem::temp_directory_path() / ("slapduel-server-idle-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "ads");
    const std::string db = (dir / "idle.db").string(), ads = (dir / "ads").string();
    RunQuiet({SLAPDUEL_SERVER_BINARY, "demo", "--db", db, "--ads-root", ads, "--resources",
              std::string(SLAPDUEL_SOURCE_DIR) + "/resources"});
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0) break;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        std::vector<std::string> args{SLAPDUEL_SERVER_BINARY, "serve", "--db", db, "--ads-root", ads};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line.push_back(c);
        close(out[0]);
        const int port = std::stoi(line.substr(line.rfind(':') + 1));
        {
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
        state.counters["idle_rss_mb"] = static_cast<double>(RssKb(pid)) / 1024.0;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace

BENCHMARK(BM_IdleMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConstantRoute)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FetchProject)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AdFileList)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EventIngestion)->Arg(1)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
