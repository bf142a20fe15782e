// slapduel_server_load: the products server under load on loopback, as a command (minutes,
// not a test). 64 keep-alive connections against 1, 2 and 4 workers for the launch's project
// fetch, the house-ad catalogue fetch and signed event batches, on SQLite and on PostgreSQL;
// then the faults: kill -9 of one worker of four, PostgreSQL stopped and started under load;
// then the dashboard over millions of seeded events. Prints Markdown tables.
//
//   slapduel_server_load [--seconds S] [--connections N] [--workers 1,2,4] [--stores sqlite,postgresql]
//                        [--only load|faults|dashboard] [--dashboard-events N]
//
// PostgreSQL is a throw-away cluster of tests/server/pg_cluster.sh with fsync on.
#include "server/crypto/Digest.h"

#include "../../BenchProcess.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <poll.h>
#include <random>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::string kSignature = "emlx7c2f9a4e81b3d6f05a9c7e2b4d8f1a36c0e5";
const std::string kSecret = "demo-analytics-secret-1021-not-for-release";
const std::string kToken = "load-bench-dashboard-token";
const std::string kCluster = std::string(SLAPDUEL_SOURCE_DIR) + "/tests/server/pg_cluster.sh";
const std::string kPgKey = "8e0c6f1a2b3d4c5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f708192a3b4c5d6";

// The children's own environment, plus the key a PostgreSQL store's secrets need.
benchsupport::SpawnOptions ChildOptions(const std::vector<std::string>& args, const std::string& errFile) {
    benchsupport::SpawnOptions options;
    options.StderrFile = errFile;
    // rfind with position 0 is a starts-with test, so only a command given a PostgreSQL address
    // gets the key and a SQLite path does not.
    for (const auto& a : args)
        if (a.rfind("postgresql://", 0) == 0) options.ExtraEnvironment = {"SLAPDUEL_SERVER_SECRETS_KEY=" + kPgKey};
    return options;
}

int RunToEnd(std::vector<std::string> args, const std::string& errFile = "/dev/null") {
    // The options are made first because they are read from args, which the next line moves away.
    auto options = ChildOptions(args, errFile);
    return benchsupport::RunToEnd(std::move(args), options);
}

// Asks the kernel for the processes started by the main thread of pid, listed as numbers with
// spaces between. The result is empty when the file cannot be read, so a caller must check before
// taking the first.
std::vector<pid_t> Children(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> out;
    for (pid_t p; in >> p;)
        out.push_back(p);
    return out;
}

// Owns one running server process: built, it is listening on Port; destroyed, it has exited. Port
// stays 0 when the start line was not the expected one.
struct Server {
    pid_t Pid = 0;
    int Port = 0;
    // The default of 1000 keeps answers for a second; 0 is passed for the routes measured without
    // the answer cache.
    Server(const std::string& db, const std::string& ads, int workers, const std::string& errFile, int cacheMs = 1000) {
        std::vector<std::string> args{SLAPDUEL_SERVER_BINARY, "serve", "--db", db, "--ads-root", ads, "--workers",
                                      std::to_string(workers), "--admin-token", kToken, "--db-connections", "16",
                                      "--cache-ms", std::to_string(cacheMs)};
        // Reads args, so it has to come before the move into SpawnServer.
        auto options = ChildOptions(args, errFile);
        std::string line;
        Pid = benchsupport::SpawnServer(std::move(args), line, options, 120000);
        // Both the prefix and the last colon matter: only a line beginning with the listening
        // message is parsed, so an error text with a colon in it does not reach stoi.
        if (auto colon = line.rfind(':'); line.rfind("listening on http://", 0) == 0)
            Port = std::stoi(line.substr(colon + 1));
    }
    ~Server() {
        if (!Pid) return;
        kill(Pid, SIGTERM);
        int status = 0;
        // Waits for the exit, so the next Server on the same database starts only after this one
        // is gone.
        waitpid(Pid, &status, 0);
    }
};

