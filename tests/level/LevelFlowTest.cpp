// The level frame played through the real gameplay scene: wins and losses reported through
// the game manager, sub-levels, coins, the rating prompt, pause and the revive offer.
#include "LevelFixture.h"

#include "engine/app/InputScript.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/config/LMCSettings.h"
#include "game/scenes/LMC_InterfaceController.h"
#include "game/scenes/LMC_SFXController.h"
#include "engine/audio/AudioSource.h"

#include <limits>

namespace leveltest {
namespace {

// Plays duels in the real gameplay scene by reporting their end to GameManager or to the level
// controller, stepping engine time, and reading the save, the texts and the visible panels.
// GameManager and the save outlive a scene load, while the level controller does not, so Level()
// has to be asked again after a button that reloads. Such a button takes effect at the end of a
// frame, and StartLevelPanelNow then leads from the main menu to the level panel. TextOf answers
// with a marker text for a null object or one without text, so a wrong path fails a comparison.
std::string TextOf(engine::GameObject* object) {
    auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
    return text ? text->GetText() : "<no text>";
}

TEST_F(LevelScene, ThreeWinsOfAFreshSaveCompleteTheFirstLevel) {
    LoadLevel();
    ASSERT_EQ(Save().Level, 1);
    const int coinsBefore = Save().Coins;
    int rewards = 0;
    for (int win = 1; win <= 3; ++win) {
        SCOPED_TRACE("win " + std::to_string(win));
        GameManager::Instance().GameWin();
        // The counter rises with the report itself, before any delay: 1, 2, 3. Only when the
        // dialog comes up after the third win does SubLevel drop to 0 and Level go from 1 to 2.
        EXPECT_EQ(Save().SubLevel, win == 3 ? 3 : win) << "the win itself counts the sub-level";
        EXPECT_FALSE(Shown("GameWinDialogue")) << "the dialog waits for the fall to play out";
        Eng().Advance(Level().GameWinDelay + 0.1);
        EXPECT_TRUE(Shown("GameWinDialogue"));
        EXPECT_EQ(Shown("GameWinDialogue/Window/Header/SubLevelWinTitle"), win < 3);
        EXPECT_EQ(Shown("GameWinDialogue/Window/Header/LevelCompleteTitle"), win == 3);
        EXPECT_EQ(Save().Level, win < 3 ? 1 : 2);
        EXPECT_EQ(Save().SubLevel, win < 3 ? win : 0);
        // Has to be read before the button is pressed, because the reward belongs to this scene's
        // controller and the next scene brings a new one.
        rewards += Level().rewardAmount;
        EXPECT_EQ(TextOf(Find("RewardPanel/RewardText")), std::to_string(Level().rewardAmount));
        Press("GameWinDialogue/Window/NextButton");
        Eng().Frame();
        Eng().Frame();
        slapduel::StartLevelPanelNow(); // the fresh scene opens on the main menu
    }
    // The third win raises the level to 2 but is still paid as a level 1 duel. With a base of 10
    // the rewards come to 30, and with the three win credits the save gains 330.
    EXPECT_EQ(rewards, 3 * Level().GameReward.BaseAmount) << "all three duels were level 1";
    EXPECT_EQ(Save().Coins, coinsBefore + 300 + rewards) << "100 coins per win on top of the reward";
    EXPECT_EQ(TextOf(Find("HUD/SubLevelPanel/SubCurrentLevel")), "2");
    EXPECT_EQ(TextOf(Find("HUD/SubLevelPanel/SubNextLevel")), "3");
}

TEST_F(LevelScene, TheWinCreditIsPaidWithTheRewardSystemOff) {
    LoadLevel();
    // With the reward off only the flat credit is left. A fresh save holds no coins, so the total
    // is exactly 100.
    Level().EnableRewardSystem = false;
    GameManager::Instance().GameWin();
    Eng().Advance(3.0);
    EXPECT_EQ(Save().Coins, 100);
    EXPECT_FALSE(Shown("RewardPanel"));
}

TEST_F(LevelScene, ALossChangesNeitherLevelNorSubLevel) {
    LoadLevel([](SaveData& save) {
        save.Level = 4;
        save.SubLevel = 2;
    });
    const int coins = Save().Coins;
    GameManager::Instance().GameLoose();
    Eng().Advance(Level().GameLooseDelay + 0.1);
    EXPECT_TRUE(Shown("GameLooseDialogue"));
    EXPECT_FALSE(Shown("GameWinDialogue"));
    EXPECT_EQ(Save().Level, 4);
    EXPECT_EQ(Save().SubLevel, 2);
    EXPECT_EQ(Save().AiObjectCounter, 0) << "a loss does not change the opponent";
    // A win multiplies the base by the level, but a loss does not: with a base of 10, level 4
    // still pays 10 here and not 40.
    EXPECT_EQ(Save().Coins, coins + Level().GameReward.BaseAmount) << "a lost duel pays the base amount";

    // The same sub-level is replayed.
    Press("GameLooseDialogue/Window/RetryButton");
    Eng().Frame();
    Eng().Frame();
    slapduel::StartLevelPanelNow(); // the fresh scene opens on the main menu
    // This is a new controller after the reload, so its numbers were taken from the save.
    EXPECT_EQ(Level().currentSublevel, 2);
    EXPECT_EQ(Level().currentLevel, 4);
}

TEST_F(LevelScene, OnlyTheFirstEndReportOfADuelIsPlayedOut) {
    LoadLevel();
    GameManager::Instance().GameWin();
    // The later reports arrive before any time has passed, with the first one still waiting for
    // its dialog. They must not count a play, pay coins or advance the opponent a second time.
    GameManager::Instance().GameLoose(); // both fighters fell
    GameManager::Instance().GameWin();
    Eng().Advance(3.0);
    EXPECT_TRUE(Shown("GameWinDialogue"));
    EXPECT_FALSE(Shown("GameLooseDialogue"));
    EXPECT_EQ(GameManager::Instance().PlayCount, 1);
    EXPECT_EQ(Save().SubLevel, 1);
    EXPECT_EQ(Save().Coins, 100 + Level().rewardAmount);
    EXPECT_EQ(Save().AiObjectCounter, 1) << "the opponent advanced once";
}

TEST_F(LevelScene, AFinishedLevelStillOnTheSaveIsCompletedByTheNextWin) {
    // The game ended between the last sub-level's win and its dialog.
    LoadLevel([](SaveData& save) { save.SubLevel = 3; });
    // Three of three sub-levels are done, so the bar is full before the duel starts.
    EXPECT_FLOAT_EQ(Find("HUD/SubLevelPanel/Progress/Fill")->GetComponent<engine::Image>()->FillAmount, 1.f);
    // The save already stands at 3, so this win must not push it to a fourth sub-level. It
    // finishes the level instead, giving level 2 and sub-level 0.
    GameManager::Instance().GameWin();
    Eng().Advance(3.0);
    EXPECT_TRUE(Shown("GameWinDialogue/Window/Header/LevelCompleteTitle"));
    EXPECT_EQ(Save().Level, 2);
    EXPECT_EQ(Save().SubLevel, 0);
}

TEST_F(LevelScene, PauseHoldsTheWinDialogBackWhileTheStartCounterRunsOn) {
    LoadLevel();
    EXPECT_EQ(TextOf(Find("StartCounter")), "3");
    GameManager::Instance().GameWin();
    // Press raises OnClick directly and does not ask whether the button is visible. That is why it
    // works here, although the pause control appears only after the start counter.
    Press("HUD/PauseButton");
    EXPECT_TRUE(Shown("PauseDialogue"));
    EXPECT_FLOAT_EQ(engine::Time::Scale(), Halcyra::Loomcraft::LMCSettings::GetPauseTimeScale());

    Eng().Advance(1.0);
    EXPECT_EQ(TextOf(Find("StartCounter")), "2");
    Eng().Advance(2.0);
    EXPECT_EQ(TextOf(Find("StartCounter")), "GO");
    Eng().Advance(1.0);
    EXPECT_FALSE(Shown("StartCounter")) << "the counter runs on real time";
    // Six real seconds have now passed since the win. The dialog stays away only as long as six
    // seconds at the pause scale add up to less than GameWinDelay.
    Eng().Advance(2.0);
    EXPECT_FALSE(Shown("GameWinDialogue")) << "the win delay runs on game time";

    Press("PauseDialogue/Window/ResumeButton");
    EXPECT_FALSE(Shown("PauseDialogue"));
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 1.f);
    // A full delay is enough from here, however much of it already ran at the slow pause scale.
    Eng().Advance(Level().GameWinDelay);
    EXPECT_TRUE(Shown("GameWinDialogue"));
}

TEST_F(LevelScene, TheStartCounterCountsDownOnRealTimeAndSaysGo) {
    LoadLevel();
    int completed = 0;
    GameManager::Instance().OnStartCounterCompleted.Subscribe([&] { ++completed; });
    // Stops game time altogether, so a counter that ran on it would stay at 3.
    engine::Time::SetScale(0.f);
    const char* expected[] = {"3", "2", "1", "GO"};
    for (int second = 0; second < 4; ++second) {
        // Each text is checked at the start of its second: 3 at 0 s, 2 at 1 s, 1 at 2 s and GO at
        // 3 s. The last Advance reaches 4 s, where the counter is gone.
        EXPECT_EQ(TextOf(Find("StartCounter")), expected[second]) << "second " << second;
        EXPECT_TRUE(Shown("StartCounter"));
        Eng().Advance(1.0);
    }
    EXPECT_FALSE(Shown("StartCounter"));
    EXPECT_EQ(completed, 1);
    // The finished state is -1, not 0; it is reached once GO has been taken away.
    EXPECT_EQ(Level().startCounter, -1);
}

TEST_F(LevelScene, PauseHoldsTheMusicWhereItIsAndResumeGoesOn) {
    LoadLevel();
    auto* sound = Halcyra::Loomcraft::LMC_SFXController::Instance();
    ASSERT_NE(sound, nullptr) << "a run started in the level panel has its sound controller";
    auto* music = sound->BGAudioSource.Get();
    ASSERT_NE(music, nullptr);
    // The clip is set and started by hand, so there is certainly music for the pause to hold.
    music->Clip = sound->GamePlayMusic;
    music->Play();
    ASSERT_TRUE(music->IsPlaying());
    Level().PauseGame();
    EXPECT_TRUE(music->IsPaused());
    EXPECT_EQ(sound->SFXAudioSource->Clip, sound->ButtonPress) << "the pause control clicks";
    Level().ResumeGame();
    EXPECT_FALSE(music->IsPaused());
    EXPECT_TRUE(music->IsPlaying());
}

TEST_F(LevelScene, PausingTwiceAndResumingOnceLeavesTheGameRunning) {
    LoadLevel();
    Level().PauseGame();
    // The second pause finds the scale already lowered. If it remembered that as the scale to
    // return to, the single resume would leave the game slow.
    Level().PauseGame();
    Level().ResumeGame();
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 1.f);
    EXPECT_FALSE(Shown("PauseDialogue"));
}

