// The desktop's attribution reports against the real studio server on loopback: an install on
// the first launch and an open on the next, under one install id kept in the preferences;
// resumes; and what happens when the report cannot get through (offline, a refused
// signature, the server down), which must never lose the install.
#include "server/ServerProcess.h"

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"
#include "platform/attribution/AttributionFrame.h"
#include "platform/attribution/DesktopAttribution.h"
#include "platform/attribution/NullAttribution.h"
#include "platform/attribution/RecordingAttribution.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace {

using platform::AttributionEvent;
using platform::DesktopAttribution;

// Well formed by the rule tested further down: exactly 32 characters, upper-case letters and
// digits only, so Obtain accepts it.
const std::string kKey = "Q7X2M9K4T1B8R6N3Z5C0V2H7J4P9L1FD";

// One report as the server stored it. Event is 0 for an install, 1 for an open and 2 for a resume.
struct ConnectRow {
    std::string InstallId;
    int Event;
    std::string Version;
};

// Reads the reports straight from the server's database file over its own read-only connection. A
// database that cannot be opened or a query that cannot be prepared also comes back as an empty
// list.
std::vector<ConnectRow> Connects(const std::string& db) {
    std::vector<ConnectRow> rows;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return rows;
    sqlite3_stmt* s = nullptr;
    // 1021 is the project every Launch reports for. Ordering by id lets the tests index the rows
    // in the order the reports were stored.
    sqlite3_prepare_v2(h, "SELECT install_id, event, version FROM connects WHERE project_id = 1021 ORDER BY id", -1,
                       &s, nullptr);
    // s stays null when the prepare failed, so the loop is skipped. SQLite's text pointers last
    // only until the next step, which is why each row copies them into strings at once.
    while (s && sqlite3_step(s) == SQLITE_ROW)
        rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), sqlite3_column_int(s, 1),
                        reinterpret_cast<const char*>(sqlite3_column_text(s, 2))});
    // The statement goes before the connection, because sqlite3_close refuses while one is still
    // open. Finalizing a null statement does nothing.
    sqlite3_finalize(s);
    sqlite3_close(h);
    return rows;
}

// One launch of the game as far as attribution goes: an engine on the data folder with the
// desktop SDK plugged in.
class Launch {
public:
    // Only plugs the SDK in; the test itself calls Obtain and then Connect. Two launches given the
    // same dataDir stand for the same installed game started twice.
    Launch(const std::string& dataDir, const std::string& server, const std::string& secret = servertest::kSecret1021) {
        engine::EngineConfig config;
        config.DataDir = dataDir;
        Eng = std::make_unique<engine::Engine>(config);
        platform::DesktopAttributionConfig c;
        c.BaseAddress = server;
        c.SigningSecret = secret;
        // The version given here is the one the stored rows are compared with.
        c.Identity = [] { return platform::AttributionIdentity{1021, "Google", "1.0.0"}; };
        // The cast down is sound because the object handed to the frame one line below is a
        // DesktopAttribution. Sdk only borrows it, so it must not be used once Eng is gone.
        Sdk = &static_cast<DesktopAttribution&>(
            Eng->AddSystem<platform::AttributionFrame>(std::make_unique<DesktopAttribution>(c)).Sdk());
    }
    // Frames until every report has its answer (each frame only polls; none waits).
    void Settle() {
        // The limit keeps an answer that never comes from hanging the run; the test's own
        // expectations then fail instead.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Sdk->InFlight() > 0 && std::chrono::steady_clock::now() < end) {
            Eng->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // When nothing is in flight the loop above is skipped, and this is the one frame that
        // runs.
        Eng->Frame();
    }
    // Reads the stored preference, not something the SDK holds in memory. It is empty until an id
    // has been written, which the bad-key test relies on.
    std::string InstallId() const { return engine::Preferences::Get().GetString(DesktopAttribution::InstallIdKey); }

    std::unique_ptr<engine::Engine> Eng;
    DesktopAttribution* Sdk = nullptr;
};

// GoogleTest builds the fixture anew for each test, so every test starts with its own database,
// server process and empty data folder.
class AttributionServer : public ::testing::Test {
protected:
    servertest::Studio Studio;
    // Takes its paths from Studio, so Studio has to be declared first; destruction runs in reverse
    // and ends the server before the studio's files.
    servertest::ServerProcess Server{Studio.Db, Studio.Ads};
    servertest::TempDir Data;
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(Server.Port); }
};