// Owns the PostgreSQL cluster. The State file ties the calls of the script together: start leaves
// the address in it, and down, up and stop are given the same path.
struct Cluster {
    std::string State = (std::filesystem::temp_directory_path() / ("slapduel-load-pg-" + std::to_string(getpid()))).string();
    std::string Url;
    Cluster() {
        // A failed start leaves Url empty, which is what main tests before it uses the cluster.
        if (RunToEnd({kCluster, "start", State}, "") != 0) return;
        std::ifstream in(State);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("URL=", 0) == 0) Url = line.substr(4);
    }
    ~Cluster() { RunToEnd({kCluster, "stop", State}); }
    // Gives the address of an empty database. The name goes into the SQL without quotes, so it
    // must be a plain lower-case identifier.
    std::string NewDatabase(const std::string& name) {
        // Dropping and creating are two psql calls because neither statement may run inside a
        // transaction, and several statements in one -c string would share one.
        RunToEnd({"/usr/bin/psql", "-X", "-q", Url, "-c", "DROP DATABASE IF EXISTS " + name});
        RunToEnd({"/usr/bin/psql", "-X", "-q", Url, "-c", "CREATE DATABASE " + name});
        // Swaps the last part of the address for the new name: ".../postgres" becomes
        // ".../load_studio".
        return Url.substr(0, Url.rfind('/') + 1) + name;
    }
    // Unlike stop, this pairs with Up: the fault case takes the database away and brings the same
    // one back with its data, so that acknowledged events can be looked for afterwards.
    bool Down() { return RunToEnd({kCluster, "down", State}) == 0; }
    bool Up() { return RunToEnd({kCluster, "up", State}) == 0; }
};

// The read routes as the games see them (answers reused for a second per thread) and, with
// the answer cache off, as the database serves them.
enum class Route { Project, ProjectUncached, Catalogue, CatalogueUncached, Events };
const char* NameOf(Route r) {
    switch (r) {
    case Route::Project: return "project fetch";
    case Route::ProjectUncached: return "project fetch, no answer cache";
    case Route::Catalogue: return "catalogue fetch";
    case Route::CatalogueUncached: return "catalogue fetch, no answer cache";
    default: return "event batch (10 events)";
    }
}
// Decides the cache time main starts the server with; the request sent is the same as for the
// cached twin of the route.
bool Uncached(Route r) { return r == Route::ProjectUncached || r == Route::CatalogueUncached; }

// Used both for one client's tally and for the sum of all clients. LatenciesMs holds only the good
// answers, so quick refusals and timeouts do not shift the percentiles.
struct Outcome {
    std::int64_t Ok = 0, Unavailable = 0, Failed = 0;
    std::vector<double> LatenciesMs;
    double Seconds = 0;
    std::vector<std::string> Acknowledged; // event batch prefixes answered as stored
};

// Depends on the prefix alone, so the same prefix gives the same ids and the same bytes. Missing
// relies on this to send a batch again from nothing but its prefix.
std::string EventBatch(const std::string& prefix) {
    nlohmann::json events = nlohmann::json::array();
    // For prefix "r4c7n12" and i = 4 the event has Id "r4c7n12.4", Time 1766534404, Status
    // "complete" since 4 % 3 is 1, and level "5".
    for (int i = 0; i < 10; ++i)
        events.push_back({{"Id", prefix + "." + std::to_string(i)}, {"Time", 1766534400 + i}, {"Install", "i" + prefix},
                          {"Type", "progression"}, {"Status", i % 3 == 0 ? "start" : i % 3 == 1 ? "complete" : "fail"},
                          {"Levels", {std::to_string(1 + i % 7)}}});
    return nlohmann::json{{"Events", events}}.dump();
}

