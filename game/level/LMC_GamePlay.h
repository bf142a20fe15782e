#pragma once
// The level controller of the gameplay scene's level panel. It frames one duel: activates
// the chosen character, dresses and places the opponent, runs the 3-2-1-GO start counter
// (real time), and when a fighter reports the end through the game manager plays out the
// win or the loss (game time): sub-level and level progress, coins, the rating prompt, the
// level events and end-of-level ads, the end dialogs. It also holds the revive offer,
// pause and resume, and the opponent's growth from win to win.
//
// A level is TotalSubLevels duels. Saved SubLevel counts the duels won in the current level;
// the win that brings it to TotalSubLevels completes the level. A save that already holds
// TotalSubLevels or more (the game ended between that win and its dialog, or the level was
// shortened) completes the level on its next win.
#include "game/config/AdPlacements.h"
#include "game/core/ILevelController.h"
#include "game/level/PlayerAttributes.h"
#include "game/level/RewardData.h"

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/time/Coroutine.h"

#include <optional>
#include <vector>

namespace engine {
class Button;
class Image;
class Text;
} // namespace engine

class AiController;

namespace Halcyra::Loomcraft::GamePlay {

class LMC_GamePlay : public engine::Component, public ILevelController {
    SD_COMPONENT(LMC_GamePlay)
public:
    // ---- Settings (authored by the scene) ----
    bool DeactivateOnStart = false;
    std::vector<PlayerAttributes> Players;
    bool RandomSpawn = false;
    std::vector<engine::Handle<engine::GameObject>> SpawnPoints; // position and rotation of each
    bool EnableStartCounter = false;
    bool EnableScoring = false;
    bool EnableSublevelSystem = false;
    int TotalSubLevels = 3;
    bool EnableRewardSystem = false;
    RewardData GameReward;
    bool EnableReviveSystem = false;
    int ReviveCountdown = 0;  // seconds of the revive offer; 0 or less: no offer
    int RateCounter = 0;      // rating prompt when PlayCount is a multiple of it; 0 or less: never
    float GameWinDelay = 0.f;   // game seconds from the win to its dialog
    float GameLooseDelay = 0.f; // game seconds from the loss to its dialog
    int LevelWinCounter = 3;    // level-complete ad on wins 1, 1+n, 1+2n, ... of this object
    int LevelLooseCounter = 3;  // the same for the level-failed ad and losses
    engine::Handle<engine::GameObject> ScorePanel;
    engine::Handle<engine::Text> ScoreText;
    engine::Handle<engine::GameObject> SubLevelPanel;
    engine::Handle<engine::Text> SubCurrentLevel;
    engine::Handle<engine::Text> SubNextLevel;
    engine::Handle<engine::Image> SubLevelProgress;
    engine::Handle<engine::GameObject> StartCounterObject;
    engine::Handle<engine::Text> StartCounterText;
    engine::Handle<engine::GameObject> PauseDialogue;
    engine::Handle<engine::GameObject> ExitDialogue;
    engine::Handle<engine::GameObject> RewardPanel;
    engine::Handle<engine::Text> RewardText;
    engine::Handle<engine::GameObject> GameWinDialogue;
    engine::Handle<engine::GameObject> GameWinTitleObject;     // the level is complete
    engine::Handle<engine::GameObject> SubLevelWinTitleObject; // only a sub-level is complete
    engine::Handle<engine::GameObject> GameWinMenuButton;
    engine::Handle<engine::GameObject> GameWinNextButton;
    engine::Handle<engine::GameObject> GameLooseDialogue;
    engine::Handle<engine::Button> ReviveButton;
    engine::Handle<engine::Image> ReviveFill;

    // ---- Working state ----
    engine::Handle<engine::GameObject> currentPlayerObj;
    int currentPlayer = 0;
    int currentLevel = 0;
    int startCounter = 3;
    int currentSublevel = 0;
    int reviveCounter = 0;
    int rewardAmount = 0;
    int coinsCredited = 0;       // every coin this duel paid: the win credit and the reward
    int currentWinCounter = 0;   // wins handled by this object (not reset on re-activation)
    int currentLooseCounter = 0; // losses handled by this object
    bool GameEnded = false;
    std::optional<AdPlacements> pausePlacement;
    std::optional<AdPlacements> levelWinPlacement;
    std::optional<AdPlacements> levelFailedPlacement;

