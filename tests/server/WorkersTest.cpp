// Several server processes on one port: the same answers from any of them, a worker killed
// under load costs only its requests in flight, and a stop signal ends them all. Also the
// connection threads: idle and slow clients do not keep the others waiting.
#include "ServerProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <set>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>

using namespace servertest;

namespace {

const std::string kProjectForm = "ProjectId=1021&Signature=" + kSignature + "&Version=1&Platform=Google";
const std::string kCatalogueForm =
    "ProjectId=1021&Signature=" + kSignature + "&Platform=Google&Brand=Emberlynx&Category=Casual";
const std::string kToken = "workers-test-token-0123456789";

std::vector<pid_t> Children(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> out;
    for (pid_t p; in >> p;)
        out.push_back(p);
    return out;
}

bool Alive(pid_t pid) { return kill(pid, 0) == 0; }

std::string Batch(const std::string& prefix, int n, const std::string& level = "4") {
    nlohmann::json events = nlohmann::json::array();
    for (int i = 0; i < n; ++i)
        events.push_back({{"Id", prefix + "-" + std::to_string(i)}, {"Time", 1766534400}, {"Install", "i-" + prefix},
                          {"Type", "progression"}, {"Status", "start"}, {"Levels", {level}}});
    return nlohmann::json{{"Events", events}}.dump();
}

httplib::Headers Signed(const std::string& body) {
    return {{"X-Project-Id", "1021"}, {"X-Signature", SignBody(kSecret1021, body)}};
}

// A client on a connection of its own: each lands on whichever worker the kernel picks.
std::unique_ptr<httplib::Client> Fresh(const ServerProcess& s) {
    auto c = std::make_unique<httplib::Client>(s.Host, s.Port);
    c->set_keep_alive(false);
    c->set_read_timeout(10, 0);
    return c;
}

class WorkersTest : public ::testing::TestWithParam<Backend> {};

} // namespace

TEST_P(WorkersTest, EveryWorkerAnswersTheSameAndAStopEndsThemAll) {
    Studio studio(GetParam());
    ServerProcess server(studio.Db, studio.Ads, {"--workers", "4", "--admin-token", kToken});
    ASSERT_TRUE(server.Up()) << server.Stderr() << studio.SeedLog;
    const auto workers = Children(server.Pid());
    ASSERT_EQ(workers.size(), 4u);

    // Events sent over many connections (so to every worker) are all counted on every page.
    for (int b = 0; b < 12; ++b) {
        const std::string body = Batch("w" + std::to_string(b), 5, b % 2 ? "4" : "5");
        auto r = Fresh(server)->Post("/analytics/events", Signed(body), body, "application/json");
        ASSERT_TRUE(r);
        ASSERT_EQ(r->body, R"({"Stored":5,"Duplicates":0})");
    }
    auto first = Fresh(server)->Get(("/dashboard/project/1021?token=" + kToken).c_str());
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200);
    EXPECT_NE(first->body.find("data-value=\"30\""), std::string::npos) << "30 starts of level 4 and of level 5";
    const std::string cookie = first->get_header_value("Set-Cookie");
    const std::string project = Fresh(server)->Post("/lmc/fetchproject.php", kProjectForm,
                                                    "application/x-www-form-urlencoded")->body;
    const std::string catalogue = Fresh(server)->Post("/tamselads/scripts/fetchcpproject.php", kCatalogueForm,
                                                      "application/x-www-form-urlencoded")->body;
    for (int i = 0; i < 24; ++i) {
        auto p = Fresh(server)->Post("/lmc/fetchproject.php", kProjectForm, "application/x-www-form-urlencoded");
        ASSERT_TRUE(p);
        EXPECT_EQ(p->body, project);
        auto c = Fresh(server)->Post("/tamselads/scripts/fetchcpproject.php", kCatalogueForm,
                                     "application/x-www-form-urlencoded");
        ASSERT_TRUE(c);
        EXPECT_EQ(c->body, catalogue);
        // The cookie one worker set opens the page on any other.
        auto d = Fresh(server)->Get("/dashboard/project/1021", {{"Cookie", cookie.substr(0, cookie.find(';'))}});
        ASSERT_TRUE(d);
        EXPECT_EQ(d->status, 200);
        EXPECT_EQ(d->body, first->body);
    }

    EXPECT_EQ(server.Stop(SIGTERM), 0);
    for (pid_t w : workers)
        EXPECT_FALSE(Alive(w)) << "worker " << w << " outlived the stop";
}

INSTANTIATE_TEST_SUITE_P(Stores, WorkersTest, kBackends, BackendTestName);