// `connections` keep-alive clients asking `route` as fast as answered, for `seconds`;
// `during` runs on the side (the faults) and the clients go on until it returns.
Outcome Load(int port, Route route, int connections, double seconds, const std::string& tag,
             const std::function<void()>& during = {}) {
    std::atomic<bool> stop{false};
    // Guards total while the clients add their tallies. After the joins only this thread is left
    // and total is read without it.
    std::mutex m;
    Outcome total;
    std::vector<std::thread> clients;
    const auto start = Clock::now();
    for (int t = 0; t < connections; ++t)
        clients.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            c.set_tcp_nodelay(true); // else every answer waits on a delayed ACK (~40 ms)
            // The timeouts bound how long a client can hang on a killed worker or a stopped
            // database, and so how long the joins below can take.
            c.set_read_timeout(10, 0);
            c.set_connection_timeout(5, 0);
            Outcome mine;
            mine.LatenciesMs.reserve(200000);
            const std::string project = "ProjectId=1021&Signature=" + kSignature + "&Version=1.0.0&Platform=Google";
            const std::string catalogue =
                "ProjectId=1021&Signature=" + kSignature + "&Platform=Google&Brand=Emberlynx&Category=Casual";
            // The flag is checked between requests, so the last one is finished and counted. The
            // number goes up after failures too, so a batch whose fate is unknown is not sent
            // again under the same prefix.
            for (std::int64_t n = 0; !stop; ++n) {
                std::string prefix;
                // The clock starts before the request is made, so the latency of an event batch
                // includes building and signing it.
                const auto t0 = Clock::now();
                // Called on the spot; the branches give the same result type, so the checks below
                // serve all the routes.
                auto r = [&] {
                    if (route == Route::Project || route == Route::ProjectUncached)
                        return c.Post("/lmc/fetchproject.php", project, "application/x-www-form-urlencoded");
                    if (route == Route::Catalogue || route == Route::CatalogueUncached)
                        return c.Post("/tamselads/scripts/fetchcpproject.php", catalogue,
                                      "application/x-www-form-urlencoded");
                    // Unique per case, connection and request: tag "r4", connection 7, request 12
                    // give "r4c7n12". The cases of one store share a database, so a repeated tag
                    // would turn new events into duplicates.
                    prefix = tag + "c" + std::to_string(t) + "n" + std::to_string(n);
                    const std::string body = EventBatch(prefix);
                    return c.Post("/analytics/events",
                                  {{"X-Project-Id", "1021"},
                                   {"X-Signature", sdserver::ToHex(sdserver::HmacSha256(kSecret, body))}},
                                  body, "application/json");
                }();
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                // r is empty when the transport failed. A status of 200 is not enough by itself:
                // an answer beginning with "Sorry" falls through to Failed.
                if (r && r->status == 200 && r->body.rfind("Sorry", 0) != 0) {
                    ++mine.Ok;
                    mine.LatenciesMs.push_back(ms);
                    // Only a batch answered as wholly new is remembered. One that failed or timed
                    // out may or may not be stored, so it is left out of the check for losses.
                    if (route == Route::Events && r->body == R"({"Stored":10,"Duplicates":0})")
                        mine.Acknowledged.push_back(prefix);
                } else if (r && r->status == 503) {
                    // Counted apart from Failed, because the server did answer. The pause keeps
                    // the clients from hammering a server that is turning them away.
                    ++mine.Unavailable;
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                } else {
                    ++mine.Failed;
                }
            }
            // Each client takes the lock once, after its last request, so merging does not disturb
            // the measurement.
            std::lock_guard lock(m);
            total.Ok += mine.Ok;
            total.Unavailable += mine.Unavailable;
            total.Failed += mine.Failed;
            total.LatenciesMs.insert(total.LatenciesMs.end(), mine.LatenciesMs.begin(), mine.LatenciesMs.end());
            total.Acknowledged.insert(total.Acknowledged.end(), mine.Acknowledged.begin(), mine.Acknowledged.end());
        });
    // The side task runs on the calling thread and its return ends the load; seconds is not used
    // then, which is why the fault cases pass 0.
    if (during) during();
    else std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // The order matters: without the flag the clients would not end and the joins would wait for
    // ever.
    stop = true;
    for (auto& c : clients)
        c.join();
    // Taken after the joins, so the time covers the requests that finished after the stop and are
    // counted in Ok.
    total.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Percentile needs ascending order, and the merge leaves the clients' samples one after
    // another.
    std::sort(total.LatenciesMs.begin(), total.LatenciesMs.end());
    return total;
}

