/*
 * Loads the next scene in the background and holds it until the bar has caught up. Start requests
 * the ads and picks the bar or the spinner, then StartLevelLoad waits and begins the load; from
 * then on Update moves the fill and starts ActivateLevel once. They share Async, which is empty
 * until the delay has passed.
 */
#include "game/scenes/LMC_LoadingScreen.h"

#include "engine/core/Math.h"
#include "engine/object/MethodRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "game/ads/AdsManager.h"
#include "game/config/LMCSettings.h"
#include "game/config/SharedUtils.h"
#include "game/core/GameManager.h"
#include "game/scenes/LMC_InterfaceControllerServices.h"

#include <string>

namespace Halcyra::Loomcraft {
namespace {

const bool Registered = engine::RegisterMethods<LMC_LoadingScreen>({
    {"InitializeAds", &LMC_LoadingScreen::InitializeAds},
    {"InitializeController", &LMC_LoadingScreen::InitializeController},
});

float LerpClamped(float a, float b, float t) { return a + (b - a) * engine::Clamp01(t); }
} // namespace

void LMC_LoadingScreen::Start() {
    InitializeAds();
    InitializeController();
    StartCoroutine(StartLevelLoad());
}

void LMC_LoadingScreen::InitializeAds() {
    if (auto placement = LMCSettings::GetPlacementByName(PlacementNames::LoadingScreen)) {
        Fairhaul::AdsManager::ShowAds(*placement);
    } else {
        Shared::SharedUtils::ShowWarning_LMC("Placement not defined for " +
                                             std::string(ToString(PlacementNames::LoadingScreen)) + " in LMCSettings !");
    }
    Fairhaul::AdsManager::ShowCrosspromoNativeAd();
}

void LMC_LoadingScreen::InitializeController() {
    if (auto* bar = LoadingBar.Get()) bar->SetActive(false);
    if (auto* icon = LoadingIcon.Get()) icon->SetActive(false);
    if (auto* fill = LoadingBarFill.Get()) fill->FillAmount = 0.f;
    if (LoadingType == LoadingTypes::Icon) {
        if (auto* icon = LoadingIcon.Get()) icon->SetActive(true);
    } else if (LoadingType == LoadingTypes::Bar) {
        if (auto* bar = LoadingBar.Get()) bar->SetActive(true);
    }
}

engine::Coroutine LMC_LoadingScreen::StartLevelLoad() {
    co_await engine::WaitForSeconds{DelayTime};
    Async = engine::SceneManager::Get().LoadSceneAsync(ToString(GameManager::Instance().NextSceneToLoad));
    if (!Async) co_return; // an unknown scene, already logged by the scene manager
    Async->AllowSceneActivation = false;
    // The wait holds its own reference to the operation and so does not depend on the Async
    // member.
    auto op = Async;
    engine::WaitUntil loaded{[op] { return op->IsDone(); }};
    co_await loaded;
}

void LMC_LoadingScreen::Update() {
    if (!Async || Async->IsDone()) return;
    engine::Image* fill = LoadingBarFill.Get();
    // The fill decides when to activate, so LoadingBarFill must be set for the spinner too;
    // without it ActivateLevel is not started from here.
    if (!fill) return;
    const float p = Async->Progress();
    const float dt = engine::Time::DeltaTime();
    // Each frame closes a share of the gap. With dt 0.02, a fill of 0.4 and progress 0.9, the fill
    // goes to 0.41; from 0.8 on the share is 0.1, so 0.8 goes to 0.82. Such steps shrink the gap
    // without quite closing it, which is why the check below accepts 0.98.
    if (fill->FillAmount < 0.8f) {
        fill->FillAmount = LerpClamped(fill->FillAmount, p, dt);
        return;
    }
    if (fill->FillAmount != 1.f) fill->FillAmount = LerpClamped(fill->FillAmount, 1.f, 5.f * dt);
    if (fill->FillAmount >= 0.98f && p >= 0.9f && !LevelLoadComplete) {
        // Set before the coroutine starts, because Update keeps running during its one-second wait
        // and would start it again.
        LevelLoadComplete = true;
        StartCoroutine(ActivateLevel());
    }
}

engine::Coroutine LMC_LoadingScreen::ActivateLevel() {
    ++ActivationCount;
    if (GameManager::Instance().NextSceneToLoad == Scenes::GamePlay) Menus::SwitchToGamePlayMusic();
    Fairhaul::AdsManager::HideCrosspromoNativeAd();
    Fairhaul::AdsManager::HideBanner();
    // This fade only covers and uncovers; the held scene is let in a fixed second later, not by
    // the fade's completion.
    Menus::FadeToScene(std::nullopt);
    co_await engine::WaitForSeconds{1.f};
    if (Async) Async->AllowSceneActivation = true;
    co_await engine::NextFrame{};
}

} // namespace Halcyra::Loomcraft
