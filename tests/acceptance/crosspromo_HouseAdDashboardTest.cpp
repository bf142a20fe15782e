// A house ad shown and tapped in the built game reaches the studio's dashboard: the real
// server on loopback with a database of its own, a launch that caches the catalogue, one that
// shows an icon and taps it, and launches until every event has been counted. The dashboard's
// promo chart then holds exactly what the game's analytics logs say it sent, as the server
// writes the page and as headless Chromium draws it.
#include "acceptance/StudioRun.h"
#include "server/DashboardPage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>

using namespace acceptance;
using testsupport::TempDir;

namespace {

const std::string kToken = "house-ad-dashboard-token-2026";

struct Promo {
    double Displays = 0, Clicks = 0;
    bool operator==(const Promo&) const = default;
};

// "<game> <kind>" -> displays and clicks, from the design events of the analytics logs
// ("TamselAds:Displayed:Google:ICON:Pillow Brawl").
std::map<std::string, Promo> PromoOfLogs(const std::vector<std::string>& logs) {
    std::map<std::string, Promo> out;
    for (const auto& file : logs) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            const auto call = nlohmann::json::parse(line, nullptr, false);
            if (!call.is_object() || call.value("call", "") != "DesignEvent") continue;
            std::vector<std::string> parts;
            std::stringstream id(call.value("Event", ""));
            for (std::string part; std::getline(id, part, ':');)
                parts.push_back(part);
            if (parts.size() != 5 || parts[0] != "TamselAds") continue;
            auto& row = out[parts[4] + " " + parts[3]];
            (parts[1] == "Clicked" ? row.Clicks : row.Displays) += 1;
        }
    }
    return out;
}

std::map<std::string, Promo> PromoOfPage(const std::vector<servertest::Bar>& bars) {
    std::map<std::string, Promo> out;
    for (const auto& b : bars) {
        if (b.Chart != "promo") continue;
        (b.Series == "clicks" ? out[b.Label].Clicks : out[b.Label].Displays) = b.Value;
    }
    return out;
}

std::string PageUrl(const DemoServer& server) { return server.Url() + "/dashboard/project/1021?token=" + kToken; }

} // namespace

TEST(HouseAdDashboard, AnIconShownAndTappedInTheGameIsCountedOnTheDashboard) {
    DemoServer server({"--region", "outside", "--cache-ms", "0", "--admin-token", kToken});
    ASSERT_TRUE(server.Up()) << server.Serve->Stderr();
    TempDir data;
    std::vector<std::string> logs;
    auto analyticsLog = [&] {
        logs.push_back(data.File("analytics" + std::to_string(logs.size()) + ".jsonl"));
        return std::vector<std::string>{"--analytics-log", logs.back()};
    };

    // The first launch caches the catalogue's files.
    const auto first = PlayAgainst(data, server.Url(), "40.0 quit\n" + AfterTheFetch, analyticsLog());
    ASSERT_EQ(first.Run.ExitCode, 0) << first.Run.All();
    ASSERT_TRUE(std::filesystem::is_regular_file(data.Path / "1022/pillowbrawl_icon_v1.png")) << first.Log;

    // The second shows one icon (whatever the menu put up is cleared first) and taps it.
    const auto tapped = PlayAgainst(data, server.Url(),
                                    "30.0 send Fairhaul.HideCrosspromoIcon\n"
                                    "30.1 send TamselAds.ShowIcon\n"
                                    "30.5 tap \"IconAd (Landscape)/Tile\"\n"
                                    "32.0 quit\n" +
                                        AfterTheFetch,
                                    analyticsLog());
    ASSERT_EQ(tapped.Run.ExitCode, 0) << tapped.Run.All();
    const std::string said = "House ad tapped: ICON \"";
    const auto at = tapped.Log.find(said);
    ASSERT_NE(at, std::string::npos) << tapped.Log;
    const std::string game = tapped.Log.substr(at + said.size(), tapped.Log.find('"', at + said.size()) - at - said.size());

    // Later launches send what the earlier ones had no time to, until the event file is empty.
    const std::string events = data.File("analytics.jsonl");
    bool sent = false;
    for (int i = 0; i < 6 && !sent; ++i) {
        const auto run = PlayAgainst(data, server.Url(), "20.0 wait net\n20.5 quit\n" + AfterTheFetch, analyticsLog());
        ASSERT_EQ(run.Run.ExitCode, 0) << run.Run.All();
        sent = testsupport::ReadFile(events).find_first_not_of(" \n") == std::string::npos;
    }
    ASSERT_TRUE(sent) << testsupport::ReadFile(events);

    const auto made = PromoOfLogs(logs);
    ASSERT_TRUE(made.count(game + " ICON")) << game;
    EXPECT_EQ(made.at(game + " ICON").Clicks, 1) << "one tap in all the launches";
    EXPECT_GE(made.at(game + " ICON").Displays, 1);

    // The page as the server writes it.
    auto client = server.Serve->Client();
    auto page = client->Get(("/dashboard/project/1021?token=" + kToken).c_str());
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    const auto counted = PromoOfPage(servertest::Bars(page->body));
    EXPECT_EQ(counted, made);
    EXPECT_NE(page->body.find("data-game=\"" + game + "\" data-kind=\"ICON\""), std::string::npos)
        << "the promo table has the tapped game's row";

    // The page as a browser draws it, where one can run here.
    const std::string chromium = servertest::FindChromium();
    if (chromium.empty()) GTEST_SKIP() << "no chromium on PATH (scripts/setup.sh installs it); the browser check is skipped";
    TempDir profile;
    auto flags = servertest::ChromiumFlags(profile.File("page"));
    flags.insert(flags.end(), {"--dump-dom", PageUrl(server)});
    const auto dom = servertest::RunProgram(chromium, flags, std::chrono::seconds(90));
    if (dom.ExitCode != 0 || dom.Out.find("<html") == std::string::npos)
        GTEST_SKIP() << "chromium cannot start here (exit " << dom.ExitCode << "): " << dom.Err.substr(0, 300);
    const auto drawn = servertest::Bars(dom.Out);
    EXPECT_EQ(PromoOfPage(drawn), made);
    for (const auto& b : drawn) {
        if (b.Chart != "promo") continue;
        EXPECT_GE(b.DrawnHeight, 0) << "bar not laid out: " << b.Series << " " << b.Label;
    }

    // A screenshot to look at, left beside the test program (build/bin/dashboard-house-ads.png).
    const std::string shot =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "dashboard-house-ads.png").string();
    flags = servertest::ChromiumFlags(profile.File("shot"));
    flags.insert(flags.end(), {"--screenshot=" + shot, PageUrl(server)});
    const auto pic = servertest::RunProgram(chromium, flags, std::chrono::seconds(90));
    EXPECT_EQ(pic.ExitCode, 0) << pic.Err.substr(0, 500);
}
