// The opponent's side of the level: looks, stage variants with their crowds, growth from win
// to win, and the fall-backs for saves and scenes that do not fit each other.
#include "support/GameTestRun.h"

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "game/config/LMCSettings.h"
#include "game/core/GameManager.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"
#include "game/level/LMC_GamePlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using Halcyra::Loomcraft::GameManager;
using Halcyra::Loomcraft::LMC_SaveSystem;
using Halcyra::Loomcraft::SaveData;
using Halcyra::Loomcraft::GamePlay::LMC_GamePlay;

namespace {

// The opponent's growth, single precision: value + value * percent / 100 after each win from
// the sixth on. Exact bit patterns, so a double-precision or reordered computation shows.
TEST(OpponentGrowth, FollowsTheGrowthTableInSinglePrecision) {
    // Health and SlapPower are compared bit for bit, while the Shown figures are the readable ones
    // and get a rounding tolerance.
    struct Row {
        int Win;
        float Health, SlapPower;
        double HealthShown, SlapShown; // the table's two-decimal figures
    };
    const Row rows[] = {
        {6, 0x1.7p+6f, 0x1.6p+5f, 92.00, 44.00},
        {7, 0x1.a73334p+6f, 0x1.833334p+5f, 105.80, 48.40},
        {8, 0x1.e6ae16p+6f, 0x1.a9eb86p+5f, 121.67, 53.24},
        {9, 0x1.17d74cp+7f, 0x1.d48314p+5f, 139.92, 58.56},
        {10, 0x1.41d13p+7f, 0x1.01ae7ep+6f, 160.91, 64.42},
    };
    // Each row grows from the previous row's unrounded result, so win 7 is 92 + 92 * 15 / 100 =
    // 105.80. An error in one step therefore carries into the rows after it.
    float health = 80.f, slap = 40.f;
    for (const Row& row : rows) {
        health = LMC_GamePlay::Grow(health, 15);
        slap = LMC_GamePlay::Grow(slap, 10);
        EXPECT_EQ(health, row.Health) << "win " << row.Win;
        EXPECT_EQ(slap, row.SlapPower) << "win " << row.Win;
        // Half of the last shown decimal is allowed, which ties the hex patterns above to the
        // table: 58.564 passes for 58.56.
        EXPECT_NEAR(health, row.HealthShown, 0.005) << "win " << row.Win;
        EXPECT_NEAR(slap, row.SlapShown, 0.005) << "win " << row.Win;
    }
}

// Builds a level by hand around one LMC_GamePlay. A test edits the save first, then calls Build,
// adjusts the lists if it needs to, and calls Activate last, because the level reads the save and
// the lists on activation. The raw pointers only observe the scene's objects; the fixture deletes
// none of them.
class Opponent : public ::testing::Test {
protected:
    testsupport::GameTestRun Run;
    engine::GameObject* Panel = nullptr;
    engine::GameObject* Stage = nullptr;
    LMC_GamePlay* Level = nullptr;
    std::vector<engine::GameObject*> Skins, Crowds, Players;

    // The empty scene gives the objects from Build a place to live, and the game is initialised
    // here so that test bodies can write to SaveData::Instance straight away.
    Opponent() {
        Run.Engine->Services.Scenes.Register("Bare", [](engine::Scene&) {});
        Run.Engine->Services.Scenes.LoadSceneNow("Bare");
        GameManager::Instance().InitializeGame();
    }