TEST_F(LevelScene, TheReviveBarRunsOutOverItsCountdownAndTheControlGoesASecondLater) {
    LoadLevel();
    auto& level = Level();
    ASSERT_EQ(level.ReviveCountdown, 5);
    GameManager::Instance().GameLoose();
    Find("GameLooseDialogue/Window/ReviveButton")->SetActive(true); // as when a rewarded video is ready
    level.StartReviveCountdown();
    auto* fill = Find("GameLooseDialogue/Window/ReviveButton/ReviveFill")->GetComponent<engine::Image>();
    const float expected[] = {1.f, 0.8f, 0.6f, 0.4f, 0.2f, 0.f};
    // Shifts the samples to 0.5, 1.5 and so on up to 5.5 s, halfway between the steps of the bar,
    // so small rounding in the time steps cannot change a result.
    Eng().Advance(0.5);
    for (int second = 0; second <= 5; ++second) {
        // The bar loses a fifth each second: at 2 s it is 1 - 2/5 = 0.6. It is empty at 5 s, yet
        // the control stays until 6 s.
        EXPECT_NEAR(fill->FillAmount, expected[second], 1e-6) << "at " << second << " s";
        // ActiveSelf asks about the control alone, so the answer does not depend on the dialog
        // above it having opened yet.
        EXPECT_TRUE(Find("GameLooseDialogue/Window/ReviveButton")->ActiveSelf()) << "at " << second << " s";
        Eng().Advance(1.0);
    }
    EXPECT_FALSE(Find("GameLooseDialogue/Window/ReviveButton")->ActiveSelf()) << "gone at 6 s";
    EXPECT_EQ(level.reviveCounter, -1);
}