// Three Connect calls over two launches must give three rows. Each Launch sits in its own block so
// the first engine is gone before the second starts on the same folder.
TEST_F(AttributionServer, InstallThenOpenAcrossTwoLaunchesWithOneInstallId) {
    ASSERT_TRUE(Server.Up());
    std::string id;
    {
        Launch first(Data.Path.string(), Base());
        ASSERT_TRUE(first.Sdk->Obtain(kKey));
        first.Sdk->Connect();
        // Waiting for the install's answer before connecting again keeps the row order fixed:
        // install first, then resume.
        first.Settle();
        id = first.InstallId();
        first.Sdk->Connect(); // back from the background
        first.Settle();
    }
    // Also rules out an empty id, with which the comparisons below could match without proving
    // anything.
    ASSERT_EQ(id.size(), 32u);
    {
        Launch second(Data.Path.string(), Base());
        ASSERT_TRUE(second.Sdk->Obtain(kKey));
        second.Sdk->Connect();
        second.Settle();
        EXPECT_EQ(second.InstallId(), id);
    }
    const auto rows = Connects(Studio.Db);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Event, 0); // install
    EXPECT_EQ(rows[1].Event, 2); // resume
    EXPECT_EQ(rows[2].Event, 1); // open
    for (const auto& r : rows) {
        EXPECT_EQ(r.InstallId, id);
        EXPECT_EQ(r.Version, "1.0.0");
    }
}

// All the failing launches share one data folder. If any of them marked the install as done, the
// last launch would report an open (1) instead of an install (0).
TEST_F(AttributionServer, AnInstallThatDidNotGetThroughIsReportedOnTheNextLaunch) {
    ASSERT_TRUE(Server.Up());
    // Log is the text that must turn up in the captured log for that failure.
    struct Case {
        const char* What;
        std::string Server, Secret, Log;
    } failures[] = {
        {"offline", "", servertest::kSecret1021, "offline (no studio server): nothing is sent"},
        {"refused signature", Base(), "not-the-projects-secret", "install not recorded: Sorry: invalid signature"},
        {"server down", "http://127.0.0.1:1", servertest::kSecret1021, "install not reported"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.What);
        // Capture starts before the launch is built, so lines logged during its construction count
        // too.
        engine::Log::StartCapture();
        Launch launch(Data.Path.string(), f.Server, f.Secret);
        ASSERT_TRUE(launch.Sdk->Obtain(kKey));
        launch.Sdk->Connect();
        launch.Settle();
        EXPECT_TRUE(engine::Log::CapturedContains(f.Log));
        engine::Log::StopCapture();
    }
    // The refused report must leave no row either. Since Connects also returns nothing when it
    // cannot read, the single row found below shows that reading works.
    EXPECT_TRUE(Connects(Studio.Db).empty());
    Launch next(Data.Path.string(), Base());
    ASSERT_TRUE(next.Sdk->Obtain(kKey));
    next.Sdk->Connect();
    next.Settle();
    const auto rows = Connects(Studio.Db);
    // Exactly one row: the three failed tries are not saved up and sent along with this one.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Event, 0);
    EXPECT_EQ(rows[0].InstallId, next.InstallId());
}

// The bad keys mostly break one rule at a time: 31 characters, 33 characters, one lower-case
// letter, one hyphen at the right length. NullAttribution must judge each key as the shared check
// does.
TEST(Attribution, TheApiKeyIs32UpperCaseLettersAndDigits) {
    for (auto [key, ok] : std::vector<std::pair<std::string, bool>>{{kKey, true},
                                                                     {"", false},
                                                                     {kKey.substr(1), false},
                                                                     {kKey + "A", false},
                                                                     {"q7X2M9K4T1B8R6N3Z5C0V2H7J4P9L1FD", false},
                                                                     {"Q7X2M9K4T1B8R6N3Z5C0V2H7J4P9L1F-", false}}) {
        EXPECT_EQ(platform::Attribution::IsValidApiKey(key), ok) << key;
        platform::NullAttribution null;
        EXPECT_EQ(bool(null.Obtain(key)), ok) << key;
    }
}

TEST(Attribution, ConnectBeforeAGoodKeySendsNothing) {
    servertest::TempDir data;
    Launch launch(data.Path.string(), "http://127.0.0.1:1");
    EXPECT_FALSE(launch.Sdk->Obtain("not-a-key"));
    launch.Sdk->Connect();
    // Checked with no frame run since Connect, so a report that had been started would still be
    // counted here.
    EXPECT_EQ(launch.Sdk->InFlight(), 0u);
    EXPECT_EQ(launch.InstallId(), "");
}

// A refused Obtain is listed with its reason and does not stop a later good key from being
// accepted. Connects() counts the Connect calls alone, not the Obtain ones.
TEST(Attribution, RecordingTwinListsTheCallsAndPassesThemOn) {
    platform::RecordingAttribution sdk;
    EXPECT_FALSE(sdk.Obtain("short"));
    EXPECT_TRUE(sdk.Obtain(kKey));
    sdk.Connect();
    sdk.Connect();
    EXPECT_TRUE(sdk.IsObtained());
    EXPECT_EQ(sdk.Calls(), (std::vector<std::string>{
                               "Obtain short: refused: the API key is not 32 upper-case letters and digits",
                               "Obtain " + kKey + ": ok", "Connect", "Connect"}));
    EXPECT_EQ(sdk.Connects(), 2);
}

} // namespace
