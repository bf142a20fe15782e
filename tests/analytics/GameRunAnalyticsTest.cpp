// The built game against the demo studio's server on loopback: the level events of a
// headless run reach the dashboard, and a run killed with SIGKILL in the middle loses none
// of them and has none counted twice once the next launch has sent the rest.
#include "CollectorFixture.h"
#include "support/GameProcess.h"
#include "support/KillWhen.h"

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

// Launches the game to its menu until the event file is empty: each launch sends what the
// runs before it left, as soon as its mediation has started. A launch waits for the fetch
// that starts mediation and, twenty seconds on, for the answers to what it sent. Each
// launch's analytics log joins `logs`.
bool LaunchUntilSent(const Collector& c, const testsupport::TempDir& data, std::vector<std::string>& logs) {
    const std::string events = data.File(platform::DesktopAnalytics::FileName);
    for (int i = 0; i < 6; ++i) {
        logs.push_back(data.File("menu" + std::to_string(i) + ".jsonl"));
        auto flags = Flags(c, logs.back());
        flags.insert(flags.end(), {"--no-render", "--replay",
                                   data.Write("menu.txt", "1.0 wait net\n20.0 wait net\n20.5 quit\n")});
        const auto run = testsupport::RunHeadless(data, flags);
        if (run.ExitCode != 0) {
            ADD_FAILURE() << run.All();
            return false;
        }
        if (Lines(events).empty()) return true;
    }
    return false;
}

// Starts the game headless with `extra` and kills it with SIGKILL once its analytics log holds
// `events` events: in the middle of play, however fast this machine runs it. False when the
// run ended (or did not get there in a minute) before.
bool KillWhenLogged(const testsupport::TempDir& data, const std::vector<std::string>& extra,
                    const std::string& log, std::size_t events) {
    std::vector<std::string> args{SLAPDUEL_BINARY, "--headless",
                                  "--data-dir",    data.Str(),
                                  "--resources",   std::string(SLAPDUEL_SOURCE_DIR) + "/resources"};
    args.insert(args.end(), extra.begin(), extra.end());
    return testsupport::KillWhen(std::move(args), [&] {
        std::size_t logged = 0;
        for (const auto& call : Lines(log))
            logged += call.value("call", "") != "Initialize";
        return logged >= events;
    });
}

} // namespace

TEST(GameRunAnalytics, ALevelWonAndALevelLostShowOnTheDashboard) {
    Collector c;
    ASSERT_TRUE(c.Server.Up()) << c.Server.Stderr();
    testsupport::TempDir data;
    // A level won by the bot, then a duel lost at once (once the launch's fetches have
    // answered and started analytics: a level played before goes nowhere).
    auto won = Flags(c, data.File("won.jsonl"));
    won.insert(won.end(),
               {"--no-render", "--autoplay", "--skill", "perfect", "--seed", "3", "--levels", "1"});
    const auto play = testsupport::RunHeadless(data, won, std::chrono::seconds(240));
    ASSERT_EQ(play.ExitCode, 0) << play.All();
    auto lost = Flags(c, data.File("lost.jsonl"));
    lost.insert(lost.end(),
                {"--no-render", "--replay",
                 data.Write("lose.txt", "1.0 wait net\n5.0 tap MainMenu/PlayButton\n11.0 send LMC_GamePlay.GameLoose\n"
                                        "16.0 quit\n")});
    const auto loss = testsupport::RunHeadless(data, lost);
    ASSERT_EQ(loss.ExitCode, 0) << loss.All();
    std::vector<std::string> logs{data.File("won.jsonl"), data.File("lost.jsonl")};
    const auto played = FunnelOf(logs);
    bool someWon = false, someLost = false;
    for (const auto& [level, row] : played)
        someWon |= row.Wins > 0, someLost |= row.Fails > 0;
    ASSERT_TRUE(someWon && someLost) << testsupport::ReadFile(logs[0]) << testsupport::ReadFile(logs[1]) << loss.All();

    // Whatever a run had no time to send goes with a later launch.
    ASSERT_TRUE(LaunchUntilSent(c, data, logs));
    EXPECT_EQ(LevelFunnel(c.Server), FunnelOf(logs));
}

// The game killed with SIGKILL while it plays and sends: after the next launch every event it
// had made is counted once, but the one being handed over at the kill, and none twice.
TEST(GameRunAnalytics, AGameKilledWhilePlayingLosesNoEventAndCountsNoneTwice) {
    Collector c;
    ASSERT_TRUE(c.Server.Up()) << c.Server.Stderr();
    testsupport::TempDir data;
    auto flags = Flags(c, data.File("killed.jsonl"));
    flags.insert(flags.end(),
                 {"--no-render", "--autoplay", "--skill", "perfect", "--seed", "4", "--levels", "60"});
    ASSERT_TRUE(KillWhenLogged(data, flags, data.File("killed.jsonl"), 40))
        << "the kill comes in the middle of the run";
    std::vector<std::string> logs{data.File("killed.jsonl")};
    ASSERT_TRUE(LaunchUntilSent(c, data, logs));

    const auto made = FunnelOf(logs);
    const auto counted = LevelFunnel(c.Server);
    long madeEvents = 0, countedEvents = 0;
    for (const auto& [level, row] : made)
        madeEvents += row.Starts + row.Wins + row.Fails;
    for (const auto& [level, row] : counted) {
        countedEvents += row.Starts + row.Wins + row.Fails;
        const auto it = made.find(level);
        ASSERT_NE(it, made.end()) << "level " << level << " was never played";
        EXPECT_LE(row.Starts, it->second.Starts) << level;
        EXPECT_LE(row.Wins, it->second.Wins) << level;
        EXPECT_LE(row.Fails, it->second.Fails) << level;
    }
    EXPECT_GE(madeEvents, 20) << "the level events among the 40 logged";
    EXPECT_GE(countedEvents, madeEvents - 1) << "only the event being handed over at the kill may be missing";
}
