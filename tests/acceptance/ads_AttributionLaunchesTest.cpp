// Install attribution played from outside: two launches of the built game against the demo
// studio's server report an install and then an open, under one install id kept in the data
// folder's preferences; a launch without a server sends nothing and loses no install.
#include "acceptance/StudioRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

using namespace acceptance;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

struct ConnectRow {
    std::string InstallId;
    int Event; // 0 install, 1 open, 2 resume
};

std::vector<ConnectRow> Connects(const std::string& db) {
    std::vector<ConnectRow> rows;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return rows;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "SELECT install_id, event FROM connects WHERE project_id = 1021 ORDER BY id", -1, &s,
                       nullptr);
    while (s && sqlite3_step(s) == SQLITE_ROW)
        rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), sqlite3_column_int(s, 1)});
    sqlite3_finalize(s);
    sqlite3_close(h);
    return rows;
}

std::string StoredInstallId(const TempDir& data) {
    const auto prefs = nlohmann::json::parse(ReadFile(data.File("preferences.json")), nullptr, false);
    return prefs.is_object() ? prefs.value("AttributionInstallId", std::string()) : std::string();
}

// A minute on the menu after the project fetch and the consent lookup have answered,
// mediation has started and attribution's connect has been answered.
const std::string OnTheMenu = "60.0 quit\n" + AfterTheFetch;

TEST(AttributionLaunches, InstallThenOpenUnderOneInstallId) {
    DemoServer server;
    ASSERT_TRUE(server.Up()) << server.Serve->Stderr();
    TempDir data;

    // Offline first: nothing is sent, and the install is still to be reported.
    auto offline = PlayAgainst(data, "", OnTheMenu);
    ASSERT_EQ(offline.Run.ExitCode, 0) << offline.Run.All();
    EXPECT_TRUE(Connects(server.Studio.Db).empty());
    EXPECT_NE(offline.Log.find("House ads: offline (no studio server): nothing is fetched"), std::string::npos)
        << offline.Log;
    EXPECT_EQ(offline.Log.find("not a web address"), std::string::npos) << offline.Log;

    auto first = PlayAgainst(data, server.Url(), OnTheMenu);
    ASSERT_EQ(first.Run.ExitCode, 0) << first.Run.All();
    auto rows = Connects(server.Studio.Db);
    ASSERT_EQ(rows.size(), 1u) << first.Log;
    EXPECT_EQ(rows[0].Event, 0);
    const std::string id = StoredInstallId(data);
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(rows[0].InstallId, id);

    auto second = PlayAgainst(data, server.Url(), OnTheMenu);
    ASSERT_EQ(second.Run.ExitCode, 0) << second.Run.All();
    rows = Connects(server.Studio.Db);
    ASSERT_EQ(rows.size(), 2u) << second.Log;
    EXPECT_EQ(rows[1].Event, 1);
    EXPECT_EQ(rows[1].InstallId, id);
    EXPECT_EQ(StoredInstallId(data), id);
}

} // namespace
