// The analytics collector: signed batches, idempotent resends, durability across kill -9.
#include "ServerProcess.h"
#include "server/store/postgres/PgDb.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>

using namespace servertest;

namespace {

// A batch of `n` progression events with ids "<prefix>-0" …
std::string Batch(const std::string& prefix, int n, std::int64_t time = 1766534400) {
    // The same arguments give the same ids and the same text, which the resend tests rely on to
    // rebuild a batch from its prefix alone. Status and level follow from the index: event 4 is
    // "complete" (4 % 3 is 1) at level 5, and event 5 is "fail" at level 1. The inner braces make
    // Levels an array holding one string.
    nlohmann::json events = nlohmann::json::array();
    for (int i = 0; i < n; ++i)
        events.push_back({{"Id", prefix + "-" + std::to_string(i)},
                          {"Time", time},
                          {"Install", "install-" + prefix},
                          {"Type", "progression"},
                          {"Status", i % 3 == 0 ? "start" : i % 3 == 1 ? "complete" : "fail"},
                          {"Levels", {std::to_string(1 + i % 5)}}});
    // The signature covers these exact bytes, so the string must be posted as it is and not parsed
    // and written out again.
    return nlohmann::json{{"Events", events}}.dump();
}

// Project and secret are separate arguments so that a test can pair one project's id with
// another's secret. The body passed here must be the one that is posted, or the signature will not
// match.
httplib::Headers Signed(const std::string& body, const std::string& project = "1021",
                        const std::string& secret = kSecret1021) {
    return {{"X-Project-Id", project}, {"X-Signature", SignBody(secret, body)}};
}

std::int64_t CountEvents(const std::string& db) {
    if (db.rfind("postgresql://", 0) == 0) {
        sdserver::pg::Connection c(db);
        return c.Run("SELECT count(*) FROM events").Int(0, 0);
    }
    sqlite3* h = nullptr;
    // Read-only, since a server may still have the file open, and because this mode does not
    // create a file that is missing.
    sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "SELECT count(*) FROM events", -1, &s, nullptr);
    // When the open or the prepare fails, the statement stays null and the step does not return a
    // row. The result is then -1, which no expected count equals, so the failure shows up in the
    // caller's comparison.
    std::int64_t n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    // The statement has to go first: sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(s);
    sqlite3_close(h);
    return n;
}

// Adds nothing of its own; the parameter says which store a test's Studio is built on.
class StoredAnalyticsTest : public ::testing::TestWithParam<Backend> {};

} // namespace

