/*
 * Drives a level from activation to its result. OnEnable hooks up the reward and initialisation
 * events, prepares the level through InitializeController, and dresses the stage and opponent
 * through AiSet. GameWin and GameLoose share the GameEnded latch, so one result counts until a
 * revive or a new initialisation clears it. Each does its bookkeeping at once and leaves the
 * dialogue, rewards and ad to a delayed coroutine. Coins, levels and opponent strength live in the
 * shared save record, which is written out after changes.
 */
#include "game/level/LMC_GamePlay.h"

#include "game/ads/AdsManager.h"
#include "game/ads/Fairhaul.h"
#include "game/config/LMCSettings.h"
#include "game/config/SharedUtils.h"
#include "game/core/GameManager.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"
#include "game/duel/AiController.h"
#include "game/duel/PlayerControllers.h"
#include "game/scenes/LMC_SFXController.h"
#include "platform/native/NativeServices.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Saturating.h"
#include "engine/object/MethodRegistry.h"
#include "engine/object/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <limits>
#include <string>

namespace Halcyra::Loomcraft::GamePlay {

using Fairhaul::AdsManager;
using Shared::SharedUtils;

namespace {

const bool Registered = engine::RegisterMethods<LMC_GamePlay>({
    {"UpdateScore", &LMC_GamePlay::UpdateScore},
    {"GameWin", &LMC_GamePlay::GameWin},
    {"GameLoose", &LMC_GamePlay::GameLoose},
    {"LoadMainMenu", &LMC_GamePlay::LoadMainMenu},
    {"ReloadGame", &LMC_GamePlay::ReloadGame},
    {"StartReviveCountdown", &LMC_GamePlay::StartReviveCountdown},
    {"WatchReviveVideo", &LMC_GamePlay::WatchReviveVideo},
    {"RevivePlayer", &LMC_GamePlay::RevivePlayer},
    {"PauseGame", &LMC_GamePlay::PauseGame},
    {"ResumeGame", &LMC_GamePlay::ResumeGame},
    {"ButtonPressedSFX", &LMC_GamePlay::ButtonPressedSFX},
    {"AiSet", &LMC_GamePlay::AiSet},
    {"UpgradeAi", &LMC_GamePlay::UpgradeAi},
});

void SetShown(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (auto* o = object.Get()) o->SetActive(shown);
}

// Component handles come here and switch the object that carries the component. A GameObject
// handle fits both overloads, and C++ then prefers the plain function above.
template <typename T>
void SetShown(const engine::Handle<T>& component, bool shown) {
    if (auto* c = component.Get()) c->Owner().SetActive(shown);
}

void SetText(const engine::Handle<engine::Text>& text, std::string value) {
    if (auto* t = text.Get()) t->SetText(std::move(value));
}

void SetFill(const engine::Handle<engine::Image>& image, float amount) {
    // Callers may pass a ratio outside 0 to 1; 7 of 5 sub-levels shows as a full bar.
    if (auto* i = image.Get()) i->FillAmount = engine::Clamp01(amount);
}

// "a multiple of every" for a counter that must be positive; a setting of 0 or less skips
// the test (one warning per controller object) instead of dividing by zero.
bool IsMultipleOf(int value, int every, bool& warned, const char* setting) {
    if (every <= 0) {
        if (!warned) {
            engine::Log::Warning(std::string("LMC_GamePlay: ") + setting + " is " + std::to_string(every) +
                                 "; it must be positive, so that step is skipped");
            warned = true;
        }
        return false;
    }
    // A counter of 0 passes as well: with every set to 3, the step runs at 0, 3 and 6, so it runs
    // the first time too.
    return value % every == 0;
}

std::string PlacementWarning(PlacementNames name) {
    return "Placement not defined for " + std::string(ToString(name)) + " in LMCSettings !";
}

} // namespace

float LMC_GamePlay::Grow(float value, int percent) {
    // Growing 100 by 15 percent gives 1500 / 100 = 15, so 115. This product can reach infinity
    // before the sum does, and the limit below catches that case too.
    const float share = value * static_cast<float>(percent);
    const float part = share / 100.f;
    // Stops at the largest float: an infinite opponent would be written to the save as 0.
    return std::min(value + part, std::numeric_limits<float>::max());
}

namespace {
// Coins and levels come from a file anyone can edit: the sums stop at what the save can hold.
// Returns the coins actually credited.
int CreditCoins(SaveData& save, int amount) {
    // The return value is the real change, not the request: 1000 coins with an amount of -1500 end
    // at 0 and return -1000. The difference is taken in long long because a record holding the
    // lowest int, raised to 0, would not fit in an int.
    const int before = save.Coins;
    save.Coins = std::max(0, engine::SaturatingAdd(save.Coins, amount));
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(save.Coins) - before,
                                                  std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
// The saturating add comes before the limit, so a value already at the largest int cannot wrap to
// a negative count.
int NextCount(int value, int limit) { return std::min(engine::SaturatingAdd(value, 1), limit); }
} // namespace

// ---------------------------------------------------------------- activation

void LMC_GamePlay::OnEnable() {
    InitializeAds();
    // The revive offer's video pays through the mediation controller's reward event.
    if (!rewardSubscription)
        rewardSubscription = Fairhaul::Fairhaul::OnRewardedVideoCompleted.Subscribe(
            [self = engine::Handle<LMC_GamePlay>(this)] {
                // The event does not say which offer the video was for, so RevivePlayer checks
                // reviveRequested itself. The handle covers a controller that is gone when the
                // event arrives.
                if (auto* level = self.Get()) level->RevivePlayer();
            });

    auto& gm = GameManager::Instance();
    auto self = engine::Handle<LMC_GamePlay>(this);
    // The callback needs its own subscription id, which is known only once Subscribe has returned.
    // Sharing the id lets the callback read the value assigned afterwards.
    auto subscription = std::make_shared<engine::SubscriptionId>(0);
    *subscription = gm.OnGameInitialized.Subscribe([self, subscription] {
        // Unsubscribing makes this a one-time callback, so a later initialisation does not set up
        // this level again.
        GameManager::Instance().OnGameInitialized.Unsubscribe(*subscription);
        if (auto* controller = self.Get()) controller->InitializeController();
    });
    // Must follow the subscription, so an event raised inside this call is not missed.
    gm.InitializeGame();

    gm.InitializeGC();

    AdsManager::HideBanner();
    AdsManager::LevelStartEvent(currentLevel);
    AdsManager::SceneLoadEvent(std::string(ToString(Scenes::GamePlay)), currentLevel);

    // The strength has to be loaded before AiSet, which copies both values into the opponent.
    // Without a save the fields keep what they held.
    if (auto* save = SaveData::Instance.get()) {
        aiHealth = save->AiHealth;
        aiSlapPower = save->AiSlapPower;
    }
    AiSet();
}

void LMC_GamePlay::OnDisable() {
    Fairhaul::Fairhaul::OnRewardedVideoCompleted.Unsubscribe(rewardSubscription);
    // Zero marks the controller as unsubscribed, which lets the next OnEnable subscribe again.
    rewardSubscription = 0;
}

void LMC_GamePlay::InitializeAds() {
    pausePlacement = LMCSettings::GetPlacementByName(PlacementNames::PauseScreen);
    levelWinPlacement = LMCSettings::GetPlacementByName(PlacementNames::LevelComplete);
    levelFailedPlacement = LMCSettings::GetPlacementByName(PlacementNames::LevelFailed);
}

void LMC_GamePlay::InitializeController() {
    // The order matters: the UI reads currentSublevel, ActivatePlayer reads currentPlayer, and
    // SpawnPlayer moves the object ActivatePlayer chose.
    InitializeVariables();
    InitializeUI();
    ActivatePlayer();
    SpawnPlayer();
}

void LMC_GamePlay::InitializeVariables() {
    auto& gm = GameManager::Instance();
    const SaveData& save = SaveData::Record();
    gm.Score = 0;
    startCounter = 3;
    rewardAmount = 0;
    // Running total of coins really credited in this run, by the win credit and the reward
    // together.
    coinsCredited = 0;
    GameEnded = false;
    Paused = false;
    currentSublevel = save.SubLevel;
    currentLevel = save.Level;
    currentPlayer = gm.CurrentPlayer;
}

void LMC_GamePlay::InitializeUI() {
    SetShown(PauseDialogue, false);
    SetShown(ExitDialogue, false);
    SetShown(GameLooseDialogue, false);
    SetShown(GameWinDialogue, false);
    SetShown(ReviveButton, false);
    SetShown(RewardPanel, false);
    SetShown(GameWinTitleObject, false);
    SetShown(SubLevelWinTitleObject, false);

    if (EnableSublevelSystem) {
        // Needs currentSublevel from InitializeVariables.
        UpdateSubLevelUI();
        SetShown(SubLevelPanel, true);
        SetShown(GameWinMenuButton, true);
        SetShown(GameWinNextButton, true);
    } else {
        SetShown(SubLevelPanel, false);
        SetShown(GameWinMenuButton, true);
        SetShown(GameWinNextButton, false);
    }

    if (EnableStartCounter) {
        SetShown(StartCounterObject, true);
        StartCoroutine(StartCounter());
    } else {
        SetShown(StartCounterObject, false);
    }

    SetShown(ScorePanel, EnableScoring);
}

void LMC_GamePlay::UpdateSubLevelUI() {
    const SaveData& save = SaveData::Record();
    SetText(SubCurrentLevel, std::to_string(save.Level));
    // Widened before adding 1, so a level at the largest int still prints correctly.
    SetText(SubNextLevel, std::to_string(static_cast<long long>(save.Level) + 1));
    // A save already past the last sub-level shows a full bar (the next win completes it).
    SetFill(SubLevelProgress,
            TotalSubLevels > 0 ? static_cast<float>(currentSublevel) / static_cast<float>(TotalSubLevels) : 0.f);
}

void LMC_GamePlay::ActivatePlayer() {
    if (Players.empty()) {
        SharedUtils::ShowError_LMC("No Players have been assigned in the inspector !");
        return;
    }
    // Hides every character first so that only the chosen one is left showing.
    if (DeactivateOnStart)
        for (auto& player : Players) SetShown(player.PlayerObject, false);

    int index = currentPlayer;
    if (index < 0 || index >= static_cast<int>(Players.size())) {
        engine::Log::Warning("LMC_GamePlay: character " + std::to_string(index) + " is not one of the " +
                             std::to_string(Players.size()) + " playable characters; playing character 0");
        // A stored choice outside the list falls back to the first character instead of indexing
        // past the end.
        index = 0;
    }
    currentPlayerObj = Players[static_cast<std::size_t>(index)].PlayerObject;
    if (!currentPlayerObj) {
        engine::Log::Warning("LMC_GamePlay: character " + std::to_string(index) + " has no object");
        return;
    }
    currentPlayerObj->SetActive(true);
}

void LMC_GamePlay::SpawnPlayer() {
    if (!RandomSpawn) return;
    if (SpawnPoints.empty()) {
        engine::Log::Warning("LMC_GamePlay: random spawn is on but there are no spawn points; the character stays");
        return;
    }
    auto* player = currentPlayerObj.Get();
    if (!player) return;
    // The result indexes the list directly, which relies on Range leaving out its upper bound.
    const int index = engine::Random::Range(0, static_cast<int>(SpawnPoints.size()));
    auto* point = SpawnPoints[static_cast<std::size_t>(index)].Get();
    if (!point) {
        engine::Log::Warning("LMC_GamePlay: spawn point " + std::to_string(index) + " is missing; the character stays");
        return;
    }
    player->SetWorldPosition(point->WorldPosition());
    const float parentRotation = player->Parent() ? player->Parent()->WorldRotation() : 0.f;
    // Turns the point's world rotation into a local one: a point at 90 degrees under a parent at
    // 30 gives 60.
    player->Local.LocalRotation = point->WorldRotation() - parentRotation;
}

engine::Coroutine LMC_GamePlay::StartCounter() {
    startCounter = 3;
    SetText(StartCounterText, std::to_string(startCounter));
    while (startCounter >= 0) {
        // Waits in real time, so a changed time scale does not stretch the count. The text shows
        // 3, 2, 1 and GO for a second each; the step to -1 ends the loop after four seconds.
        co_await engine::WaitForSecondsRealtime{1.f};
        --startCounter;
        if (startCounter > 0) SetText(StartCounterText, std::to_string(startCounter));
        else if (startCounter == 0) SetText(StartCounterText, "GO");
    }
    SetShown(StartCounterObject, false);
    GameManager::Instance().StartCounterComplete();
}

// ---------------------------------------------------------------- reports from the game manager

void LMC_GamePlay::UpdateScore() { SetText(ScoreText, std::to_string(GameManager::Instance().Score)); }

// Changes only the text shown; rewardAmount and the credited coins stay as they are.
void LMC_GamePlay::OverrideRewardsValue(int rewardVal) { SetText(RewardText, std::to_string(rewardVal)); }

void LMC_GamePlay::RequestRatingIfDue() {
    auto& gm = GameManager::Instance();
    if (IsMultipleOf(gm.PlayCount, RateCounter, WarnedRateCounter, "RateCounter"))
        platform::NativeServices::Current().RequestStoreReview();
    // Raised after the test, so the first play is tested with the count as it stood before. Wins
    // and losses share this counter.
    gm.PlayCount = engine::SaturatingAdd(gm.PlayCount, 1);
}

void LMC_GamePlay::GameWin() {
    // Also turns away a win reported after a loss, since both results use the same latch.
    if (GameEnded) return;
    GameEnded = true;
    SaveData& save = SaveData::Record();

    if (EnableSublevelSystem) {
        // Advanced before UpdateSubLevelUI, which draws the bar from this field, and before
        // GameWinLogic decides whether the level is complete.
        currentSublevel = NextCount(currentSublevel, SaveData::MaxSubLevel);
        save.SubLevel = currentSublevel;
        UpdateSubLevelUI();
    }
    RequestRatingIfDue();
    AdsManager::LevelCompletedEvent(currentLevel);
    // The dialogue part waits GameWinDelay, so the upgrade, the coins and the save below are done
    // without waiting for it.
    StartCoroutine(GameWinLogic());
    UpgradeAi();
    // A flat credit for winning, apart from the reward CalculateRewards may add later. Only what
    // the save really took is added to the total.
    coinsCredited = engine::SaturatingAdd(coinsCredited, CreditCoins(save, WinCredit));
    LMC_SaveSystem::SaveProgress();
}

engine::Coroutine LMC_GamePlay::GameWinLogic() {
    co_await engine::WaitForSeconds{GameWinDelay};
    SetShown(GameWinDialogue, true);
    // This call also resets the saved sub-level when the level is finished, so it should be made
    // once per win. True means the level is still open.
    if (IsSublevelCompleted()) {
        SetShown(SubLevelWinTitleObject, true);
    } else {
        // Only a completed level raises the number, and it stops at MaxLevel.
        SaveData::Record().Level = NextCount(SaveData::Record().Level, SaveData::MaxLevel);
        SetShown(GameWinTitleObject, true);
    }
    if (EnableRewardSystem) CalculateRewards(true);
    // Writes the level and sub-level changes made above, even when the reward system is off.
    LMC_SaveSystem::SaveProgress();
    // The counter is tested before it is raised, so with LevelWinCounter at 3 the ad is due when
    // it holds 0, 3, 6 and so on.
    ShowEndAd(levelWinPlacement, PlacementNames::LevelComplete, currentWinCounter, LevelWinCounter, WarnedWinCounter,
              "LevelWinCounter");
    currentWinCounter = engine::SaturatingAdd(currentWinCounter, 1);
}

bool LMC_GamePlay::IsSublevelCompleted() {
    // Below the last sub-level only a sub-level is won; at or past it the level is complete,
    // so a save that already holds TotalSubLevels or more cannot keep a level open for ever.
    if (currentSublevel < TotalSubLevels) return true;
    // With 5 sub-levels, a count of 4 returns true above, while 5 lands here and the next run
    // starts from 0. Only the record is reset; currentSublevel keeps its value until
    // InitializeVariables reads it again.
    SaveData::Record().SubLevel = 0;
    return false;
}

void LMC_GamePlay::GameLoose() {
    if (GameEnded) return;
    GameEnded = true;

    // Forgets any earlier request, so a late reward event cannot revive this new loss unasked.
    reviveRequested = false;
    // The id is kept so that RevivePlayer can stop the routine before the dialogue appears.
    looseRoutine = StartCoroutine(GameLooseLogic());
    // The offer is made only when a video is ready to show; otherwise the button is hidden.
    if (EnableReviveSystem && AdsManager::IsRewardVideoAvailable()) {
        SetShown(ReviveButton, true);
        StartReviveCountdown();
    } else {
        SetShown(ReviveButton, false);
    }
    RequestRatingIfDue();
    AdsManager::LevelFailedEvent(currentLevel);
}

engine::Coroutine LMC_GamePlay::GameLooseLogic() {
    co_await engine::WaitForSeconds{GameLooseDelay};
    SetShown(GameLooseDialogue, true);
    // A loss pays the base amount and leaves level and sub-level alone.
    if (EnableRewardSystem) CalculateRewards(false);
    ShowEndAd(levelFailedPlacement, PlacementNames::LevelFailed, currentLooseCounter, LevelLooseCounter,
              WarnedLooseCounter, "LevelLooseCounter");
    currentLooseCounter = engine::SaturatingAdd(currentLooseCounter, 1);
}

void LMC_GamePlay::ShowEndAd(const std::optional<AdPlacements>& placement, PlacementNames name, int counter, int every,
                             bool& warned, const char* setting) {
    // The count is tested first, so a missing placement is reported only when an ad is due.
    if (!IsMultipleOf(counter, every, warned, setting)) return;
    if (placement) AdsManager::ShowAds(*placement);
    else SharedUtils::ShowWarning_LMC(PlacementWarning(name));
}

void LMC_GamePlay::CalculateRewards(bool win) {
    if (win) {
        // With a base of 10, a win at level 7 pays 70, and under the Score condition a score of 12
        // pays 120. The product saturates instead of overflowing.
        rewardAmount = engine::SaturatingMul(GameReward.MultiplierCondition == RewardMultipliers::Score
                                                 ? GameManager::Instance().Score
                                                 : currentLevel,
                                             GameReward.BaseAmount);
    } else {
        rewardAmount = GameReward.BaseAmount;
    }
    // Adds what the save really took, which may be less than rewardAmount when the coins reach
    // their limit.
    coinsCredited = engine::SaturatingAdd(coinsCredited, CreditCoins(SaveData::Record(), rewardAmount));
    LMC_SaveSystem::SaveProgress();
    SetText(RewardText, std::to_string(rewardAmount));
    SetShown(RewardPanel, true);
}

// Loads the same scene as ReloadGame.
void LMC_GamePlay::LoadMainMenu() { engine::SceneManager::Get().LoadScene(ToString(Scenes::GamePlay)); }

void LMC_GamePlay::ReloadGame() { engine::SceneManager::Get().LoadScene(ToString(Scenes::GamePlay)); }

// ---------------------------------------------------------------- revive, pause

void LMC_GamePlay::StartReviveCountdown() {
    // ReviveCountdown is also the divisor for the fill in ReviveCountdownLogic, so zero must not
    // get past this point.
    if (ReviveCountdown <= 0) {
        engine::Log::Warning("LMC_GamePlay: ReviveCountdown is " + std::to_string(ReviveCountdown) +
                             "; it must be positive, so no revive is offered");
        SetShown(ReviveButton, false);
        return;
    }
    reviveRoutine = StartCoroutine(ReviveCountdownLogic());
}

void LMC_GamePlay::WatchReviveVideo() {
    // Ignores a tap with no ended game and a second tap while a request is open.
    if (!GameEnded || reviveRequested) return;
    ButtonPressedSFX();
    // Set before the video is shown, because RevivePlayer accepts the reward event only while this
    // is true.
    reviveRequested = true;
    // Stops the countdown, which has no more use once the offer is taken.
    if (reviveRoutine) StopCoroutine(reviveRoutine);
    reviveRoutine = 0;
    SetShown(ReviveButton, false);
    AdsManager::ShowRewardedVideo();
}

void LMC_GamePlay::RevivePlayer() {
    // Other rewarded videos raise the same event; without an open request they change nothing
    // here.
    if (!reviveRequested || !GameEnded) return;
    // Spends the request, so a repeated event cannot revive twice.
    reviveRequested = false;
    auto* player = engine::World::Current().FindObjectOfType<PlayerControllers>();
    if (!player || !player->HasFallen()) return;
    // If the loss delay is still running, this keeps the dialogue, reward and ad from appearing
    // after the revive.
    if (looseRoutine) StopCoroutine(looseRoutine);
    looseRoutine = 0;
    SetShown(GameLooseDialogue, false);
    SetShown(RewardPanel, false);
    SetShown(ReviveButton, false);
    // Reopens the latch so that the next win or loss is counted.
    GameEnded = false;
    player->Revive();
    SharedUtils::ShowMessage_LMC("Player revived !");
}

engine::Coroutine LMC_GamePlay::ReviveCountdownLogic() {
    reviveCounter = ReviveCountdown;
    if (auto* fill = ReviveFill.Get()) fill->FillAmount = 1.f;
    // Runs one step past zero: a countdown of 5 takes six waits and ends at -1. The last fill, -1
    // / 5, is clamped to 0 by SetFill.
    while (reviveCounter > -1) {
        co_await engine::WaitForSeconds{1.f};
        reviveCounter -= 1;
        SetFill(ReviveFill, static_cast<float>(reviveCounter) / static_cast<float>(ReviveCountdown));
    }
    SetShown(ReviveButton, false);
}

void LMC_GamePlay::PauseGame() {
    if (pausePlacement) AdsManager::ShowAds(*pausePlacement);
    else SharedUtils::ShowWarning_LMC(PlacementWarning(PlacementNames::PauseScreen));
    ButtonPressedSFX();
    SetShown(PauseDialogue, true);
    Paused = true;
    // The availability check comes first because the controller instance is used without a null
    // test.
    if (GameManager::Instance().IsSFXControllerAvailable())
        if (auto* music = LMC_SFXController::Instance()->BGAudioSource.Get()) music->Pause();
    engine::Time::SetScale(LMCSettings::GetPauseTimeScale());
}

void LMC_GamePlay::ResumeGame() {
    // Restores the configured default scale, not the one in force before the pause.
    engine::Time::SetScale(LMCSettings::GetDefaultTimeScale());
    ButtonPressedSFX();
    SetShown(PauseDialogue, false);
    Paused = false;
    if (GameManager::Instance().IsSFXControllerAvailable())
        if (auto* music = LMC_SFXController::Instance()->BGAudioSource.Get()) music->UnPause();
}

void LMC_GamePlay::ButtonPressedSFX() {
    if (GameManager::Instance().IsSFXControllerAvailable())
        LMC_SFXController::Instance()->PlaySingleSFX(SoundType::ButtonPressed);
}

// ---------------------------------------------------------------- the opponent

void LMC_GamePlay::AiSet() {
    // Without a save the current look number is kept, and the range check below still applies to
    // it.
    if (SaveData::Instance) AiNo = SaveData::Instance->AiObjectCounter;
    if (!AiSkins.empty() && (AiNo < 0 || AiNo >= static_cast<int>(AiSkins.size()))) {
        engine::Log::Warning("LMC_GamePlay: saved look " + std::to_string(AiNo) + " is not one of the " +
                             std::to_string(AiSkins.size()) + " opponent looks; using look 0");
        AiNo = 0;
    }

    // The stage variant and its crowd always share k.
    int k = engine::Random::Range(0, 2);
    // One index picks both a position and a crowd, so only the shorter list's length is usable: 2
    // positions with 1 crowd leave just stage 0.
    const std::size_t stages = std::min(EnvPos.size(), Crowds.size());
    if (stages == 0) {
        engine::Log::Warning("LMC_GamePlay: no stage positions or crowds are set; the stage stays as it is");
    } else {
        if (static_cast<std::size_t>(k) >= stages) {
            engine::Log::Warning("LMC_GamePlay: stage " + std::to_string(k) + " is missing (" +
                                 std::to_string(EnvPos.size()) + " positions, " + std::to_string(Crowds.size()) +
                                 " crowds); using stage 0");
            k = 0;
        }
        if (auto* stage = EnvObj.Get()) stage->SetWorldPosition(EnvPos[static_cast<std::size_t>(k)]);
        // All crowds are hidden before one is shown, so none stays visible from an earlier call.
        for (auto& crowd : Crowds) SetShown(crowd, false);
        SetShown(Crowds[static_cast<std::size_t>(k)], true);
    }

    for (auto& skin : AiSkins) SetShown(skin, false);
    // AiNo is within range here, as the check above corrected it whenever there are looks.
    if (!AiSkins.empty()) SetShown(AiSkins[static_cast<std::size_t>(AiNo)], true);
    else engine::Log::Warning("LMC_GamePlay: the opponent has no looks to show");

    if (auto* ai = AiController.Get()) {
        // Copies the stored strength into the live opponent; UpgradeAi alone does not reach it.
        ai->Health = aiHealth;
        ai->PunchPower = aiSlapPower;
    }
}

void LMC_GamePlay::UpgradeAi() {
    // Steps through the looks and wraps: with an AiLookCount of 5, look 3 leads to 4, and 4 back
    // to 0.
    AiNo = AiNo < AiLookCount - 1 ? AiNo + 1 : 0;
    SaveData& save = SaveData::Record();
    save.AiObjectCounter = AiNo;
    // Counts down to 0 once; a save holding less than 0 grows from now on rather than never.
    if (save.AiIncreaseCounter > 0) {
        // A counter of 2 makes the first two wins only count down; from the third win on, the
        // opponent grows.
        save.AiIncreaseCounter -= 1;
    } else {
        // Growth compounds on the current values: health 100 becomes 115 and slap power 20 becomes
        // 22. The opponent on stage keeps its strength until AiSet runs again.
        aiHealth = Grow(aiHealth, 15);
        aiSlapPower = Grow(aiSlapPower, 10);
        save.AiHealth = aiHealth;
        save.AiSlapPower = aiSlapPower;
    }
    LMC_SaveSystem::SaveProgress();
}

} // namespace Halcyra::Loomcraft::GamePlay