TEST_F(LevelScene, PausingFreezesTheReviveBar) {
    LoadLevel();
    Find("GameLooseDialogue")->SetActive(true);
    Find("GameLooseDialogue/Window/ReviveButton")->SetActive(true);
    Level().StartReviveCountdown();
    Eng().Advance(1.5);
    Level().PauseGame();
    // PauseGame sets the scale from the settings, which need not be 0. Forcing 0 keeps the ten
    // seconds below from adding any game time.
    engine::Time::SetScale(0.f);
    Eng().Advance(10.0);
    EXPECT_EQ(Level().reviveCounter, 4);
    Level().ResumeGame();
    Eng().Advance(1.0);
    // Game time stands at 1.5 + 1.0 = 2.5 s, so two steps were taken from 5. The ten paused
    // seconds count for nothing.
    EXPECT_EQ(Level().reviveCounter, 3);
}

TEST_F(LevelScene, NoReviveIsOfferedWithoutAPositiveCountdown) {
    LoadLevel();
    engine::LogCapture log;
    Level().ReviveCountdown = 0;
    Find("GameLooseDialogue/Window/ReviveButton")->SetActive(true);
    // With nothing to count, the start itself has to hide the control that was just shown and log
    // the reason once.
    Level().StartReviveCountdown();
    Eng().Advance(2.0);
    EXPECT_FALSE(Find("GameLooseDialogue/Window/ReviveButton")->ActiveSelf());
    EXPECT_EQ(log.Count("ReviveCountdown is 0"), 1);
}