TEST_P(StoredAnalyticsTest, SignedBatchesAreStoredOnceAndEverythingElseRefused) {
    Studio studio(GetParam());
    ServerProcess server(studio.Db, studio.Ads);
    ASSERT_TRUE(server.Up()) << server.Stderr();
    auto client = server.Client();
    const std::string body = Batch("a", 10);
    auto res = client->Post("/analytics/events", Signed(body), body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, R"({"Stored":10,"Duplicates":0})");
    // Body and headers are the same as before, so the event ids are what tells the server that it
    // has these ten already.
    res = client->Post("/analytics/events", Signed(body), body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, R"({"Stored":0,"Duplicates":10})") << "a resent batch counts nothing twice";

    // A design event carries one Event name where a progression event has Status and Levels.
    const std::string design =
        R"({"Events":[{"Id":"d1","Time":1766534400,"Install":"i1","Type":"design","Event":"TamselAds:Clicked:Google:ICON:Pillow Brawl"}]})";
    // Answer is only a prefix because the 400 answers go on with details after the part that
    // matters here.
    struct Case {
        const char* Name;
        httplib::Headers Headers;
        std::string Body;
        int Status;
        std::string Answer; // a prefix
    };
    // Two kinds of refusal are told apart. A malformed request gets a 400, while a bad signature
    // or an unknown project gets a 200 whose body starts with "Sorry:". Leaving Install out is
    // allowed, but an Install with a blank in it is not. The signature rows reuse the body stored
    // above, so one let through by mistake would answer with duplicates and fail on the text.
    const std::vector<Case> cases = {
        {"design event", Signed(design), design, 200, R"({"Stored":1,"Duplicates":0})"},
        {"event without an install id (consent refused)",
         Signed(R"({"Events":[{"Id":"n1","Time":1,"Type":"design","Event":"x"}]})"),
         R"({"Events":[{"Id":"n1","Time":1,"Type":"design","Event":"x"}]})", 200, R"({"Stored":1,"Duplicates":0})"},
        {"install id that is not plain", Signed(R"({"Events":[{"Id":"n2","Time":1,"Install":"a b","Type":"design","Event":"x"}]})"),
         R"({"Events":[{"Id":"n2","Time":1,"Install":"a b","Type":"design","Event":"x"}]})", 400, "event 0: \"Install\""},
        {"signed with another project's secret", Signed(body, "1022", kSecret1021), body, 200, "Sorry: invalid signature"},
        {"signature of another body", {{"X-Project-Id", "1021"}, {"X-Signature", SignBody(kSecret1021, body + " ")}},
         body, 200, "Sorry: invalid signature"},
        {"signed with the developer's signature", Signed(body, "1021", kSignature), body, 200, "Sorry: invalid signature"},
        {"unknown project", Signed(body, "777"), body, 200, "Sorry: project not found"},
        {"no signature", {{"X-Project-Id", "1021"}}, body, 400, "missing header X-Signature"},
        {"no project", {{"X-Signature", SignBody(kSecret1021, body)}}, body, 400, "missing header X-Project-Id"},
        {"signature not hex", {{"X-Project-Id", "1021"}, {"X-Signature", "zz"}}, body, 400, "X-Signature is not 64"},
        {"not JSON", Signed("nope"), "nope", 400, "the body is not a JSON object"},
        {"no events array", Signed(R"({"Event":[]})"), R"({"Event":[]})", 400, "the body has no \"Events\" array"},
        {"event without an id", Signed(R"({"Events":[{"Time":1,"Install":"i","Type":"design","Event":"x"}]})"),
         R"({"Events":[{"Time":1,"Install":"i","Type":"design","Event":"x"}]})", 400, "event 0: \"Id\""},
        {"unknown status",
         Signed(R"({"Events":[{"Id":"s","Time":1,"Install":"i","Type":"progression","Status":"won","Levels":["1"]}]})"),
         R"({"Events":[{"Id":"s","Time":1,"Install":"i","Type":"progression","Status":"won","Levels":["1"]}]})", 400,
         "event 0: \"Status\""},
        {"time as text",
         Signed(R"({"Events":[{"Id":"t","Time":"now","Install":"i","Type":"design","Event":"x"}]})"),
         R"({"Events":[{"Id":"t","Time":"now","Install":"i","Type":"design","Event":"x"}]})", 400, "event 0: \"Time\""},
    };
    for (const auto& c : cases) {
        auto r = client->Post("/analytics/events", c.Headers, c.Body, "application/json");
        ASSERT_TRUE(r) << c.Name;
        EXPECT_EQ(r->status, c.Status) << c.Name << ": " << r->body;
        // rfind with position 0 tries only the start of the body, so this is a "starts with" test.
        EXPECT_EQ(r->body.rfind(c.Answer, 0), 0u) << c.Name << ": " << r->body;
    }
    // Twelve is the ten events of the first batch plus the design event and the one without an
    // install id.
    EXPECT_EQ(CountEvents(studio.Db), 12) << "refused batches store nothing";
}

TEST_P(StoredAnalyticsTest, AttributionConnectsAreSignedForms) {
    Studio studio(GetParam());
    ServerProcess server(studio.Db, studio.Ads);
    ASSERT_TRUE(server.Up());
    auto client = server.Client();
    // Signs for project 1021 with its right secret unless another is passed, so the rows below
    // differ only in the form's fields.
    auto post = [&](const std::string& body, const std::string& secret = kSecret1021) {
        return client->Post("/attribution/connect", Signed(body, "1021", secret), body,
                            "application/x-www-form-urlencoded");
    };
    auto r = post("InstallId=abc-1&Event=install&Platform=Google&Version=1.0.0");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, R"({"Recorded":true})");
    // An answer ending in "*" is compared as a prefix, without the star; any other must match the
    // whole body, its newline included. The first row sends a second event for the install
    // recorded above, which is accepted.
    for (auto [body, status, answer] : std::vector<std::tuple<std::string, int, std::string>>{
             {"InstallId=abc-1&Event=open&Platform=Google&Version=1.0.0", 200, R"({"Recorded":true})"},
             {"InstallId=abc-1&Event=launch&Platform=Google&Version=1.0.0", 400, "Event is install, open or resume\n"},
             {"InstallId=abc-1&Event=open&Platform=Windows&Version=1.0.0", 400, "Platform is not one of *"},
             {"Event=open&Platform=Google&Version=1.0.0", 400, "missing field InstallId\n"},
             {"InstallId=a b&Event=open&Platform=Google&Version=1", 400, "InstallId is 1 to 64*"}}) {
        r = post(body);
        ASSERT_TRUE(r) << body;
        EXPECT_EQ(r->status, status) << body;
        if (answer.back() == '*') EXPECT_EQ(r->body.rfind(answer.substr(0, answer.size() - 1), 0), 0u) << r->body;
        else EXPECT_EQ(r->body, answer) << body;
    }
    // The form itself is valid, so the refusal can only come from the secret.
    r = post("InstallId=abc-2&Event=install&Platform=Google&Version=1.0.0", "wrong-secret-wrong-secret");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "Sorry: invalid signature");
}

