// The serve command's set-up and shutdown: TLS off loopback, clean stop, refused files.
#include "ServerProcess.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace servertest;

namespace {

// Changes the file directly, past the server and the admin command. The connection is closed again
// before returning, so the program opened on the file next does not meet it. Result codes are not
// passed on; a statement's effect shows in what the caller checks afterwards.
void Sql(const std::string& db, const char* sql) {
    sqlite3* h = nullptr;
    sqlite3_open(db.c_str(), &h);
    sqlite3_exec(h, sql, nullptr, nullptr, nullptr);
    sqlite3_close(h);
}

} // namespace

// The order matters: the log file is looked for while the server still has the database open, and
// its absence is checked only after Stop has returned the exit code.
TEST(ServeTest, SigtermStopsCleanlyAndClosesTheDatabase) {
    Studio studio;
    ServerProcess server(studio.Db, studio.Ads);
    ASSERT_TRUE(server.Up());
    auto client = server.Client();
    ASSERT_TRUE(client->Get("/getconfig/pubvendors"));
    EXPECT_TRUE(std::filesystem::exists(studio.Db + "-wal")) << "the server keeps the file in WAL mode";
    // Drops the client first, so this test holds no connection to the server when the signal
    // arrives.
    client.reset();
    EXPECT_EQ(server.Stop(SIGTERM), 0);
    EXPECT_NE(server.Stderr().find("slapduel-server: stopped"), std::string::npos);
    // The last connection's close checkpoints and removes the write-ahead log.
    EXPECT_FALSE(std::filesystem::exists(studio.Db + "-wal"));
}

// Both commands must give up at start-up with exit code 2, which is why they are run to their end
// and not through ServerProcess.
TEST(ServeTest, OnlyLoopbackIsServedWithoutTls) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("ads"));
    auto r = RunServerCommand({"serve", "--db", dir.File("s.db"), "--ads-root", dir.File("ads"), "--listen", "0.0.0.0:0"});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("0.0.0.0 is not a loopback address; serving it needs TLS (--tls-cert and --tls-key)"),
              std::string::npos)
        << r.Err;
    // The default address is used here, so the refusal comes from the lone --tls-cert. The file
    // c.pem is never created: the missing partner is reported first.
    r = RunServerCommand({"serve", "--db", dir.File("s.db"), "--ads-root", dir.File("ads"), "--tls-cert", "c.pem"});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("--tls-cert and --tls-key go together"), std::string::npos) << r.Err;
}

// No studio is seeded, since the region lookup needs no project data.
TEST(ServeTest, TlsServesAnyAddress) {
    TempDir dir;
    const std::string cert = dir.File("cert.pem"), key = dir.File("key.pem");
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost -days 2 -keyout " + key +
                             " -out " + cert + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "openssl cannot make a test certificate here";
    std::filesystem::create_directories(dir.File("ads"));
    ServerProcess server(dir.File("s.db"), dir.File("ads"), {"--listen", "0.0.0.0:0", "--tls-cert", cert, "--tls-key", key});
    // Only the start of the line is compared, because port 0 lets the system pick the port.
    ASSERT_EQ(server.FirstLine.rfind("listening on https://0.0.0.0:", 0), 0u) << server.FirstLine << server.Stderr();
    httplib::SSLClient client("127.0.0.1", server.Port);
    // The certificate was just made and signed by itself, so no authority could vouch for it and
    // verification would fail.
    client.enable_server_certificate_verification(false);
    auto res = client.Get("/getconfig/pubvendors");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, R"({"is_request_in_eea_or_unknown":false})");
}

// The two commands report the same refusal with different codes: serve exits with 2, the admin
// command with 1.
TEST(ServeTest, ANewerOrBrokenDatabaseIsRefusedWithAClearMessage) {
    Studio studio;
    Sql(studio.Db, "UPDATE schema_version SET version = 99");
    auto r = RunServerCommand({"serve", "--db", studio.Db, "--ads-root", studio.Ads});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("has schema version 99, newer than this program's 1; open it with a newer slapduel-server"),
              std::string::npos)
        << r.Err;
    auto admin = Admin(studio.Db, "", {"project", "list"});
    EXPECT_EQ(admin.ExitCode, 1);
    EXPECT_NE(admin.Err.find("newer than this program's"), std::string::npos) << admin.Err;

    const std::string junk = studio.Dir.File("junk.db");
    // The temporary stream is closed at the end of this statement, so all 4096 bytes are on file
    // before the server opens it.
    std::ofstream(junk) << std::string(4096, 'j');
    r = RunServerCommand({"serve", "--db", junk, "--ads-root", studio.Ads});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("file is not a database"), std::string::npos) << r.Err;
    std::ifstream in(junk);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(4096, 'j')) << "the file is untouched";
}

// Project answers may be reused for --cache-ms; an admin edit shows once that has passed.
TEST(ServeTest, AnEditReachesTheGamesWithinTheCacheLifetime) {
    Studio studio;
    // Two servers share one database and differ only in the cache, so the second shows that the
    // edit is stored while the first may still hold the old answer.
    ServerProcess cached(studio.Db, studio.Ads, {"--cache-ms", "300"});
    ServerProcess uncached(studio.Db, studio.Ads, {"--cache-ms", "0"});
    ASSERT_TRUE(cached.Up() && uncached.Up());
    const httplib::Params form{{"ProjectId", "1021"}, {"Signature", kSignature}, {"Platform", "Google"}};
    auto a = cached.Client(), b = uncached.Client();
    // Fills the first server's cache before the edit; without this request the later one would
    // read the database anyway and prove nothing about expiry.
    auto before = a->Post("/lmc/fetchadplacements.php", form);
    ASSERT_TRUE(before);
    // The one row replaces the whole table: the seven seeded placements are gone and only
    // MainMenu, Both, 0 is left.
    ASSERT_EQ(Admin(studio.Db, "", {"placements", "set", "--project", "1021", "--row", "MainMenu:Both:0"}).ExitCode, 0);
    const std::string edited = R"({"Data":[{"Placement":"MainMenu","PlacementType":"Both","Use":0}]})";
    auto now = b->Post("/lmc/fetchadplacements.php", form);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->body, edited) << "without a cache the edit shows at once";
    // 400 ms is longer than the 300 ms lifetime, and the cached answer is older still, so it must
    // have expired.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    auto later = a->Post("/lmc/fetchadplacements.php", form);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->body, edited);
    // The cache is keyed by the whole form: a wrong signature is refused, not served the answer.
    auto wrong = a->Post("/lmc/fetchadplacements.php",
                         httplib::Params{{"ProjectId", "1021"}, {"Signature", "x"}, {"Platform", "Google"}});
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->body, "Sorry: invalid signature");
}