// kill -9 of one worker of four under load: the clients see at most the requests that worker
// had in flight fail, then full service from the others (and from the worker started in its
// place); no acknowledged event is lost.
TEST(WorkerFaultTest, KillNineOfOneWorkerCostsOnlyItsRequestsInFlight) {
    Studio studio;
    ServerProcess server(studio.Db, studio.Ads, {"--workers", "4"});
    ASSERT_TRUE(server.Up()) << server.Stderr();
    constexpr int kSenders = 8;
    std::atomic<bool> stop{false};
    std::atomic<int> acks{0}, failures{0};
    std::atomic<int> acksAfterKill{0};
    std::atomic<bool> killed{false};
    std::mutex m;
    std::vector<std::string> acknowledged;
    std::vector<std::thread> senders;
    for (int t = 0; t < kSenders; ++t)
        senders.emplace_back([&, t] {
            auto client = server.Client();
            client->set_read_timeout(10, 0);
            for (int b = 0; !stop; ++b) {
                const std::string prefix = "k" + std::to_string(t) + "-" + std::to_string(b);
                const std::string body = Batch(prefix, 10);
                auto r = client->Post("/analytics/events", Signed(body), body, "application/json");
                if (r && r->status == 200 && r->body == R"({"Stored":10,"Duplicates":0})") {
                    ++acks;
                    if (killed) ++acksAfterKill;
                    std::lock_guard lock(m);
                    acknowledged.push_back(prefix);
                } else {
                    ++failures;
                }
            }
        });
    while (acks < 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto before = Children(server.Pid());
    ASSERT_EQ(before.size(), 4u);
    kill(before[1], SIGKILL);
    killed = true;
    const auto killedAt = std::chrono::steady_clock::now();
    while (acksAfterKill < 400 && std::chrono::steady_clock::now() - killedAt < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
    for (auto& s : senders)
        s.join();
    EXPECT_GE(acksAfterKill.load(), 400) << "full service after the kill";
    EXPECT_LE(failures.load(), kSenders) << "at most one request in flight per connection failed";

    // A worker took the dead one's place.
    std::set<pid_t> after;
    for (int i = 0; i < 100 && after.size() != 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        auto now = Children(server.Pid());
        after = std::set<pid_t>(now.begin(), now.end());
    }
    EXPECT_EQ(after.size(), 4u);
    EXPECT_EQ(after.count(before[1]), 0u);

    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Stderr();
    // Every acknowledged event is in the file.
    std::set<std::string> stored;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(studio.Db.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT event_id FROM events", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        stored.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    int missing = 0;
    for (const auto& prefix : acknowledged)
        for (int i = 0; i < 10; ++i)
            missing += stored.count(prefix + "-" + std::to_string(i)) == 0;
    EXPECT_EQ(missing, 0) << "of " << acknowledged.size() * 10 << " acknowledged events";
}

// A thousand connections that send nothing and two that send a body a byte at a time do not
// keep a plain request waiting: every connection gets a thread of its own (up to the cap),
// and the time-outs give the threads back.
TEST(ConnectionsTest, IdleAndSlowClientsDoNotStarveTheOthers) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_max < 1200) GTEST_SKIP() << "this system allows " << limit.rlim_max << " open files";
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);

    Studio studio;
    ServerProcess server(studio.Db, studio.Ads, {"--threads", "8"});
    ASSERT_TRUE(server.Up()) << server.Stderr();
    auto connect = [&] {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(server.Port));
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    };
    std::vector<int> idle;
    for (int i = 0; i < 1000; ++i)
        if (int fd = connect(); fd >= 0) idle.push_back(fd);
    ASSERT_EQ(idle.size(), 1000u);

    std::atomic<bool> stop{false};
    std::vector<std::thread> slow;
    for (int i = 0; i < 2; ++i)
        slow.emplace_back([&] {
            int fd = connect();
            const std::string head = "POST /analytics/events HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                                     "Content-Length: 4000\r\n\r\n";
            [[maybe_unused]] auto n = ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
            for (int b = 0; b < 4000 && !stop; ++b) {
                if (::send(fd, "x", 1, MSG_NOSIGNAL) != 1) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            ::close(fd);
        });

    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    double worst = 0;
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        auto r = Fresh(server)->Post("/lmc/fetchproject.php", kProjectForm, "application/x-www-form-urlencoded");
        worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
    }
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer each of the thousand connection threads is far dearer to start,
    // so the wait measures the sanitizer rather than the server; every request above must
    // still be answered.
    (void)worst;
#else
    EXPECT_LT(worst, 0.5) << "a plain request waited behind idle and slow clients";
#endif
    stop = true;
    for (auto& t : slow)
        t.join();
    for (int fd : idle)
        ::close(fd);
}