TEST_F(LevelScene, TheRatingPromptComesOnTheFirstAndEveryRateCounterthDuel) {
    LoadLevel();
    auto& gm = GameManager::Instance();
    const int every = Level().RateCounter;
    ASSERT_GT(every, 0);
    std::vector<int> promptedAt;
    // Runs one duel past two full rounds, so the prompt is due three times. If every were 3, duels
    // 0 to 6 would be played and 0, 3 and 6 would prompt.
    for (int duel = 0; duel < 2 * every + 1; ++duel) {
        const int before = Native->StoreReviewRequests();
        // Wins and losses alternate because both count towards the prompt.
        if (duel % 2 == 0) gm.GameWin();
        else gm.GameLoose();
        // No time has been advanced since the report, so the request has to be made by the report
        // itself and not by the dialog that follows it.
        if (Native->StoreReviewRequests() > before) promptedAt.push_back(duel);
        Press(duel % 2 == 0 ? "GameWinDialogue/Window/NextButton" : "GameLooseDialogue/Window/RetryButton");
        Eng().Frame();
        Eng().Frame();
        slapduel::StartLevelPanelNow(); // the fresh scene opens on the main menu
    }
    EXPECT_EQ(promptedAt, (std::vector<int>{0, every, 2 * every}));
    // The count lives in GameManager and therefore keeps growing across the scene loads of the
    // loop.
    EXPECT_EQ(gm.PlayCount, 2 * every + 1);
}

TEST_F(LevelScene, ARateCounterOfZeroSkipsThePromptWithOneWarning) {
    LoadLevel();
    engine::LogCapture log;
    auto& level = Level();
    level.RateCounter = 0;
    level.GameWin();
    // Without clearing the flag the loss would be ignored as a second report of the same duel. Now
    // both count, which gives two plays but still a single warning.
    level.GameEnded = false;
    level.GameLoose();
    EXPECT_EQ(Native->StoreReviewRequests(), 0);
    EXPECT_EQ(log.Count("RateCounter is 0"), 1);
    EXPECT_EQ(GameManager::Instance().PlayCount, 2);
}