// Batches are answered only after their commit: kill -9 in the middle of a stream of batches,
// restart, and every acknowledged event is there; resending everything adds each event once.
TEST_P(StoredAnalyticsTest, AcknowledgedEventsSurviveKillNineAndNoneCountTwice) {
    // Senders note each batch before posting it and again once it is acknowledged. After the kill
    // these two lists give the bounds: everything acknowledged must be stored, and nothing outside
    // the sent list can be.
    Studio studio(GetParam());
    constexpr int kSenders = 4;
    constexpr int kEventsPerBatch = 100;
    std::mutex m;
    std::vector<std::string> acknowledged, sent;
    {
        // The inner block ends this server, and the senders are joined in it, before a second
        // server starts on the same store.
        ServerProcess server(studio.Db, studio.Ads);
        ASSERT_TRUE(server.Up());
        std::atomic<bool> stop{false};
        std::atomic<int> acks{0};
        std::vector<std::thread> senders;
        for (int t = 0; t < kSenders; ++t)
            senders.emplace_back([&, t] {
                // Each thread has a client of its own, so the batches of different senders really
                // overlap at the server.
                auto client = server.Client();
                for (int b = 0; !stop; ++b) {
                    // Thread and batch number make the prefix unique: batch 7 of thread 2 has the
                    // events "s2b7-0" to "s2b7-99".
                    const std::string prefix = "s" + std::to_string(t) + "b" + std::to_string(b);
                    {
                        // Noted before the post, because the kill can fall after the commit but
                        // before the answer. Such a batch is in the store without being
                        // acknowledged, and the final count is right only if it is listed here.
                        std::lock_guard lock(m);
                        sent.push_back(prefix);
                    }
                    const std::string body = Batch(prefix, kEventsPerBatch);
                    auto r = client->Post("/analytics/events", Signed(body), body, "application/json");
                    // No answer means the server is gone, so this sender is finished.
                    if (!r) break;
                    // Only the full answer counts as an acknowledgement: all hundred events new
                    // and none known before.
                    if (r->status == 200 && r->body == R"({"Stored":100,"Duplicates":0})") {
                        std::lock_guard lock(m);
                        acknowledged.push_back(prefix);
                        ++acks;
                    }
                }
            });
        // Waits until twenty batches are acknowledged, so that the kill hits a stream well under
        // way.
        while (acks < 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A process ended by a signal is reported as the negative signal number. The senders are
        // told to stop only after this, so they are still posting when the kill comes.
        EXPECT_EQ(server.Stop(SIGKILL), -SIGKILL);
        stop = true;
        // Once all senders are joined, the two lists can be read below without the lock.
        for (auto& s : senders)
            s.join();
    }
    ASSERT_GE(acknowledged.size(), 20u);
    // With equal sizes every batch would have had its answer, and the case of a batch cut off
    // halfway would not have been tested.
    ASSERT_GT(sent.size(), acknowledged.size()) << "the kill came in the middle of the stream";

    ServerProcess server(studio.Db, studio.Ads);
    ASSERT_TRUE(server.Up()) << server.Stderr();
    // "At least", since a batch may have been committed without its answer getting through. Twenty
    // acknowledged batches ask for 2000 events or more.
    EXPECT_GE(CountEvents(studio.Db), static_cast<std::int64_t>(acknowledged.size()) * kEventsPerBatch);
    auto client = server.Client();
    for (const auto& prefix : acknowledged) {
        const std::string body = Batch(prefix, kEventsPerBatch);
        auto r = client->Post("/analytics/events", Signed(body), body, "application/json");
        ASSERT_TRUE(r);
        // A single missing event would show as Stored 1 and Duplicates 99, so this also rules out
        // a batch kept in part.
        EXPECT_EQ(r->body, R"({"Stored":0,"Duplicates":100})") << prefix << " was acknowledged, so it is all there";
    }
    for (const auto& prefix : sent) {
        const std::string body = Batch(prefix, kEventsPerBatch);
        auto r = client->Post("/analytics/events", Signed(body), body, "application/json");
        ASSERT_TRUE(r);
        // Only the status is checked, because nobody knows whether an unacknowledged batch was
        // committed before the kill. The count below settles it: with 24 batches sent there must
        // be 2400 events, however the resends were split.
        EXPECT_EQ(r->status, 200);
    }
    EXPECT_EQ(CountEvents(studio.Db), static_cast<std::int64_t>(sent.size()) * kEventsPerBatch);
}

// A device clock can say anything: every event is stored and counted once, whatever its time.
TEST_P(StoredAnalyticsTest, EventsFromAnyClockAreStoredOnce) {
    Studio studio(GetParam());
    ServerProcess server(studio.Db, studio.Ads);
    ASSERT_TRUE(server.Up()) << server.Stderr() << studio.SeedLog;
    nlohmann::json events = nlohmann::json::array();
    int n = 0;
    // 1970, 2000, the test day, 2100, and the last second the route takes (year 3000)
    for (std::int64_t t : {std::int64_t{0}, std::int64_t{86399}, std::int64_t{946684800}, std::int64_t{1766534400},
                           std::int64_t{4102444800}, std::int64_t{32503680000}})
        events.push_back({{"Id", "clock-" + std::to_string(n++)}, {"Time", t}, {"Install", "i1"}, {"Type", "progression"},
                          {"Status", "start"}, {"Levels", {"9"}}});
    const std::string body = nlohmann::json{{"Events", events}}.dump();
    auto client = server.Client();
    // The same body goes out twice. The second answer shows that an event is recognised again even
    // at the edges of the time range, 0 included.
    for (const char* answer : {R"({"Stored":6,"Duplicates":0})", R"({"Stored":0,"Duplicates":6})"}) {
        auto r = client->Post("/analytics/events", Signed(body), body, "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200) << r->body;
        EXPECT_EQ(r->body, answer);
    }
    EXPECT_EQ(CountEvents(studio.Db), 6);
}

// Runs each TEST_P above once for every store in kBackends; BackendTestName supplies the part of
// the test's name that tells them apart.
INSTANTIATE_TEST_SUITE_P(Stores, StoredAnalyticsTest, kBackends, BackendTestName);

// The analytics secret the server must read back is kept sealed under a key beside the
// database, never in it: the database file alone gives no secret away, a database whose key
// is lost accepts no batch (rather than one signed with an empty key), and the key file is
// the server user's alone.
TEST(AnalyticsTest, SecretsAreSealedAtRestUnderAKeyOutsideTheDatabase) {
    Studio studio;
    {
        // Shows first that the secret works while its key is there. The block then ends this
        // server, so the files are read with no server writing to them.
        ServerProcess server(studio.Db, studio.Ads);
        ASSERT_TRUE(server.Up()) << server.Stderr();
        auto client = server.Client();
        const std::string body = Batch("sealed", 2);
        auto res = client->Post("/analytics/events", Signed(body), body, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, R"({"Stored":2,"Duplicates":0})");
    }
    // SQLite may keep recent writes in the "-wal" file beside the database, so looking at the main
    // file alone could miss the secret. A file that is not there reads as empty.
    for (const std::string& file : {studio.Db, studio.Db + "-wal"}) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(kSecret1021), std::string::npos) << file << " holds the secret in clear";
    }
    struct stat st {};
    ASSERT_EQ(::stat((studio.Db + ".key").c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits; 0600 lets the owner read and
    // write and gives no one else access.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The database without its key: the sealed secrets open for no one.
    ASSERT_EQ(std::remove((studio.Db + ".key").c_str()), 0);
    ServerProcess server(studio.Db, studio.Ads);
    // The server must still start without its key; only the signed batches are refused.
    ASSERT_TRUE(server.Up()) << server.Stderr();
    auto client = server.Client();
    for (const std::string& secret : {std::string(kSecret1021), std::string()}) {
        // The secret's length is put into the prefix, which gives the two batches different event
        // ids.
        const std::string body = Batch("keyless" + std::to_string(secret.size()), 1);
        auto res = client->Post("/analytics/events", Signed(body, "1021", secret), body, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, "Sorry: invalid signature") << "signed with \"" << secret << "\"";
    }
}
