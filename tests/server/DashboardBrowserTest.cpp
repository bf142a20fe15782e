// The dashboard in a real browser: headless Chromium loads a project's page against a seeded
// database, and the test reads back what the page drew (each bar's value and drawn height).
#include "DashboardPage.h"
#include "ServerProcess.h"

#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>

using namespace servertest;

namespace {

const std::string kToken = "test-admin-token-0123456789";

class Seeder {
public:
    explicit Seeder(const ServerProcess& server) : client_(server.Client()) {}
    void Connect(const std::string& install, const std::string& event, std::int64_t time) {
        const std::string body = "InstallId=" + install + "&Event=" + event + "&Platform=Google&Version=1.0.0&Time=" +
                                 std::to_string(time);
        auto r = client_->Post("/attribution/connect", Signed(body), body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(r && r->status == 200) << (r ? r->body : "no answer");
    }
    void Progression(const std::string& status, std::vector<std::string> levels, int times) {
        for (int i = 0; i < times; ++i)
            events_.push_back({{"Id", "e" + std::to_string(next_++)}, {"Time", kDay1}, {"Install", "i1"},
                               {"Type", "progression"}, {"Status", status}, {"Levels", levels}});
    }
    void Design(const std::string& id, int times) {
        for (int i = 0; i < times; ++i)
            events_.push_back({{"Id", "e" + std::to_string(next_++)}, {"Time", kDay1}, {"Install", "i1"},
                               {"Type", "design"}, {"Event", id}});
    }
    void Flush() {
        const std::string body = nlohmann::json{{"Events", events_}}.dump();
        auto r = client_->Post("/analytics/events", Signed(body), body, "application/json");
        ASSERT_TRUE(r && r->status == 200) << (r ? r->body : "no answer");
        events_.clear();
    }
    static constexpr std::int64_t kDay1 = 1766448000; // 2025-12-23 00:00 UTC
    static constexpr std::int64_t kDay2 = kDay1 + 86400;

private:
    static httplib::Headers Signed(const std::string& body) {
        return {{"X-Project-Id", "1021"}, {"X-Signature", SignBody(kSecret1021, body)}};
    }
    std::unique_ptr<httplib::Client> client_;
    nlohmann::json events_ = nlohmann::json::array();
    int next_ = 0;
};

// Connects over two days, a level funnel and house-ad events, as the charts show them.
void SeedTheNumbers(const ServerProcess& server) {
    Seeder seed(server);
    for (int i = 0; i < 3; ++i)
        seed.Connect("a" + std::to_string(i), "install", Seeder::kDay1 + 60 * i);
    for (int i = 0; i < 5; ++i)
        seed.Connect("a" + std::to_string(i % 3), "open", Seeder::kDay1 + 3600 + i);
    seed.Connect("a0", "install", Seeder::kDay2); // a second install of the same id counts once
    for (int i = 0; i < 2; ++i)
        seed.Connect("b" + std::to_string(i), "install", Seeder::kDay2 + i);
    for (int i = 0; i < 4; ++i)
        seed.Connect("b0", "resume", Seeder::kDay2 + 100 + i);
    seed.Progression("start", {"1"}, 10);
    seed.Progression("complete", {"1"}, 7);
    seed.Progression("fail", {"1"}, 3);
    seed.Progression("start", {"2"}, 7);
    seed.Progression("complete", {"2"}, 4);
    seed.Progression("fail", {"2"}, 3);
    seed.Progression("start", {"GamePlay", "1"}, 10); // scene loads are not level starts
    seed.Design("TamselAds:Displayed:Google:ICON:Pillow Brawl", 20);
    seed.Design("TamselAds:Clicked:Google:ICON:Pillow Brawl", 3);
    seed.Design("TamselAds:Displayed:Google:INTERSTITIAL:Noodle Tower", 8);
    seed.Design("TamselAds:Clicked:Google:INTERSTITIAL:Noodle Tower", 2);
    seed.Flush();
}

void ExpectTheSeededNumbers(const std::vector<Bar>& bars) {
    const std::string d1 = "2025-12-23", d2 = "2025-12-24";
    struct Expect {
        const char *Chart, *Series;
        std::string Label;
        double Value;
    };
    for (const auto& e : std::vector<Expect>{{"days", "installs", d1, 3},       {"days", "sessions", d1, 5},
                                             {"days", "installs", d2, 2},       {"days", "sessions", d2, 4},
                                             {"funnel", "starts", "1", 10},     {"funnel", "wins", "1", 7},
                                             {"funnel", "fails", "1", 3},       {"funnel", "starts", "2", 7},
                                             {"funnel", "wins", "2", 4},        {"funnel", "fails", "2", 3},
                                             {"promo", "displays", "Pillow Brawl ICON", 20},
                                             {"promo", "clicks", "Pillow Brawl ICON", 3},
                                             {"promo", "displays", "Noodle Tower INTERSTITIAL", 8},
                                             {"promo", "clicks", "Noodle Tower INTERSTITIAL", 2}})
        EXPECT_EQ(ValueOf(bars, e.Chart, e.Series, e.Label), e.Value) << e.Chart << " " << e.Series << " " << e.Label;
    EXPECT_EQ(ValueOf(bars, "funnel", "starts", "GamePlay"), -1);
}

class DashboardStoreTest : public ::testing::TestWithParam<Backend> {};

} // namespace

// Both stores count the same page: the SQLite one from the events, the PostgreSQL one from
// its day roll-ups.
TEST_P(DashboardStoreTest, ThePageCountsWhatWasSent) {
    Studio studio(GetParam());
    ServerProcess server(studio.Db, studio.Ads, {"--admin-token", kToken});
    ASSERT_TRUE(server.Up()) << server.Stderr() << studio.SeedLog;
    SeedTheNumbers(server);
    auto res = server.Client()->Get(("/dashboard/project/1021?token=" + kToken).c_str());
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    ExpectTheSeededNumbers(Bars(res->body));
}

INSTANTIATE_TEST_SUITE_P(Stores, DashboardStoreTest, kBackends, BackendTestName);

TEST(DashboardTest, TheTokenOpensTheDashboard) {
    Studio studio;
    ServerProcess server(studio.Db, studio.Ads, {"--admin-token", kToken});
    ASSERT_TRUE(server.Up());
    auto client = server.Client();
    auto res = client->Get("/dashboard");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
    res = client->Get("/dashboard?token=wrong-token");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
    res = client->Get("/dashboard", {{"Authorization", "Bearer " + kToken}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->body.find("/dashboard/project/1021"), std::string::npos);
    res = client->Get(("/dashboard/project/1022?token=" + kToken).c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
    const std::string cookie = res->get_header_value("Set-Cookie");
    EXPECT_EQ(cookie.rfind("sd_admin=", 0), 0u) << cookie;
    res = client->Get("/dashboard/project/1024", {{"Cookie", cookie.substr(0, cookie.find(';'))}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << "the cookie from the first visit opens the other pages";
    res = client->Get(("/dashboard/project/9999?token=" + kToken).c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
}

TEST(DashboardTest, ChromiumDrawsTheSeededNumbers) {
    const std::string chromium = FindChromium();
    if (chromium.empty()) GTEST_SKIP() << "no chromium on PATH (scripts/setup.sh installs it); the browser test is skipped";
    Studio studio;
    TempDir profile;
    auto probe = RunProgram(chromium, [&] {
        auto f = ChromiumFlags(profile.File("probe"));
        f.push_back("--dump-dom");
        f.push_back("about:blank");
        return f;
    }(), std::chrono::seconds(60));
    if (probe.ExitCode != 0 || probe.Out.find("<html") == std::string::npos)
        GTEST_SKIP() << "chromium cannot start here (exit " << probe.ExitCode << "): " << probe.Err.substr(0, 300);

    ServerProcess server(studio.Db, studio.Ads, {"--admin-token", kToken});
    ASSERT_TRUE(server.Up());
    SeedTheNumbers(server);
    const std::string url =
        "http://127.0.0.1:" + std::to_string(server.Port) + "/dashboard/project/1021?token=" + kToken;
    auto flags = ChromiumFlags(profile.File("page"));
    flags.push_back("--dump-dom");
    flags.push_back(url);
    auto dom = RunProgram(chromium, flags, std::chrono::seconds(90));
    ASSERT_EQ(dom.ExitCode, 0) << dom.Err.substr(0, 500);
    EXPECT_NE(dom.Out.find("data-drawn=\"3\""), std::string::npos) << "the page's script ran over three charts";

    const auto bars = Bars(dom.Out);
    ASSERT_FALSE(bars.empty()) << dom.Out.substr(0, 2000);
    ExpectTheSeededNumbers(bars);

    // What the browser drew: heights in proportion to the values, on each chart's own axis.
    std::regex svgTag("<svg [^>]*class=\"chart\"[^>]*>");
    std::map<std::string, double> axis;
    for (auto it = std::sregex_iterator(dom.Out.begin(), dom.Out.end(), svgTag); it != std::sregex_iterator(); ++it)
        axis[Attr(it->str(), "data-chart")] = std::stod(Attr(it->str(), "data-axis-max"));
    for (const auto& b : bars) {
        ASSERT_GE(b.DrawnHeight, 0) << "bar not laid out: " << b.Chart << " " << b.Label;
        EXPECT_NEAR(b.DrawnHeight, 200.0 * b.Value / axis[b.Chart], 1.0) << b.Chart << " " << b.Series << " " << b.Label;
    }
    EXPECT_NE(dom.Out.find("data-ctr=\"15.0 %\""), std::string::npos) << "3 clicks of 20 displays";
    EXPECT_NE(dom.Out.find("data-ctr=\"25.0 %\""), std::string::npos) << "2 clicks of 8 displays";

    // A screenshot to look at, left beside the test program (build/bin/dashboard-1021.png).
    const std::string shot =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "dashboard-1021.png").string();
    flags = ChromiumFlags(profile.File("shot"));
    flags.push_back("--screenshot=" + shot);
    flags.push_back(url);
    auto pic = RunProgram(chromium, flags, std::chrono::seconds(90));
    EXPECT_EQ(pic.ExitCode, 0) << pic.Err.substr(0, 500);
    EXPECT_GT(std::filesystem::file_size(shot), 10000u);
}