TEST_F(LevelScene, TheEndDialogsLoadTheGamePlaySceneAfresh) {
    LoadLevel();
    for (const char* control : {"GameWinDialogue/Window/MenuButton", "GameWinDialogue/Window/NextButton",
                                "GameLooseDialogue/Window/MenuButton", "GameLooseDialogue/Window/RetryButton",
                                "PauseDialogue/Window/RestartButton", "ExitDialogue/Window/YesButton"}) {
        SCOPED_TRACE(control);
        // A handle can be asked whether its object still lives, which a plain reference to the old
        // controller could not answer after the reload.
        engine::Handle<LMC_GamePlay> before(&Level());
        // The dialogs were never opened; Press needs only the button object, not a visible one.
        // The menu buttons load GamePlay as well, because the main menu is part of that scene.
        Press(control);
        Eng().Frame();
        slapduel::StartLevelPanelNow(); // the fresh scene opens on the main menu
        EXPECT_EQ(Eng().Services.Scenes.ActiveSceneName(), "GamePlay");
        EXPECT_FALSE(before.IsLive()) << "a new scene, a new controller";
        EXPECT_NE(engine::World::Current().FindObjectOfType<LMC_GamePlay>(), nullptr);
    }
}

// The reward panel shows every coin the duel paid, counted up, with the reward (the level's set
// figure) in the breakdown under it.
TEST_F(LevelScene, TheRewardPanelCountsUpToEveryCoinTheDuelPaid) {
    // Paid is what the whole duel brings, Reward only the part without the win credit. On level 4
    // a win pays 100 + 4 * 10 = 140, while a loss on level 3 pays the plain 10.
    struct Row {
        const char* Case;
        int Level;
        bool Win;
        int Paid;
        const char* Reward;
        const char* Breakdown;
    };
    const Row rows[] = {{"a win on level 1", 1, true, 110, "10", "WIN 100 + BONUS"},
                        {"a win on level 4", 4, true, 140, "40", "WIN 100 + BONUS"},
                        {"a loss", 3, false, 10, "10", "BONUS"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Case);
        LoadLevel([&](SaveData& save) {
            save.Level = row.Level;
            save.Coins = 5;
        });
        if (row.Win) GameManager::Instance().GameWin();
        else GameManager::Instance().GameLoose();
        // Lands while the total is still counting up: the panel is already open but must show less
        // than the full sum. One more second lets it finish.
        Eng().Advance(2.6);
        ASSERT_TRUE(Shown("RewardPanel"));
        const int shownEarly = std::stoi(TextOf(Find("RewardPanel/TotalText")));
        EXPECT_LT(shownEarly, row.Paid) << "it counts up";
        Eng().Advance(1.0);
        EXPECT_EQ(TextOf(Find("RewardPanel/TotalText")), std::to_string(row.Paid));
        // The save started with 5 coins, so a win on level 1 leaves 115 there while the panel
        // shows 110. The panel counts the duel's coins, not the balance.
        EXPECT_EQ(Save().Coins, 5 + row.Paid);
        EXPECT_EQ(TextOf(Find("RewardPanel/RewardText")), row.Reward);
        EXPECT_EQ(TextOf(Find("RewardPanel/Breakdown")), row.Breakdown);
    }
}

TEST_F(LevelScene, RestartInThePauseDialogStartsTheDuelAgain) {
    LoadLevel();
    // Goes past the four seconds of the start counter, so a counter seen after the restart must
    // belong to the new duel.
    Eng().Advance(5.0);
    engine::Handle<LMC_GamePlay> before(&Level());
    Press("HUD/PauseButton");
    Press("PauseDialogue/Window/RestartButton");
    // StartLevelPanelNow is left out on purpose in this test: a restart has to reach the level
    // panel by itself and not stop at the main menu.
    Eng().Frame(); // the scene is loaded afresh at the end of the frame
    Eng().Frame();
    EXPECT_FALSE(before.IsLive());
    auto* ui = Halcyra::Loomcraft::LMC_InterfaceController::Instance();
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(ui->GamePlay->ActiveSelf()) << "the fresh scene opens on the level panel";
    EXPECT_FALSE(ui->MainMenu->ActiveSelf());
    EXPECT_FALSE(Level().IsPaused());
    EXPECT_FALSE(Shown("PauseDialogue"));
    EXPECT_TRUE(Shown("StartCounter")) << "a new duel, counted in";
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 1.f);
}