    // ---- The opponent ----
    static inline int AiNo = 0;            // index of the opponent's look, 0 to 6
    static inline float aiSlapPower = 0.f; // the opponent's slap power for this duel
    static inline float aiHealth = 0.f;    // the opponent's health for this duel
    std::vector<engine::Handle<engine::GameObject>> AiSkins; // the opponent's looks, at least seven
    engine::Handle<::AiController> AiController;
    std::vector<engine::Vec2> EnvPos;                      // stage positions, at least two
    std::vector<engine::Handle<engine::GameObject>> Crowds; // one crowd per stage position
    engine::Handle<engine::GameObject> EnvObj;             // the stage object that is moved

    // Looks the opponent cycles through, one per win.
    static constexpr int AiLookCount = 7;
    // Coins credited on every win, whatever the reward system says.
    static constexpr int WinCredit = 100;

    void OnEnable() override;
    void OnDisable() override;

    // Refreshes ScoreText from the game manager's Score.
    void UpdateScore() override;
    // The player has won / lost the duel. Only the first report of a duel is played out.
    void GameWin() override;
    void GameLoose() override;
    // Shows `rewardVal` on the reward panel; the coins already credited stay.
    void OverrideRewardsValue(int rewardVal) override;
    // Both load the gameplay scene afresh; which panel it shows is the interface's choice.
    void LoadMainMenu();
    void ReloadGame();

    // The revive offer after a loss: ReviveCountdown seconds of game time, then the control goes.
    void StartReviveCountdown();
    // The revive control: closes the offer and plays a rewarded video; its reward revives the
    // player (RevivePlayer). A video skipped or not shown leaves the loss as it is.
    void WatchReviveVideo();
    // The rewarded video of the offer was watched to its end: the loss is taken back, the
    // player stands up with full health and the duel goes on. Nothing without an offer taken.
    void RevivePlayer();
    bool ReviveRequested() const { return reviveRequested; }
    void PauseGame();
    void ResumeGame();
    // Between PauseGame and ResumeGame: the duel takes no input and its camera and marker hold.
    bool IsPaused() const override { return Paused; }
    // The start counter has finished (or is off): the duel is under way and may be paused.
    // What the player got from this duel, for the reward display.
    int CoinsCredited() const { return coinsCredited; }
    bool StartCounterDone() const { return !EnableStartCounter || startCounter < 0; }
    void ButtonPressedSFX();
    // Dresses, places and arms the opponent from the saved look and the static statistics.
    void AiSet();
    // Advances the opponent after a win: the next look, and from the sixth win on more health
    // and slap power. Saves.
    void UpgradeAi();

    // The growth of one upgrade, in single precision as the game has always computed it:
    // value + value * percent / 100.
    static float Grow(float value, int percent);

private:
    void InitializeAds();
    void InitializeController();
    void InitializeVariables();
    void InitializeUI();
    void UpdateSubLevelUI();
    void ActivatePlayer();
    void SpawnPlayer();
    bool IsSublevelCompleted();
    void CalculateRewards(bool win);
    void RequestRatingIfDue();
    void ShowEndAd(const std::optional<AdPlacements>& placement, PlacementNames name, int counter, int every,
                   bool& warned, const char* setting);
    engine::Coroutine StartCounter();
    engine::Coroutine GameWinLogic();
    engine::Coroutine GameLooseLogic();
    engine::Coroutine ReviveCountdownLogic();

    bool Paused = false;
    bool reviveRequested = false; // the revive control was tapped and its video has not paid yet
    engine::CoroutineId looseRoutine = 0, reviveRoutine = 0;
    engine::SubscriptionId rewardSubscription = 0;
    bool WarnedRateCounter = false;
    bool WarnedWinCounter = false;
    bool WarnedLooseCounter = false;
};

} // namespace Halcyra::Loomcraft::GamePlay
