// The server on a PostgreSQL that goes away: a clear refusal at start, 503 while it is gone,
// service again within seconds once it is back, and no acknowledged event lost on the way.
#include "ServerProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>

using namespace servertest;

namespace {

const std::string kCluster = std::string(SLAPDUEL_SOURCE_DIR) + "/tests/server/pg_cluster.sh";

// A PostgreSQL of this test's own (the shared one serves other tests at the same time).
class OwnCluster {
public:
    OwnCluster() {
        auto r = RunProgram(kCluster, {"start", State}, std::chrono::seconds(90));
        Started = r.ExitCode == 0;
        Log = r.Out + r.Err;
        std::ifstream in(State);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("URL=", 0) == 0) Url = line.substr(4);
    }
    ~OwnCluster() { RunProgram(kCluster, {"stop", State}, std::chrono::seconds(60)); }
    bool Down() { return RunProgram(kCluster, {"down", State}, std::chrono::seconds(60)).ExitCode == 0; }
    bool Up() { return RunProgram(kCluster, {"up", State}, std::chrono::seconds(60)).ExitCode == 0; }

    TempDir Dir;
    std::string State = Dir.File("state");
    std::string Url, Log;
    bool Started = false;
};

std::string Batch(const std::string& prefix, int n) {
    nlohmann::json events = nlohmann::json::array();
    for (int i = 0; i < n; ++i)
        events.push_back({{"Id", prefix + "-" + std::to_string(i)}, {"Time", 1766534400}, {"Install", "i-" + prefix},
                          {"Type", "progression"}, {"Status", "start"}, {"Levels", {"3"}}});
    return nlohmann::json{{"Events", events}}.dump();
}

} // namespace

TEST(PostgresOutageTest, AnUnreachableDatabaseAtStartIsAClearRefusal) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("ads"));
    // The discard port: nothing listens there on loopback.
    auto r = RunServerCommand({"serve", "--db", "postgresql://slapduel:hunter2@127.0.0.1:9/studio", "--ads-root",
                               dir.File("ads")});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("cannot reach the database postgresql://slapduel:***@127.0.0.1:9/studio"), std::string::npos)
        << r.Err;
    EXPECT_EQ(r.Err.find("hunter2"), std::string::npos) << "the password is never printed";
    EXPECT_TRUE(r.Out.empty()) << "nothing was served: " << r.Out;
}

TEST(PostgresOutageTest, WhileTheDatabaseIsGoneAnswersAre503ThenServiceComesBack) {
    OwnCluster pg;
    ASSERT_TRUE(pg.Started) << pg.Log;
    const std::string db = pg.Url, ads = pg.Dir.File("ads");
    auto seeded = RunServerCommand({"demo", "--db", db, "--ads-root", ads, "--resources",
                                    std::string(SLAPDUEL_SOURCE_DIR) + "/resources"});
    ASSERT_EQ(seeded.ExitCode, 0) << seeded.Err;
    ServerProcess server(db, ads, {"--cache-ms", "0"});
    ASSERT_TRUE(server.Up()) << server.Stderr();

    std::atomic<bool> stop{false};
    std::atomic<int> ok{0}, unavailable{0}, other{0};
    std::mutex m;
    std::vector<std::string> acknowledged;
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&, t] {
            auto client = server.Client();
            client->set_read_timeout(10, 0);
            for (int b = 0; !stop; ++b) {
                const std::string prefix = "o" + std::to_string(t) + "-" + std::to_string(b);
                const std::string body = Batch(prefix, 20);
                auto r = client->Post("/analytics/events",
                                      {{"X-Project-Id", "1021"}, {"X-Signature", SignBody(kSecret1021, body)}}, body,
                                      "application/json");
                if (r && r->status == 200 && r->body == R"({"Stored":20,"Duplicates":0})") {
                    ++ok;
                    std::lock_guard lock(m);
                    acknowledged.push_back(prefix);
                } else if (r && r->status == 503) {
                    ++unavailable;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                } else {
                    ++other;
                }
            }
        });
    auto projectAnswer = [&] {
        auto r = server.Client()->Post("/lmc/fetchproject.php",
                                       "ProjectId=1021&Signature=" + kSignature + "&Version=1&Platform=Google",
                                       "application/x-www-form-urlencoded");
        return r ? r->status : -1;
    };
    while (ok < 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    ASSERT_TRUE(pg.Down());
    EXPECT_EQ(projectAnswer(), 503);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_GT(unavailable.load(), 0);
    ASSERT_TRUE(pg.Up());
    const auto back = std::chrono::steady_clock::now();
    while (projectAnswer() != 200 && std::chrono::steady_clock::now() - back < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - back).count();
    EXPECT_LT(seconds, 3.0) << "service is back within a few seconds of the database";
    const int okBefore = ok;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_GT(ok.load(), okBefore) << "batches are stored again";
    stop = true;
    for (auto& s : senders)
        s.join();
    EXPECT_EQ(other.load(), 0) << "only 503s while the database was gone, no other failure";
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Stderr();

    // Every acknowledged batch is there: resent, it is all duplicates.
    ServerProcess again(db, ads);
    ASSERT_TRUE(again.Up()) << again.Stderr();
    auto client = again.Client();
    for (const auto& prefix : acknowledged) {
        const std::string body = Batch(prefix, 20);
        auto r = client->Post("/analytics/events", {{"X-Project-Id", "1021"}, {"X-Signature", SignBody(kSecret1021, body)}},
                              body, "application/json");
        ASSERT_TRUE(r);
        ASSERT_EQ(r->body, R"({"Stored":0,"Duplicates":20})") << prefix << " was acknowledged, so it is all there";
    }
}