TEST_F(LevelScene, ThePauseControlIsOfferedOnceTheStartCounterHasFinished) {
    LoadLevel();
    EXPECT_FALSE(Shown("HUD/PauseButton"));
    // The checks at 3.9 s and 4.1 s enclose the end of the counter, which shows 3, 2, 1 and GO for
    // a second each.
    Eng().Advance(3.9);
    EXPECT_FALSE(Shown("HUD/PauseButton"));
    Eng().Advance(0.2);
    EXPECT_TRUE(Shown("HUD/PauseButton"));
}

TEST_F(LevelScene, ThePauseMenuAsksBeforeLeaving) {
    LoadLevel();
    Press("HUD/PauseButton");
    Press("PauseDialogue/Window/MenuButton");
    EXPECT_TRUE(Shown("ExitDialogue"));
    Press("ExitDialogue/Window/NoButton");
    EXPECT_FALSE(Shown("ExitDialogue"));
    EXPECT_TRUE(Shown("PauseDialogue"));
}

TEST_F(LevelScene, TheLevelPanelStartsWithEveryDialogHidden) {
    LoadLevel();
    for (const char* panel : {"PauseDialogue", "ExitDialogue", "GameLooseDialogue", "GameWinDialogue", "RewardPanel",
                              "UpgradeShop", "GameLooseDialogue/Window/ReviveButton"})
        EXPECT_FALSE(Find(panel)->ActiveSelf()) << panel;
    EXPECT_TRUE(Shown("HUD/SubLevelPanel"));
    EXPECT_TRUE(Shown("StartCounter"));
    EXPECT_EQ(Shown("HUD/ScorePanel"), Level().EnableScoring);
}

TEST_F(LevelScene, TheScoreTextFollowsTheGameManager) {
    LoadLevel();
    GameManager::Instance().UpdateScore(5);
    GameManager::Instance().UpdateScore(5);
    EXPECT_EQ(TextOf(Find("HUD/ScorePanel/ScoreText")), "10");
}

// Coins and levels come from a file anyone can edit (its digest can be recomputed): every sum
// stops at what the save can hold, and the save written after it loads again untouched.
TEST_F(LevelScene, CoinAndLevelSumsStopAtWhatTheSaveHolds) {
    struct Case {
        const char* Name;
        int Level, SubLevel, Coins, BaseAmount;
        Halcyra::Loomcraft::RewardMultipliers Multiplier;
        int Score;
        int LevelAfter, CoinsAfter;
    };
    using Halcyra::Loomcraft::RewardMultipliers;
    constexpr int Max = std::numeric_limits<int>::max();
    // The plain sums would leave the range: Max - 50 plus the credit of 100 is 50 too many, and 50
    // + 100 - 1000 is -850, which has to end at 0. On the last level a third sub-level win still
    // pays its 100 but raises nothing.
    const Case cases[] = {
        {"coins near the top take the win credit", 4, 0, Max - 50, 0, RewardMultipliers::Level, 0, 4, Max},
        {"the last level stays the last", SaveData::MaxLevel, 2, 0, 0, RewardMultipliers::Level, 0,
         SaveData::MaxLevel, 100},
        {"level times a large base", SaveData::MaxLevel, 0, 0, Max / 2, RewardMultipliers::Level, 0,
         SaveData::MaxLevel, Max},
        {"score times a large base", 1, 0, 0, Max / 2, RewardMultipliers::Score, Max, 1, Max},
        {"a negative base leaves no debt", 1, 0, 50, -1000, RewardMultipliers::Level, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadLevel([&](SaveData& s) {
            s.Level = c.Level;
            s.SubLevel = c.SubLevel;
            s.Coins = c.Coins;
        });
        // A base of 0 also switches the reward system off, which leaves the win credit as the only
        // payment in those rows.
        Level().EnableRewardSystem = c.BaseAmount != 0;
        Level().GameReward.BaseAmount = c.BaseAmount;
        Level().GameReward.MultiplierCondition = c.Multiplier;
        GameManager::Instance().Score = c.Score;
        GameManager::Instance().UpdateScore(100); // stops at the top too
        EXPECT_EQ(GameManager::Instance().Score, c.Score == Max ? Max : c.Score + 100);
        // UpdateScore has just changed the score, and the row that multiplies by it needs the
        // value from the table.
        GameManager::Instance().Score = c.Score;
        GameManager::Instance().GameWin();
        Eng().Advance(Level().GameWinDelay + 0.1);
        EXPECT_EQ(Save().Level, c.LevelAfter);
        EXPECT_EQ(Save().Coins, c.CoinsAfter);
        // Widened before adding, so the expected number cannot overflow even if the level is the
        // largest int.
        EXPECT_EQ(TextOf(Find("HUD/SubLevelPanel/SubNextLevel")), std::to_string(static_cast<long long>(c.Level) + 1));

        engine::LogCapture log;
        // Drops the copy in memory so that InitializeGame has to read the file the win wrote. The
        // log capture is already running and would catch a reset message.
        SaveData::Instance.reset();
        GameManager::Instance().InitializeGame();
        EXPECT_FALSE(log.Contains("Resetting your progress")) << "what the game wrote it reads back";
        EXPECT_EQ(Save().Coins, c.CoinsAfter);
        SaveData::Instance.reset();
        // Removes the file so the next row does not begin with this row's progress.
        LMC_SaveSystem::DeleteProgress();
    }
}

} // namespace
} // namespace leveltest