    // A level panel with `skins` looks, two stages and three characters, not yet active.
    void Build(int skins = 7, int stages = 2) {
        Panel = engine::GameObject::Create("LevelPanel");
        // Switched off before the component is added, so that nothing tied to activation runs
        // while the lists below are still being filled.
        Panel->SetActive(false);
        Level = &Panel->AddComponent<LMC_GamePlay>();
        Stage = engine::GameObject::Create("Stage", Panel);
        Level->EnvObj = Stage;
        // The fixture's list and the level's are filled in step, so an index from ShownSkin is
        // also an index into AiSkins and can be compared with the saved counter.
        for (int i = 0; i < skins; ++i) {
            Skins.push_back(engine::GameObject::Create("Look" + std::to_string(i), Panel));
            Level->AiSkins.push_back(Skins.back());
        }
        for (int i = 0; i < stages; ++i) {
            Crowds.push_back(engine::GameObject::Create("Crowd" + std::to_string(i), Panel));
            Level->Crowds.push_back(Crowds.back());
            // Stage 0 sits at x = 10 and stage 1 at x = 20, so the position alone tells which
            // variant was taken, and neither is mistaken for an unmoved stage at 0.
            Level->EnvPos.push_back({static_cast<float>(10 * (i + 1)), 0.f});
        }
        for (int i = 0; i < 3; ++i) {
            Players.push_back(engine::GameObject::Create("Fighter" + std::to_string(i), Panel));
            Level->Players.push_back({Players.back()});
        }
        Level->DeactivateOnStart = true;
    }
    void Activate() { Panel->SetActive(true); }
    // Ends the duel with a win and starts the next one on the same controller object.
    void WinAndReactivate() {
        // The win has to come while the panel is still active. Switching it off and on afterwards
        // makes the same component set up the next duel from the updated save.
        Level->GameWin();
        Panel->SetActive(false);
        Panel->SetActive(true);
    }
    // Index of the look that is switched on, or -1 when none is. It reads each object's own flag,
    // and a second active look fails the test instead of being passed over.
    int ShownSkin() const {
        int shown = -1;
        for (std::size_t i = 0; i < Skins.size(); ++i)
            if (Skins[i]->ActiveSelf()) {
                EXPECT_EQ(shown, -1) << "two looks shown";
                shown = static_cast<int>(i);
            }
        return shown;
    }
};

TEST_F(Opponent, ActivationShowsTheSavedLookAndAStageWithItsOwnCrowd) {
    SaveData::Instance->AiObjectCounter = 4;
    Build();
    // Either stage is a valid outcome of one activation, so it is repeated to give a mismatched
    // stage and crowd more chances to show.
    for (int run = 0; run < 20; ++run) {
        Activate();
        EXPECT_EQ(ShownSkin(), 4);
        // If crowd 0 is off, crowd 1 is assumed here; the next check confirms that the two really
        // differ.
        const int crowd = Crowds[0]->ActiveSelf() ? 0 : 1;
        EXPECT_NE(Crowds[0]->ActiveSelf(), Crowds[1]->ActiveSelf()) << "exactly one crowd";
        EXPECT_FLOAT_EQ(Stage->WorldPosition().X, Level->EnvPos[static_cast<std::size_t>(crowd)].X)
            << "the stage and its crowd share the variant";
        Panel->SetActive(false);
    }
}

TEST_F(Opponent, ActivationTakesTheOpponentsStrengthFromTheSave) {
    // Both numbers are exact in binary and differ from the usual 80 and 40, so exact comparison
    // works and a default left in place would show.
    SaveData::Instance->AiHealth = 123.5f;
    SaveData::Instance->AiSlapPower = 55.25f;
    Build();
    Activate();
    EXPECT_EQ(LMC_GamePlay::aiHealth, 123.5f);
    EXPECT_EQ(LMC_GamePlay::aiSlapPower, 55.25f);
}

TEST_F(Opponent, SevenWinsBringTheLookBackToTheFirstAndStrengthGrowsFromTheSixth) {
    Build();
    Activate();
    // With seven looks the index after a win is win % 7: win 6 shows look 6, win 7 returns to 0
    // and win 8 gives 1.
    const int looks[] = {1, 2, 3, 4, 5, 6, 0, 1};
    for (int win = 1; win <= 8; ++win) {
        WinAndReactivate();
        EXPECT_EQ(SaveData::Instance->AiObjectCounter, looks[win - 1]) << "win " << win;
        EXPECT_EQ(ShownSkin(), looks[win - 1]) << "win " << win;
        // The counter runs 4, 3, 2, 1, 0 over the first five wins and then stays at 0. Win 5 only
        // brings it to 0; win 6 is the first to find it there and grow the opponent.
        EXPECT_EQ(SaveData::Instance->AiIncreaseCounter, std::max(0, 5 - win)) << "win " << win;
        if (win <= 5) {
            EXPECT_EQ(SaveData::Instance->AiHealth, 80.f) << "win " << win;
            EXPECT_EQ(SaveData::Instance->AiSlapPower, 40.f) << "win " << win;
        }
    }
    // Win 8 is the third growth: health goes 80, 92, 105.80, 121.67 and slap power 40, 44, 48.40,
    // 53.24. The bits match the growth table's row for win 8.
    EXPECT_EQ(SaveData::Instance->AiHealth, 0x1.e6ae16p+6f) << "after win 8";
    EXPECT_EQ(SaveData::Instance->AiSlapPower, 0x1.a9eb86p+5f) << "after win 8";
}

TEST_F(Opponent, ASaveWithNoWinsLeftToWaitGrowsTheOpponentAtTheNextWin) {
    SaveData::Instance->AiIncreaseCounter = 0;
    Build();
    Activate();
    Level->GameWin();
    EXPECT_EQ(SaveData::Instance->AiHealth, 92.f);
    EXPECT_EQ(SaveData::Instance->AiSlapPower, 44.f);
    EXPECT_EQ(SaveData::Instance->AiIncreaseCounter, 0);
}

TEST_F(Opponent, TheGrowthIsSavedAndTheDefeatedOpponentKeepsItsStrength) {
    SaveData::Instance->AiIncreaseCounter = 0;
    Build();
    Activate();
    Level->GameWin();
    EXPECT_EQ(LMC_GamePlay::aiHealth, 92.f) << "next duel's opponent";
    // Reads the file from disk rather than the object in memory, which shows that GameWin itself
    // wrote the grown values.
    const std::string file = testsupport::ReadFile(Run.SavePath());
    EXPECT_NE(file.find("\"AiHealth\": 92.0"), std::string::npos) << file;
    EXPECT_NE(file.find("\"AiSlapPower\": 44.0"), std::string::npos) << file;
}

TEST_F(Opponent, ASavedLookTheSceneDoesNotHaveFallsBackToTheFirstWithALogLine) {
    // Seven looks have indices 0 to 6, so 9 is out of range.
    SaveData::Instance->AiObjectCounter = 9;
    Build();
    engine::LogCapture log;
    Activate();
    EXPECT_EQ(ShownSkin(), 0);
    EXPECT_EQ(LMC_GamePlay::AiNo, 0);
    EXPECT_TRUE(log.Contains("saved look 9 is not one of the 7 opponent looks"));
    Level->GameWin();
    // Counted from the look shown, 0 + 1 = 1; counting from the saved 9 would give 10, or 3 after
    // wrapping at seven.
    EXPECT_EQ(SaveData::Instance->AiObjectCounter, 1) << "the cycle goes on from the look shown";
}

TEST_F(Opponent, AStageListShorterThanTwoFallsBackToTheFirstStage) {
    Build(7, 1);
    engine::LogCapture log;
    // Repeated because a choice still made between two variants could land on the only stage by
    // luck in a single run.
    for (int run = 0; run < 10; ++run) {
        Activate();
        EXPECT_TRUE(Crowds[0]->ActiveSelf());
        EXPECT_FLOAT_EQ(Stage->WorldPosition().X, 10.f);
        Panel->SetActive(false);
    }
}

TEST_F(Opponent, AnOpponentWithoutLooksOrStagesStillFights) {
    Build(0, 0);
    engine::LogCapture log;
    Activate();
    Level->GameWin();
    // The counter still moves from 0 to 1 with an empty look list, so advancing it must not depend
    // on dividing by the list's size.
    EXPECT_EQ(SaveData::Instance->AiObjectCounter, 1);
    EXPECT_TRUE(log.Contains("no stage positions or crowds"));
}

TEST_F(Opponent, TheChosenCharacterAloneIsShownAndABadChoiceFallsBackToTheFirst) {
    Build();
    GameManager::Instance().CurrentPlayer = 2;
    Activate();
    EXPECT_FALSE(Players[0]->ActiveSelf());
    EXPECT_FALSE(Players[1]->ActiveSelf());
    EXPECT_TRUE(Players[2]->ActiveSelf());
    EXPECT_EQ(Level->currentPlayerObj.Get(), Players[2]);

    // The choice is applied on activation, so the panel goes off and on again. Character 2, shown
    // a moment ago, must also be hidden when the fall-back picks character 0.
    Panel->SetActive(false);
    GameManager::Instance().CurrentPlayer = 5;
    engine::LogCapture log;
    Activate();
    EXPECT_TRUE(Players[0]->ActiveSelf());
    EXPECT_FALSE(Players[2]->ActiveSelf());
    EXPECT_TRUE(log.Contains("character 5 is not one of the 3 playable characters"));
}

TEST_F(Opponent, RandomSpawnWithoutSpawnPointsLeavesTheCharacterWhereItIs) {
    Build();
    Level->RandomSpawn = true;
    // A position away from the origin, so that a character reset to zero would be noticed.
    Players[0]->Local.LocalPosition = {3.f, 4.f};
    engine::LogCapture log;
    Activate();
    EXPECT_FLOAT_EQ(Players[0]->WorldPosition().X, 3.f);
    EXPECT_TRUE(log.Contains("no spawn points"));
}

TEST_F(Opponent, RandomSpawnPlacesTheCharacterAtOneOfTheSpawnPoints) {
    Build();
    Level->RandomSpawn = true;
    for (int i = 0; i < 2; ++i) {
        auto* point = engine::GameObject::Create("Spawn" + std::to_string(i), Panel);
        point->Local.LocalPosition = {100.f + 100.f * static_cast<float>(i), -5.f};
        // Both points share the rotation, so it can be checked whichever one is picked, while x =
        // 100 or 200 tells them apart.
        point->Local.LocalRotation = 30.f;
        Level->SpawnPoints.push_back(point);
    }
    Activate();
    const float x = Players[0]->WorldPosition().X;
    EXPECT_TRUE(x == 100.f || x == 200.f) << x;
    EXPECT_FLOAT_EQ(Players[0]->WorldRotation(), 30.f);
}

TEST_F(Opponent, NoCharactersIsAnErrorAndTheDuelGoesOn) {
    Build();
    // Empties only the level's list; the character objects stay in the scene.
    Level->Players.clear();
    Halcyra::Shared::SharedUtils::EnableLogs = true;
    engine::LogCapture log;
    Activate();
    EXPECT_TRUE(log.Contains("Loomcraft: No Players have been assigned in the inspector !"));
    Level->GameWin();
    EXPECT_EQ(SaveData::Instance->SubLevel, 0) << "the sub-level system is off by default";
    EXPECT_EQ(SaveData::Instance->Coins, 100);
}

TEST_F(Opponent, TheLevelCompleteAdIsTriedOnWinsOneFourAndSevenOfOneControllerObject) {
    // Fresh settings define no LevelComplete placement, so each attempt at the ad leaves a log
    // line, and the test counts attempts by that line.
    Halcyra::Loomcraft::LMCSettings::SetInstance(std::make_unique<Halcyra::Loomcraft::LMCSettings>());
    Halcyra::Shared::SharedUtils::EnableLogs = true;
    Build();
    Activate();
    engine::LogCapture log;
    std::vector<int> tried;
    for (int win = 1; win <= 7; ++win) {
        const int before = log.Count("Placement not defined for LevelComplete in LMCSettings !");
        Level->GameWin();
        // Lets time pass before counting, so an attempt made shortly after the win is still
        // credited to it and not to the next one.
        Run.Engine->Advance(0.1);
        if (log.Count("Placement not defined for LevelComplete in LMCSettings !") > before) tried.push_back(win);
        Panel->SetActive(false);
        Panel->SetActive(true);
    }
    // Every third win starting with the first. The panel is only switched off and on between wins,
    // so the count has to survive reactivation of the same object.
    EXPECT_EQ(tried, (std::vector<int>{1, 4, 7}));
}

} // namespace
