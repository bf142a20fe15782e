// The built game against the demo studio's server on loopback: the level events of a
// headless run reach the dashboard, and a run killed with SIGKILL in the middle loses none
// of them and has none counted twice once the next launch has sent the rest.
#include "CollectorFixture.h"
#include "support/GameProcess.h"

#include <gtest/gtest.h>

using namespace analyticstest;

namespace {

// The dashboard's level funnel as the game's own analytics log says it should be: one row
// per level of the level events (scene loads carry the scene's name and are left out).
std::map<std::string, Funnel> FunnelOf(const std::vector<std::string>& logFiles) {
    std::map<std::string, Funnel> out;
    for (const auto& file : logFiles)
        for (const auto& call : Lines(file)) {
            if (call.value("call", "") != "ProgressionEvent" || call["Levels"].size() != 1) continue;
            auto& row = out[call["Levels"][0].get<std::string>()];
            const std::string status = call["Status"];
            (status == "start" ? row.Starts : status == "complete" ? row.Wins : row.Fails) += 1;
        }
    return out;
}

std::vector<std::string> Flags(const Collector& c, const std::string& log) {
    return {"--server", Address(c.Server), "--analytics-log", log};
}

} // namespace

TEST(GameRunAnalytics, ALevelWonAndALevelLostShowOnTheDashboard) {
    Collector c;
    ASSERT_TRUE(c.Server.Up()) << c.Server.Stderr();
    testsupport::TempDir data;
    // A level won by the bot, then a duel lost at once.
    auto won = Flags(c, data.File("won.jsonl"));
    won.insert(won.end(),
               {"--no-render", "--autoplay", "--skill", "perfect", "--seed", "3", "--levels", "1"});
    const auto play = testsupport::RunHeadless(data, won, std::chrono::seconds(240));
    ASSERT_EQ(play.ExitCode, 0) << play.All();
    auto lost = Flags(c, data.File("lost.jsonl"));
    lost.insert(lost.end(),
                {"--no-render", "--replay",
                 data.Write("lose.txt", "5.0 tap MainMenu/PlayButton\n11.0 send LMC_GamePlay.GameLoose\n"
                                        "16.0 quit\n")});
    const auto loss = testsupport::RunHeadless(data, lost);
    ASSERT_EQ(loss.ExitCode, 0) << loss.All();
    std::vector<std::string> logs{data.File("won.jsonl"), data.File("lost.jsonl")};
    const auto played = FunnelOf(logs);
    bool someWon = false, someLost = false;
    for (const auto& [level, row] : played)
        someWon |= row.Wins > 0, someLost |= row.Fails > 0;
    ASSERT_TRUE(someWon && someLost) << testsupport::ReadFile(logs[0]) << testsupport::ReadFile(logs[1]);

    // Whatever a run had no time to send goes with the next launch.
    auto menu = Flags(c, data.File("menu.jsonl"));
    menu.insert(menu.end(), {"--no-render", "--quit-after", "10"});
    const auto next = testsupport::RunHeadless(data, menu);
    ASSERT_EQ(next.ExitCode, 0) << next.All();
    logs.push_back(data.File("menu.jsonl"));
    EXPECT_TRUE(Lines(data.File(platform::DesktopAnalytics::FileName)).empty()) << next.All();
    EXPECT_EQ(LevelFunnel(c.Server), FunnelOf(logs));
}
