// The level frame driven from outside: the real game started in the gameplay scene, duels
// decided by an input script, progress checked in the save file across runs.
#include "support/GameProcess.h"

#include "engine/json/JsonRecord.h"
#include "game/core/SaveData.h"

#include <gtest/gtest.h>

using namespace testsupport;
using Halcyra::Loomcraft::SaveData;

namespace {

// One run of the level panel in which the script reports `verb` ("GameWin" or "GameLoose")
// after the start counter, and quits once the end dialog has had its time.
GameRun PlayOneDuel(const TempDir& data, const std::string& verb, const std::string& script = "duel.txt") {
    const std::string path = data.Write(script, "# the menu's play control, then decide the duel as a fighter would report it\n"
                                                "0.2  send  LMC_MainMenu.PlayGame\n"
                                                "5.0  send  LMC_GamePlay." + verb + "\n"
                                                "5.0  send  LMC_GamePlay." + verb + "\n"
                                                "9.0  quit\n");
    return RunHeadless(data, {"--scene", "GamePlay", "--replay", path});
}

SaveData ReadSave(const TempDir& data) {
    SaveData save;
    auto read = engine::json::FromJsonOverwrite(ReadFile(data.File("SavedGame.json")), save);
    EXPECT_TRUE(read) << read.Error();
    return save;
}

TEST(LevelAcrossRuns, ThreeWonDuelsCompleteALevelAndEachPaysOnce) {
    TempDir data;
    for (int duel = 1; duel <= 3; ++duel) {
        SCOPED_TRACE("duel " + std::to_string(duel));
        auto run = PlayOneDuel(data, "GameWin");
        ASSERT_EQ(run.ExitCode, 0) << run.All();
        const SaveData save = ReadSave(data);
        EXPECT_EQ(save.Level, duel < 3 ? 1 : 2);
        EXPECT_EQ(save.SubLevel, duel < 3 ? duel : 0);
        EXPECT_EQ(save.Coins, duel * 110) << "100 per win and a level-1 reward of 10; the second report is ignored";
        EXPECT_EQ(save.AiObjectCounter, duel);
        EXPECT_EQ(save.AiIncreaseCounter, 5 - duel);
    }
}

TEST(LevelAcrossRuns, ALostDuelKeepsTheSubLevelAndPaysTheBaseReward) {
    TempDir data;
    ASSERT_EQ(PlayOneDuel(data, "GameWin").ExitCode, 0);
    auto run = PlayOneDuel(data, "GameLoose");
    ASSERT_EQ(run.ExitCode, 0) << run.All();
    const SaveData save = ReadSave(data);
    EXPECT_EQ(save.Level, 1);
    EXPECT_EQ(save.SubLevel, 1);
    EXPECT_EQ(save.Coins, 110 + 10);
    EXPECT_EQ(save.AiObjectCounter, 1);
    EXPECT_EQ(run.All().find("Save file modification detected"), std::string::npos) << run.All();
}

TEST(LevelAcrossRuns, TheLevelAsksForItsAdsThroughTheGuards) {
    TempDir data;
    auto run = PlayOneDuel(data, "GameWin");
    ASSERT_EQ(run.ExitCode, 0) << run.All();
    // The mediation controller is not initialised in a desktop run: every request says so.
    EXPECT_NE(run.All().find("Loomcraft: Fairhaul Instance Not Initialized !"), std::string::npos) << run.All();
    EXPECT_NE(run.All().find("Native services: store review prompt"), std::string::npos)
        << "the first finished duel of a run asks for a rating\n"
        << run.All();
}

} // namespace