// The input must be sorted upwards. With 30 samples, p = 0.5 picks index 15 and p = 0.99 picks
// index 29, the largest; the min keeps p = 1 inside the vector, and an empty one gives 0.
double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * static_cast<double>(sorted.size())))];
}

// "1,2,4" gives three items and an empty string gives none; an empty item between two commas is
// kept.
std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    for (std::string item; std::getline(ss, item, ',');)
        out.push_back(item);
    return out;
}

// Db is a file path for SQLite and an address for PostgreSQL; both are handed to the server
// through the same --db option.
struct Studio {
    std::string Db, Ads;
};

// Counts the acknowledged batches' events still stored (resent: all duplicates).
std::int64_t Missing(int port, const std::vector<std::string>& acknowledged) {
    std::atomic<std::int64_t> missing{0};
    // Shared by the sixteen threads as a work queue: each takes the next index in one atomic step,
    // so a batch is resent by one thread only and the threads end once the index passes the last
    // batch.
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 16; ++t)
        senders.emplace_back([&] {
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            c.set_tcp_nodelay(true);
            c.set_read_timeout(30, 0);
            for (std::size_t i; (i = next++) < acknowledged.size();) {
                // Rebuilds the very batch that was acknowledged. If its ten events are still
                // stored, the server must answer that all ten are duplicates and none is new; a
                // different answer, or none, raises missing.
                const std::string body = EventBatch(acknowledged[i]);
                auto r = c.Post("/analytics/events",
                                {{"X-Project-Id", "1021"},
                                 {"X-Signature", sdserver::ToHex(sdserver::HmacSha256(kSecret, body))}},
                                body, "application/json");
                if (!r || r->body != R"({"Stored":0,"Duplicates":10})") ++missing;
            }
        });
    for (auto& t : senders)
        t.join();
    return missing;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 5;
    int connections = 64;
    // An empty only means that the load, fault and dashboard parts all run.
    std::string workersArg = "1,2,4", storesArg = "sqlite,postgresql", only;
    std::int64_t dashboardEvents = 10'000'000;
    // Options are read as name and value pairs, so the index moves by two.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--seconds") seconds = std::stod(v);
        else if (k == "--connections") connections = std::stoi(v);
        else if (k == "--workers") workersArg = v;
        else if (k == "--stores") storesArg = v;
        else if (k == "--only") only = v;
        else if (k == "--dashboard-events") dashboardEvents = std::stoll(v);
        else {
            std::cerr << "slapduel_server_load: unknown option " << k << "\n";
            return 2;
        }
    }
    // Holds the SQLite database, the ads folders and the servers' error output, under a name no
    // other running process has.
    const auto dir = std::filesystem::temp_directory_path() / ("slapduel-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string errFile = (dir / "server.stderr").string();
    const std::string resources = std::string(SLAPDUEL_SOURCE_DIR) + "/resources";
    const auto stores = Split(storesArg);
    // The dashboard part is measured on PostgreSQL only, so asking for it alone starts the cluster
    // even when the stores listed do not include it.
    const bool wantPg = std::find(stores.begin(), stores.end(), "postgresql") != stores.end() || only == "dashboard";
    // Lives in main's own scope, so the servers in the inner blocks are destroyed before it and do
    // not outlast their database.
    std::unique_ptr<Cluster> pg;
    if (wantPg) {
        pg = std::make_unique<Cluster>();
        if (pg->Url.empty()) {
            std::cerr << "slapduel_server_load: no PostgreSQL (is it installed? scripts/setup.sh installs it)\n";
            return 1;
        }
    }
    std::map<std::string, Studio> studios;
    // Each store is seeded once, and its load and fault cases then work on that one database,
    // which grows with the events they send.
    for (const auto& store : stores) {
        Studio s;
        s.Ads = (dir / ("ads-" + store)).string();
        std::filesystem::create_directories(s.Ads);
        s.Db = store == "sqlite" ? (dir / "studio.db").string() : pg->NewDatabase("load_studio");
        if (RunToEnd({SLAPDUEL_SERVER_BINARY, "demo", "--db", s.Db, "--ads-root", s.Ads, "--resources", resources},
                     errFile) != 0) {
            std::cerr << "slapduel_server_load: the demo did not seed " << store << " (" << errFile << ")\n";
            return 1;
        }
        studios[store] = s;
    }
    std::cout << "# slapduel-server on loopback: " << connections << " keep-alive connections, " << seconds
              << " s a case, " << std::thread::hardware_concurrency() << " cores\n\n";

    if (only.empty() || only == "load") {
        std::cout << "| store | route | workers | req/s | p50 ms | p99 ms | vs 1 worker | failed |\n"
                  << "|---|---|---|---|---|---|---|---|\n";
        // Numbers the cases across stores and routes. It becomes the tag of Load and so keeps the
        // event ids of different cases apart.
        int run = 0;
        for (const auto& store : stores)
            for (Route route :
                 {Route::Project, Route::ProjectUncached, Route::Catalogue, Route::CatalogueUncached, Route::Events}) {
                // The rate with one worker, started afresh for each store and route. The ratio
                // column needs it, so "1" must come before the other counts in the list; until
                // then the column shows "-".
                double one = 0;
                for (const auto& w : Split(workersArg)) {
                    // Declared inside the loop, so each case gets a fresh server and the previous
                    // one has exited before the next opens the same database.
                    Server server(studios[store].Db, studios[store].Ads, std::stoi(w), errFile, Uncached(route) ? 0 : 1000);
                    if (!server.Port) {
                        std::cerr << "slapduel_server_load: the server did not start (" << errFile << ")\n";
                        return 1;
                    }
                    auto o = Load(server.Port, route, connections, seconds, "r" + std::to_string(run++));
                    // Only good answers count; refusals and failures go to the last column.
                    const double rate = static_cast<double>(o.Ok) / o.Seconds;
                    if (w == "1") one = rate;
                    char line[256];
                    // The ratio is cut, not rounded, to four characters: 2.345678 prints as
                    // "2.34x". The temporary string behind c_str lives until the call ends, so the
                    // pointer holds for the whole snprintf.
                    std::snprintf(line, sizeof line, "| %s | %s | %s | %.0f | %.2f | %.2f | %s | %lld |\n", store.c_str(),
                                  NameOf(route), w.c_str(), rate, Percentile(o.LatenciesMs, 0.5),
                                  Percentile(o.LatenciesMs, 0.99),
                                  one > 0 ? (std::to_string(rate / one).substr(0, 4) + "x").c_str() : "-",
                                  static_cast<long long>(o.Failed + o.Unavailable));
                    // Flushed row by row, so the results so far can be seen during a run that
                    // takes minutes.
                    std::cout << line << std::flush;
                }
            }
        std::cout << "\n";
    }

    if (only.empty() || only == "faults") {
        std::cout << "| fault | store | answered | 503 | failed | back after | acknowledged events lost |\n"
                  << "|---|---|---|---|---|---|---|\n";
        for (const auto& store : stores) {
            // kill -9 of one worker of four, under event load.
            Server server(studios[store].Db, studios[store].Ads, 4, errFile);
            auto o = Load(server.Port, Route::Events, connections, 0, "kill" + store, [&] {
                // Half of the time passes before the kill and half after it, so the counts cover
                // both the full set of workers and the reduced one.
                std::this_thread::sleep_for(std::chrono::duration<double>(seconds / 2));
                auto workers = Children(server.Pid);
                // SIGKILL cannot be caught, so the worker gets no chance to finish or flush: what
                // it had acknowledged must already be in the store.
                if (!workers.empty()) kill(workers[0], SIGKILL);
                std::this_thread::sleep_for(std::chrono::duration<double>(seconds / 2));
            });
            // Asked of the same server after the load has ended, while server is still in scope.
            const auto lost = Missing(server.Port, o.Acknowledged);
            std::cout << "| kill -9 one of 4 workers | " << store << " | " << o.Ok << " | " << o.Unavailable << " | "
                      << o.Failed << " | at once (3 workers go on) | " << lost << " of " << o.Acknowledged.size() * 10
                      << " |\n"
                      << std::flush;
        }
        // The count test comes before the lookup because operator[] on a map would add an empty
        // Studio for a missing name.
        if (pg && studios.count("postgresql")) {
            const auto& s = studios["postgresql"];
            Server server(s.Db, s.Ads, 4, errFile);
            // Written by the side task, which Load runs on this thread, so reading it after Load
            // returns needs no lock.
            double backAfter = -1;
            auto o = Load(server.Port, Route::Events, connections, 0, "pgdown", [&] {
                std::this_thread::sleep_for(std::chrono::duration<double>(seconds / 2));
                pg->Down();
                // The clients keep sending during these two seconds, which is where refused and
                // failed batches are to be expected.
                std::this_thread::sleep_for(std::chrono::seconds(2));
                pg->Up();
                // The clock starts once the script has returned, so the time shown is the server's
                // own recovery, without the database's start.
                const auto up = Clock::now();
                httplib::Client c("127.0.0.1", server.Port);
                const std::string form = "ProjectId=1021&Signature=" + kSignature + "&Version=1&Platform=Google";
                for (;;) {
                    // The project answer is reused for a second per thread: ask the dashboard, which is not.
                    auto r = c.Get(("/dashboard/project/1021?token=" + kToken).c_str());
                    if (r && r->status == 200) break;
                    // Gives up after 30 seconds so that a server that does not recover cannot hang
                    // the run; the row then shows about 30 s.
                    if (Clock::now() - up > std::chrono::seconds(30)) break;
                    // Asking every 20 ms also sets how finely the recovery time can be told.
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                backAfter = std::chrono::duration<double>(Clock::now() - up).count();
                // More load after the recovery, so the counts also include batches sent once the
                // database is back.
                std::this_thread::sleep_for(std::chrono::duration<double>(seconds / 2));
            });
            const auto lost = Missing(server.Port, o.Acknowledged);
            char back[64];
            std::snprintf(back, sizeof back, "%.2f s after the restart", backAfter);
            std::cout << "| PostgreSQL stopped 2 s under load, 4 workers | postgresql | " << o.Ok << " | "
                      << o.Unavailable << " | " << o.Failed << " | " << back << " | " << lost << " of "
                      << o.Acknowledged.size() * 10 << " |\n\n"
                      << std::flush;
        }
    }

    // Without a cluster, as when only SQLite was asked for, this part is passed over.
    if ((only.empty() || only == "dashboard") && pg) {
        // A year of one game's events, seeded in the database (the HTTP route would take
        // hours), then the dashboard page asked over loopback.
        const std::string db = pg->NewDatabase("load_dashboard");
        const std::string ads = (dir / "ads-dash").string();
        std::filesystem::create_directories(ads);
        if (RunToEnd({SLAPDUEL_SERVER_BINARY, "demo", "--db", db, "--ads-root", ads, "--resources", resources}, errFile) !=
            0)
            return 1;
        Server server(db, ads, 1, errFile); // makes today's partitions; the seed makes the year's
        const auto seedStart = Clock::now();
        const std::string days = "365";
        // Whole-number division, so the total can fall a little short: 10000000 / 365 is 27397 a
        // day, or 9999905 events, and that is the number printed below.
        const std::string perDay = std::to_string(dashboardEvents / 365);
        // Makes a partition for today and each of the 365 days before it, then fills the days
        // before today. Every tenth row is a promotion event and every twentieth a click; the
        // others are level events over 30 levels. Rows inserted directly do not pass through the
        // server, so the daily tables are filled here from the seeded rows, picked out by their
        // "seed-" ids. ANALYZE comes last, so the planner's statistics describe the full tables.
        const std::string sql =
            "DO $$ DECLARE d date; BEGIN FOR i IN 0.." + days + " LOOP d := current_date - i; "
            "EXECUTE format('CREATE TABLE IF NOT EXISTS events_%s PARTITION OF events FOR VALUES FROM (%L) TO (%L)', "
            "to_char(d, 'YYYYMMDD'), d, d + 1); END LOOP; END $$;"
            "INSERT INTO events(project_id, event_id, install_id, time, day, type, status, level1, level2, design) "
            "SELECT 1021, 'seed-' || d || '-' || n, 'install-' || (n % 5000), "
            "extract(epoch from (current_date - d))::bigint + n % 86400, current_date - d, "
            "CASE WHEN n % 10 = 0 THEN 1 ELSE 0 END, n % 3, (1 + n % 30)::text, '', "
            "CASE WHEN n % 10 = 0 THEN 'TamselAds:' || (CASE WHEN n % 20 = 0 THEN 'Clicked' ELSE 'Displayed' END) "
            "|| ':Google:ICON:Pillow Brawl' ELSE '' END "
            "FROM generate_series(1, " + days + ") d, generate_series(1, " + perDay + ") n;"
            "INSERT INTO event_days SELECT project_id, day, 0, count(*) FROM events WHERE event_id LIKE 'seed-%' GROUP BY 1, 2 "
            "ON CONFLICT (project_id, day, shard) DO UPDATE SET events = event_days.events + excluded.events;"
            "INSERT INTO level_days SELECT project_id, day, level1, 0, count(*) FILTER (WHERE status = 0), "
            "count(*) FILTER (WHERE status = 1), count(*) FILTER (WHERE status = 2) FROM events "
            "WHERE event_id LIKE 'seed-%' AND type = 0 AND level2 = '' GROUP BY 1, 2, 3 ON CONFLICT DO NOTHING;"
            "INSERT INTO promo_days SELECT project_id, day, design, 0, count(*) FROM events "
            "WHERE event_id LIKE 'seed-%' AND type = 1 GROUP BY 1, 2, 3 ON CONFLICT DO NOTHING;"
            "INSERT INTO connect_days SELECT 1021, current_date - d, 0, 100 + d % 50, 900 + d % 300 "
            "FROM generate_series(1, " + days + ") d ON CONFLICT DO NOTHING;"
            "ANALYZE;";
        // The text goes as one command and so runs as one transaction: if a statement fails,
        // nothing of the seed remains and the run stops here.
        if (RunToEnd({"/usr/bin/psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", db, "-c", sql}, "") != 0) {
            std::cerr << "slapduel_server_load: seeding the events failed\n";
            return 1;
        }
        const double seeded = std::chrono::duration<double>(Clock::now() - seedStart).count();
        httplib::Client c("127.0.0.1", server.Port);
        c.set_keep_alive(true);
        c.set_read_timeout(30, 0);
        std::vector<double> ms;
        std::size_t bytes = 0;
        // One request at a time over one connection, so the times are those of the page itself,
        // without waiting behind other clients.
        for (int i = 0; i < 30; ++i) {
            const auto t0 = Clock::now();
            auto r = c.Get(("/dashboard/project/1021?token=" + kToken).c_str());
            // Recorded before the answer is checked; a bad answer ends the run, so a failed
            // request does not reach the table.
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (!r || r->status != 200) {
                std::cerr << "slapduel_server_load: the dashboard did not answer\n";
                return 1;
            }
            bytes = r->body.size();
        }
        // Sorting serves Percentile and also makes the last element the maximum. With 30 samples
        // the p99 is that same element, so those two columns agree.
        std::sort(ms.begin(), ms.end());
        char line[256];
        std::snprintf(line, sizeof line,
                      "| dashboard page, %lld events over 365 days (seeded in %.0f s) | p50 %.1f ms | p99 %.1f ms | "
                      "max %.1f ms | %zu bytes |\n",
                      static_cast<long long>(std::stoll(perDay) * 365), seeded, Percentile(ms, 0.5), Percentile(ms, 0.99),
                      ms.back(), bytes);
        std::cout << "| dashboard | p50 | p99 | max | page |\n|---|---|---|---|---|\n" << line;
    }
    // Reached only at the normal end. The early returns skip it and leave the folder in place, so
    // the error file named in their messages can still be read.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
