// The bot runs of the built game: autoplay through a whole level and balance runs from a
// save that must stay untouched; both repeat exactly with the same seed.
#include "support/GameProcess.h"

#include "engine/json/JsonRecord.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"

#include <gtest/gtest.h>
#include <regex>

using namespace testsupport;
using Halcyra::Loomcraft::SaveData;

namespace {

// Counts matches, not lines: two on one line count twice, and a pattern that begins with \n can't
// match on the first line of the text. The regex is a named local because the iterators only point
// to it.
int CountLines(const std::string& text, const std::string& pattern) {
    const std::regex re(pattern);
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

TEST(DuelAutoplay, APerfectBotCompletesALevelAndTheRunRepeats) {
    TempDir first, second;
    // Both runs take these same flags but a data directory each, so the repeat doesn't start from
    // the save the first run leaves behind.
    const std::vector<std::string> args{"--autoplay", "--skill", "perfect", "--seed", "5", "--levels", "1"};
    const auto run = RunHeadless(first, args, std::chrono::seconds(240));
    ASSERT_EQ(run.ExitCode, 0) << run.All();
    // Every slap of the bot is perfect: 36 of an 80-health opponent's, three to a duel.
    EXPECT_GE(CountLines(run.Out, R"(slap  player    Perfect  damage  36\.0)"), 9) << run.Out;
    // Three won duels make up the level, hence the nine slaps above: two slaps take 72 of 80
    // health, so each duel needs a third.
    EXPECT_EQ(CountLines(run.Out, R"(\nduel +\d+  won )"), 3) << run.Out;
    EXPECT_NE(run.Out.find("sub-level 0"), std::string::npos);
    EXPECT_NE(run.Out.find("1 level(s) completed"), std::string::npos);
    SaveData save;
    ASSERT_TRUE(engine::json::FromJsonOverwrite(ReadFile(first.File("SavedGame.json")), save));
    EXPECT_EQ(save.Level, 2);
    EXPECT_EQ(save.SubLevel, 0);
    EXPECT_GE(save.Coins, 300);

    const auto again = RunHeadless(second, args, std::chrono::seconds(240));
    ASSERT_EQ(again.ExitCode, 0) << again.All();
    // The whole output is compared, so anything that varies between runs, such as a time or the
    // data directory's path, would fail here if the game printed it.
    EXPECT_EQ(again.Out, run.Out) << "the same seed plays the same duels";
}

TEST(DuelAutoplay, TheBotBuysAndChoosesAnotherFighterBetweenDuels) {
    TempDir data;
    SaveData rich;
    // Exactly the two prices expected below, 300 for Granny and 1000 for Ninja, so neither
    // purchase depends on what the duels pay.
    rich.Coins = 1300;
    ASSERT_TRUE(Halcyra::Loomcraft::LMC_SaveSystem::WriteRecord(rich, data.File("SavedGame.json")));
    const auto run = RunHeadless(
        data, {"--autoplay", "--skill", "perfect", "--seed", "5", "--levels", "1", "--change-fighter"},
        std::chrono::seconds(240));
    ASSERT_EQ(run.ExitCode, 0) << run.All();
    // The Cowboy waits for level 3, so the second change passes him for the Ninja.
    const std::regex order(R"(\nduel +1  won [^\n]*\nfighter  Granny  bought for 300 coins\n(slap[^\n]*\n)+)"
                           R"(duel +2  won [^\n]*\nfighter  Ninja  bought for 1000 coins\n(slap[^\n]*\n)+duel +3  won )");
    // Only slap lines may stand between a purchase and the next duel's result, so each change has
    // to come straight after a finished duel.
    EXPECT_TRUE(std::regex_search(run.Out, order)) << run.Out;
    SaveData save;
    ASSERT_TRUE(engine::json::FromJsonOverwrite(ReadFile(data.File("SavedGame.json")), save));
    ASSERT_EQ(save.PlayersData.size(), 4u);
    // Entries 1 and 3 are the two fighters bought, and entry 2 is the one passed over. The size
    // check above must come first, as it keeps these indexes in range.
    EXPECT_TRUE(save.PlayersData[1].isUnlocked && save.PlayersData[3].isUnlocked && !save.PlayersData[2].isUnlocked);
    EXPECT_EQ(save.Level, 2) << "the changes cost no duel";

    const auto alone = RunHeadless(data, {"--balance", "3", "--change-fighter"});
    EXPECT_EQ(alone.ExitCode, 2);
    EXPECT_NE(alone.Err.find("--change-fighter goes with --autoplay"), std::string::npos) << alone.Err;
}

TEST(DuelBalance, ReportsEverySkillAndLeavesTheSaveAsItWas) {
    TempDir data;
    // A save from a few levels in: an opponent that has grown.
    const auto seed = RunHeadless(data, {"--autoplay", "--skill", "perfect", "--seed", "2", "--levels", "1"},
                                  std::chrono::seconds(240));
    ASSERT_EQ(seed.ExitCode, 0) << seed.All();
    const std::string before = ReadFile(data.File("SavedGame.json"));

    const auto run = RunHeadless(data, {"--balance", "40", "--seed", "11"});
    ASSERT_EQ(run.ExitCode, 0) << run.All();
    // Group 1 is the skill, 2 its win rate without the percent sign, 6 the seconds without their
    // s, and 7 a whole number.
    const std::regex row(R"((perfect|human|random) +([0-9.]+)% +([0-9.]+) +([0-9.]+) +([0-9.]+) +([0-9.]+)s +(\d+))");
    std::map<std::string, double> winRate;
    for (auto it = std::sregex_iterator(run.Out.begin(), run.Out.end(), row); it != std::sregex_iterator(); ++it) {
        winRate[(*it)[1]] = std::stod((*it)[2]);
        EXPECT_GT(std::stod((*it)[3]), 2.0) << it->str();
        EXPECT_GT(std::stod((*it)[6]), 10.0) << it->str();
        EXPECT_EQ((*it)[7], "0") << it->str();
    }
    // Rows are keyed by skill, so three entries mean that each skill was reported. This has to
    // stop the test before the lookups below, because operator[] would insert 0 for a missing
    // skill and a comparison such as human >= random could then pass unnoticed.
    ASSERT_EQ(winRate.size(), 3u) << run.Out;
    EXPECT_EQ(winRate["perfect"], 100.0);
    EXPECT_GE(winRate["perfect"], winRate["human"]);
    EXPECT_GE(winRate["human"], winRate["random"]);
    EXPECT_EQ(ReadFile(data.File("SavedGame.json")), before) << "a balance run never writes the save";

    const auto again = RunHeadless(data, {"--balance", "40", "--seed", "11"});
    // Keeps what precedes the last "balance  " and leaves the rest out of the comparison; without
    // that marker the whole text is kept. The two tables can match because the first run left the
    // save unchanged, so both start from the same state.
    auto table = [](const std::string& out) { return out.substr(0, out.rfind("balance  ")); };
    EXPECT_EQ(table(again.Out), table(run.Out));
}

TEST(DuelBalance, AFreshDataDirectoryGetsNoSaveFile) {
    TempDir data;
    const auto run = RunHeadless(data, {"--balance", "5", "--skill", "human", "--seed", "3"});
    ASSERT_EQ(run.ExitCode, 0) << run.All();
    EXPECT_NE(run.Out.find("human"), std::string::npos);
    EXPECT_EQ(run.Out.find("perfect"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(data.File("SavedGame.json")));
}

TEST(DuelAutoplay, WrongFlagsAreRefusedWithAReason) {
    TempDir data;
    const auto badSkill = RunHeadless(data, {"--autoplay", "--skill", "expert"});
    EXPECT_EQ(badSkill.ExitCode, 2);
    EXPECT_NE(badSkill.Err.find("--skill"), std::string::npos) << badSkill.Err;
    // Goes through RunGame with the data directory spelled out, so that --headless is absent and
    // the refusal has to name it.
    const auto windowed = RunGame({"--balance", "3", "--data-dir", data.Str()});
    EXPECT_EQ(windowed.ExitCode, 2);
    EXPECT_NE(windowed.Err.find("--headless"), std::string::npos) << windowed.Err;
    const auto both = RunHeadless(data, {"--autoplay", "--balance", "3"});
    EXPECT_EQ(both.ExitCode, 2);
}

} // namespace