namespace leveltest {
namespace {

// The Escape key, fed through an input script as a player's keyboard would feed it: during
// the start counter it does nothing; then it pauses, closes the dialog on top first (the
// shop over the pause dialog, the leave question), and resumes.
TEST(LevelKeys, EscapeClosesTheTopDialogFirstAndPausesOnlyARunningDuel) {
    testsupport::GameTestRun run;
    // The first key falls inside the four seconds of the start counter and the second just after
    // it. The last three then close the shop, the leave question and the pause dialog in turn.
    auto script = engine::InputScript::Parse(
        "0.5 key escape\n4.5 key escape\n5.0 key escape\n5.5 key escape\n6.0 key escape\n", "keys.txt");
    ASSERT_TRUE(script.Ok()) << script.Error();
    engine::EngineConfig config = run.Engine->Config();
    config.Script = *script;
    // Destroys the old engine first. The assignment below alone would build the new one while the
    // old one was still alive. The configuration was copied before, so it survives this.
    run.Engine.reset();
    run.Engine = std::make_unique<engine::Engine>(config);
    run.Engine->AddSystem<platform::AdMediationFrame>(std::make_unique<platform::NullAdMediation>());
    run.Engine->AddSystem<platform::AttributionFrame>(std::make_unique<platform::NullAttribution>());
    slapduel::SetUpGame(*run.Engine);
    ASSERT_TRUE(run.Engine->Services.Scenes.LoadSceneNow("GamePlay"));
    slapduel::StartLevelPanelNow(); // as the menu's play control
    auto find = [](const std::string& relative) {
        return engine::GameObject::FindByPath(std::string(slapduel::LevelCanvasPath) + "/" + relative);
    };

    // The stops are at 0.6, 4.6, 5.1, 5.6 and 6.1 s, each a tenth of a second after a key, so
    // exactly one key is handled between two groups of checks.
    run.Engine->Advance(0.6);
    EXPECT_FALSE(find("PauseDialogue")->ActiveSelf()) << "no pause while the start counter runs";
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 1.f);
    run.Engine->Advance(4.0);
    EXPECT_TRUE(find("PauseDialogue")->ActiveSelf());
    EXPECT_LT(engine::Time::Scale(), 1.f);
    find("PauseDialogue/Window/MenuButton")->GetComponent<engine::Button>()->OnClick.Raise();
    // The shop is opened last, over the leave question and the pause dialog, so three layers are
    // open and each key may remove only the top one.
    find("UpgradeShop")->SetActive(true);
    run.Engine->Advance(0.5);
    EXPECT_FALSE(find("UpgradeShop")->ActiveSelf()) << "the shop, shown last, closes first";
    EXPECT_TRUE(find("ExitDialogue")->ActiveSelf());
    run.Engine->Advance(0.5);
    EXPECT_FALSE(find("ExitDialogue")->ActiveSelf());
    EXPECT_TRUE(find("PauseDialogue")->ActiveSelf());
    // This key arrives while the game is paused, so the script's times follow the seconds passed
    // to Advance and not the slowed game time.
    run.Engine->Advance(0.5);
    EXPECT_FALSE(find("PauseDialogue")->ActiveSelf());
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 1.f);
}

} // namespace
} // namespace leveltest
