// The launch's project data fetch, played from outside: the built game against the demo
// studio's server, against a tiny server of the test's own for the answers the real one never
// gives, against a closed port and against a server that never answers.
#include "acceptance/StudioRun.h"

#include <gtest/gtest.h>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>

using namespace acceptance;
using testsupport::TempDir;

namespace {

// Five headless minutes after the fetch has had every answer it waits for.
const std::string AMinute = "300.0 quit\n" + AfterTheFetch;

const std::string Tag = "1021 - Platform: Google";
const std::string RecordFetched = "Loomcraft: Project record fetched from server for Project ID: " + Tag;
const std::string PlacementsFetched =
    "Loomcraft: Project ad placements fetched from server for Project ID: " + Tag;
const std::string KeysFetched =
    "Loomcraft: Project mediation keys fetched from server for Project ID: " + Tag;

// The desktop network fills nothing here: these runs are about the fetch, and a full-screen ad
// would take the script's taps.
const std::vector<std::string> NoAds{"--ads", "nofill"};

// After a headless minute on the menu (the fetch has long ended), a won duel, back to the menu
// (the gameplay scene loads again), a second won duel.
const std::string TwoDuels = "60.0 tap  MainMenu/PlayButton\n"
                             "66.0 send LMC_GamePlay.GameWin\n"
                             "71.0 tap  NativeDialogs/Rating/Panel/Buttons/NotNow\n"
                             "72.0 tap  LevelPanel/LevelCanvas/GameWinDialogue/Window/MenuButton\n"
                             "76.0 tap  MainMenu/PlayButton\n"
                             "82.0 send LMC_GamePlay.GameWin\n"
                             "88.0 quit\n";

TEST(ProjectFetch, TheDemoServersRecordPlacementsAndKeysArriveOncePerLaunch) {
    DemoServer server;
    ASSERT_TRUE(server.Up()) << server.Serve->Stderr();
    // No house interstitial either: it would take the taps after the win.
    ASSERT_EQ(server.Admin({"project", "set", "--id", "1021", "--show-cross-promo", "false"}).ExitCode, 0);
    TempDir data;
    const auto run = PlayAgainst(data, server.Url(), TwoDuels + AfterTheFetch, NoAds);
    ASSERT_EQ(run.Run.ExitCode, 0) << run.Run.All();
    EXPECT_EQ(Count(run.Log, RecordFetched), 1) << run.Log;
    EXPECT_EQ(Count(run.Log, PlacementsFetched), 1) << run.Log;
    EXPECT_EQ(Count(run.Log, KeysFetched), 1) << run.Log;
    EXPECT_LT(run.Log.find(RecordFetched), run.Log.find(PlacementsFetched));
    EXPECT_LT(run.Log.find(RecordFetched), run.Log.find(KeysFetched));
    EXPECT_EQ(run.Log.find("running offline"), std::string::npos);
}

TEST(ProjectFetch, TheServersSwitchesAndPlacementTableRuleThisRun) {
    DemoServer server;
    ASSERT_TRUE(server.Up()) << server.Serve->Stderr();
    ASSERT_EQ(
        server.Admin({"placements", "set", "--project", "1021", "--row", "LevelComplete:Network:0"}).ExitCode,
        0);
    TempDir data;
    auto run = PlayAgainst(data, server.Url(), TwoDuels + AfterTheFetch, NoAds);
    ASSERT_EQ(run.Run.ExitCode, 0) << run.Run.All();
    // The authored table shows an ad at the end of the first level; the server's says no, and
    // knows no other placement at all.
    EXPECT_GE(Count(run.Log, "Loomcraft: Ads are turned off for this Placement !"), 1) << run.Log;
    EXPECT_GE(Count(run.Log, "Placement not defined for MainMenu in LMCSettings !"), 1) << run.Log;

    ASSERT_EQ(server.Admin({"project", "set", "--id", "1021", "--show-ads", "false"}).ExitCode, 0);
    TempDir again;
    run = PlayAgainst(again, server.Url(), TwoDuels + AfterTheFetch, NoAds);
    ASSERT_EQ(run.Run.ExitCode, 0) << run.Run.All();
    EXPECT_GE(Count(run.Log, "Loomcraft: Ads are turned off for this Project !"), 1) << run.Log;
}

TEST(ProjectFetch, ARefusalOfTheRealServerStopsTheFetchAfterTheRecord) {
    DemoServer server;
    ASSERT_TRUE(server.Up()) << server.Serve->Stderr();
    // The game is built for Google; without that platform the server answers "Sorry: platform mismatch".
    ASSERT_EQ(server.Admin({"platform", "remove", "--project", "1021", "--platform", "Google"}).ExitCode, 0);
    TempDir data;
    const auto run = PlayAgainst(data, server.Url(), AMinute);
    ASSERT_EQ(run.Run.ExitCode, 0) << run.Run.All();
    EXPECT_EQ(Count(run.Log, "Loomcraft: Project record not synced to server for Project ID: " + Tag), 1)
        << run.Log;
    EXPECT_EQ(Count(run.Log, "fetched from server"), 0) << run.Log;
}

TEST(ProjectFetch, BrokenAnswersLeaveTheAuthoredValues) {
    const std::string project = "/lmc/fetchproject.php", placements = "/lmc/fetchadplacements.php",
                      keys = "/fh/fetchMediationData.php";
    const std::string goodRecord =
        R"({"TestAds":true,"ShowAds":true,"ShowCrossPromo":true,"EnableLog":true,"CampaignType":3,"CampaignOverride":3})";
    const std::string goodPlacements =
        R"({"Data":[{"Placement":"LevelComplete","PlacementType":"Network","Use":1}]})";
    const std::string goodKeys = R"({"Data":[{"MediationKey":"tiny-google-key","Platform":"Google"}]})";
    struct Case {
        const char* What;
        TinyServer::Answer Project, Placements, Keys;
        std::vector<std::string> Expect; // log lines, once each
        std::vector<std::string> Absent;
        bool AsksFurther; // the placement and key requests are sent
    } cases[] = {
        {"a refusal of the record",
         {200, "Sorry: invalid signature"},
         {200, goodPlacements},
         {200, goodKeys},
         {"Loomcraft: Project record not synced to server for Project ID: " + Tag},
         {"fetched from server"},
         false},
        {"the word failed anywhere in the record",
         {200, R"({"TestAds":"failed"})"},
         {200, goodPlacements},
         {200, goodKeys},
         {"Loomcraft: Project record not synced to server for Project ID: " + Tag},
         {"fetched from server"},
         false},
        {"status 500",
         {500, "oops"},
         {200, goodPlacements},
         {200, goodKeys},
         {"Loomcraft: HTTP 500"},
         {"fetched from server"},
         false},
        {"an empty record",
         {200, ""},
         {200, goodPlacements},
         {200, goodKeys},
         {"Loomcraft: Project record from server could not be read for Project ID: " + Tag},
         {"fetched from server"},
         false},
        {"a record of the wrong types",
         {200, R"({"ShowAds":"yes"})"},
         {200, goodPlacements},
         {200, goodKeys},
         {"could not be read"},
         {"fetched from server"},
         false},
        // "{}" is a record of initial values: logging off from then on, so only the first line shows.
        {"an empty object",
         {200, "{}"},
         {200, goodPlacements},
         {200, goodKeys},
         {RecordFetched},
         {PlacementsFetched, KeysFetched},
         true},
        {"a lower-case placement name",
         {200, goodRecord},
         {200, R"({"Data":[{"Placement":"levelComplete","PlacementType":"Network","Use":0}]})"},
         {200, goodKeys},
         {RecordFetched,
          "Loomcraft: Project ad placements from server could not be read for Project ID: " + Tag,
          KeysFetched},
         {PlacementsFetched},
         true},
        {"placements without Data",
         {200, goodRecord},
         {200, "{}"},
         {200, goodKeys},
         {RecordFetched,
          "Loomcraft: Project ad placements from server could not be read for Project ID: " + Tag},
         {PlacementsFetched},
         true},
        {"placements refused, and a placement named LevelFailed is no refusal",
         {200, goodRecord},
         {200, R"({"Data":[{"Placement":"LevelFailed","PlacementType":"Network","Use":1}]})"},
         {200, "Sorry: mismatch"},
         {PlacementsFetched,
          "Loomcraft: Failed to fetch project mediation keys from server for Project ID" + Tag},
         {KeysFetched},
         true},
        {"no keys",
         {200, goodRecord},
         {200, goodPlacements},
         {200, ""},
         {"Loomcraft: Project mediation keys are not present on server for Project ID: " + Tag},
         {KeysFetched},
         true},
        {"keys without Data",
         {200, goodRecord},
         {200, goodPlacements},
         {200, "{}"},
         {"Loomcraft: Project mediation keys from server could not be read for Project ID: " + Tag},
         {KeysFetched},
         true},
        {"status 500 for the keys",
         {200, goodRecord},
         {200, goodPlacements},
         {500, ""},
         {"Loomcraft: HTTP 500"},
         {KeysFetched},
         true},
    };
    for (const auto& c : cases) {
        TinyServer server({{project, c.Project}, {placements, c.Placements}, {keys, c.Keys}});
        TempDir data;
        const auto run = PlayAgainst(data, server.Url(), AMinute);
        ASSERT_EQ(run.Run.ExitCode, 0) << c.What << "\n" << run.Run.All();
        for (const auto& line : c.Expect)
            EXPECT_EQ(Count(run.Log, line), 1) << c.What << ": " << line << "\n" << run.Log;
        for (const auto& line : c.Absent)
            EXPECT_EQ(Count(run.Log, line), 0) << c.What << ": " << line << "\n" << run.Log;
        const auto sent = server.Requests(project);
        ASSERT_EQ(sent.size(), 1u) << c.What;
        EXPECT_EQ(
            sent[0],
            "ProjectId=1021&Signature=emlx7c2f9a4e81b3d6f05a9c7e2b4d8f1a36c0e5&Version=1.0.0&Platform=Google")
            << c.What;
        EXPECT_EQ(server.Requests(placements).size(), c.AsksFurther ? 1u : 0u) << c.What;
        ASSERT_EQ(server.Requests(keys).size(), c.AsksFurther ? 1u : 0u) << c.What;
        if (c.AsksFurther) {
            EXPECT_EQ(server.Requests(keys)[0],
                      "ProjectId=1021&Signature=emlx7c2f9a4e81b3d6f05a9c7e2b4d8f1a36c0e5&Platform=Google")
                << c.What;
        }
    }
}

// The shipped resources with the project settings changed by `edit`, in the run's own folder.
std::string ResourcesWith(const TempDir& data, const std::function<void(nlohmann::json&)>& edit) {
    const auto resources = data.Path / "resources";
    std::filesystem::copy(std::string(SLAPDUEL_SOURCE_DIR) + "/resources", resources,
                          std::filesystem::copy_options::recursive);
    const auto file = resources / "Halcyra/Loomcraft/LMCSettings.json";
    auto settings = nlohmann::json::parse(testsupport::ReadFile(file.string()));
    edit(settings);
    std::ofstream(file) << settings.dump(4);
    return resources.string();
}

TEST(ProjectFetch, AnUnassignedProjectSendsNothingAndSaysSoOnce) {
    TinyServer server({{"/lmc/fetchproject.php", {200, "{}"}}});
    TempDir data;
    const auto resources = ResourcesWith(data, [](nlohmann::json& s) { s["ProjectID"] = -1; });
    const auto run = PlayAgainst(data, server.Url(), AMinute, NoAds, resources);
    ASSERT_EQ(run.Run.ExitCode, 0) << run.Run.All();
    EXPECT_EQ(Count(run.Log, "Loomcraft: Project Id hasn't been assigned. Please sync this project !"), 1) << run.Log;
    EXPECT_TRUE(server.Requests("/lmc/fetchproject.php").empty());
}

TEST(ProjectFetch, AUdpBuildSendsAndNamesItsOwnPlatform) {
    TinyServer server({{"/lmc/fetchproject.php", {200, R"({"ShowAds":true,"EnableLog":true})"}},
                       {"/lmc/fetchadplacements.php", {200, R"({"Data":[]})"}},
                       {"/fh/fetchMediationData.php", {200, ""}}});
    TempDir data;
    const auto resources = ResourcesWith(data, [](nlohmann::json& s) { s["Platform"] = 3; });
    const auto run = PlayAgainst(data, server.Url(), AMinute, NoAds, resources);
    ASSERT_EQ(run.Run.ExitCode, 0) << run.Run.All();
    ASSERT_EQ(server.Requests("/lmc/fetchproject.php").size(), 1u);
    EXPECT_NE(server.Requests("/lmc/fetchproject.php")[0].find("&Platform=UDP"), std::string::npos);
    EXPECT_EQ(Count(run.Log, "Loomcraft: Project record fetched from server for Project ID: 1021 - Platform: UDP"), 1)
        << run.Log;
    // An empty placement table is a table: every placement lookup finds none from then on.
    EXPECT_EQ(Count(run.Log, "Loomcraft: Project ad placements fetched from server for Project ID: 1021 - Platform: UDP"),
              1)
        << run.Log;
}

TEST(ProjectFetch, KeysThatLeaveThisStoreWithoutAKeyAreAnErrorNotAFetch) {
    // An Apple build with no authored Apple key; the server knows keys for Google only.
    TempDir data;
    const auto resources = data.Path / "resources";
    std::filesystem::copy(std::string(SLAPDUEL_SOURCE_DIR) + "/resources", resources,
                          std::filesystem::copy_options::recursive);
    const std::string fh = (resources / "Halcyra/Fairhaul/FHSettings.json").string();
    auto settings = nlohmann::json::parse(testsupport::ReadFile(fh));
    settings["Platform"] = 1;
    settings["MEDKEY_Apple"] = "";
    data.Write("resources/Halcyra/Fairhaul/FHSettings.json", settings.dump(4));
    TinyServer server(
        {{"/lmc/fetchproject.php", {200, R"({"ShowAds":true,"EnableLog":true})"}},
         {"/lmc/fetchadplacements.php", {200, R"({"Data":[]})"}},
         {"/fh/fetchMediationData.php",
          {200,
           R"({"Data":[{"MediationKey":"tiny-google-key","Platform":"Google"},{"MediationKey":"","Platform":"Apple"}]})"}}});
    const auto run = PlayAgainst(data, server.Url(), AMinute, {}, resources.string());
    ASSERT_EQ(run.Run.ExitCode, 0) << run.Run.All();
    EXPECT_EQ(
        Count(run.Log, "Loomcraft: Project mediation key for this platform is empty for Project ID: " + Tag),
        1)
        << run.Log;
    EXPECT_EQ(Count(run.Log, KeysFetched), 0) << run.Log;
}

TEST(ProjectFetch, WithTheServerDownOrSilentTheGamePlaysOnAuthoredValues) {
    SilentServer silent;
    struct Case {
        const char* What;
        std::string Url;
    } cases[] = {{"connection refused", RefusedUrl()}, {"never answers", silent.Url()}};
    for (const auto& c : cases) {
        TempDir data;
        const auto started = std::chrono::steady_clock::now();
        const auto run = PlayAgainst(data, c.Url, TwoDuels, NoAds);
        const auto took = std::chrono::steady_clock::now() - started;
        ASSERT_EQ(run.Run.ExitCode, 0) << c.What << "\n" << run.Run.All();
        EXPECT_EQ(Count(run.Log, "fetched from server"), 0) << c.What << "\n" << run.Log;
        // Both duels were played and paid under the authored table: the level-complete ad of the
        // first win was asked for.
        EXPECT_GE(Count(run.Log, "Loomcraft: Show Ads Called ----------> Placement Name : LevelComplete"), 1)
            << c.What << "\n"
            << run.Log;
        // 88 game seconds pass in far less than the 10 s a connection may take: no frame waited.
        EXPECT_LT(took, std::chrono::seconds(8)) << c.What;
    }
}

} // namespace
