#include "game/ads/AdsManager.h"

#include "game/ads/Fairhaul.h"
#include "game/config/LMCSettings.h"
#include "game/config/SharedUtils.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"

namespace Halcyra::Fairhaul {

using Loomcraft::LMCSettings;
using Shared::SharedUtils;

bool AdsManager::IsFHAvailable() {
    if (Fairhaul::Instance()) return true;
    SharedUtils::ShowWarning_LMC("Fairhaul Instance Not Available !");
    return false;
}

bool AdsManager::IsFHInitialized() {
    auto* controller = Fairhaul::Instance();
    if (controller && controller->IsInitialized) return true;
    SharedUtils::ShowWarning_LMC("Fairhaul Instance Not Initialized !");
    if (controller) controller->Initialize();
    return false;
}

bool AdsManager::Guards() {
    return IsFHAvailable() && IsFHInitialized();
}

void AdsManager::ShowAds(const Loomcraft::AdPlacements& placementData) {
    if (!LMCSettings::IsAdvertisementsEnabled()) {
        SharedUtils::ShowWarning_LMC("Ads are turned off for this Project !");
        return;
    }
    if (!placementData.Use) {
        SharedUtils::ShowMessage_LMC("Ads are turned off for this Placement !");
        return;
    }
    // Which screen asked for which placement, before the guards: the only trace of a request
    // while no mediation controller is running.
    SharedUtils::ShowMessage_LMC("Show Ads Called ----------> Placement Name : " +
                                 std::string(ToString(placementData.PlacementName)));
    switch (placementData.PlacementType) {
    case PlacementTypes::Network:
        ShowAdvertisement(placementData.PlacementName);
        break;
    case PlacementTypes::CrossPromo:
        ShowHouseAdvertisement(placementData.PlacementName);
        break;
    case PlacementTypes::Both:
        ShowHouseAdvertisementConditional(placementData.PlacementName);
        break;
    }
}

void AdsManager::ShowAdvertisement(PlacementNames placementName) {
    if (!Guards()) return;
    SharedUtils::ShowMessage_LMC("Show Advertisement Called ----------> Placement Name : " +
                                 std::string(ToString(placementName)));
    // An interstitial that is not loaded yet is the controller's business: it requests one.
    (void)Fairhaul::Instance()->ShowInterstitial();
}

bool AdsManager::ShowHouseAdvertisement(PlacementNames placementName) {
    if (!LMCSettings::IsCrossPromoEnabled()) return false;
    if (!Guards()) return false;
    if (!Fairhaul::Instance()->ShowCrosspromoInterstitial()) {
        // No house ad could be shown (the catalogue is not ready): the network ad stands in.
        ShowAdvertisement(placementName);
        return false;
    }
    HideBanner();
    SharedUtils::ShowMessage_LMC("Show CrossPromo Called ----------> Placement Name : " +
                                 std::string(ToString(placementName)));
    return true;
}

void AdsManager::ShowHouseAdvertisementConditional(PlacementNames placementName) {
    if (!LMCSettings::IsCrossPromoEnabled()) {
        ShowAdvertisement(placementName);
        return;
    }
    if (!Guards()) return;
    auto* save = Loomcraft::SaveData::Instance.get();
    if (!save) return;
    const int c = save->TamselAdsConditionalCounter;
    if (c % 5 == 0)
        ShowHouseAdvertisement(placementName);
    else
        ShowAdvertisement(placementName);
    save->TamselAdsConditionalCounter = c > 5 ? 1 : c + 1;
    Loomcraft::LMC_SaveSystem::SaveProgress();
}

void AdsManager::ShowBanner(PlacementNames placementName) {
    if (!IsFHAvailable()) return;
    if (!IsFHInitialized()) {
        // Mediation has not started yet (a launch's first menu): the controller keeps the
        // request and shows the banner once one has loaded.
        if (auto* controller = Fairhaul::Instance()) controller->KeepBannerRequest(placementName);
        return;
    }
    SharedUtils::ShowMessage_LMC("Show Banner Called ----------> Placement Name : " +
                                 std::string(ToString(placementName)));
    Fairhaul::Instance()->ShowBanner();
}

void AdsManager::HideBanner() {
    if (!IsFHAvailable()) return;
    if (!IsFHInitialized()) {
        // A banner kept for when mediation starts must not come up over what asked for the hide.
        if (auto* controller = Fairhaul::Instance()) controller->DropBannerRequest();
        return;
    }
    SharedUtils::ShowMessage_LMC("Hide Banner Called ---------->");
    Fairhaul::Instance()->HideBanner();
}

void AdsManager::ShowCrosspromoIcon() {
    if (!Guards() || !LMCSettings::IsCrossPromoEnabled()) return;
    SharedUtils::ShowMessage_LMC("Show Crosspromo Icon Called ---------->");
    (void)Fairhaul::Instance()->ShowCrosspromoIcon();
}

void AdsManager::HideCrosspromoIcon() {
    if (!Guards() || !LMCSettings::IsCrossPromoEnabled()) return;
    SharedUtils::ShowMessage_LMC("Hide Crosspromo Icon Called ---------->");
    Fairhaul::Instance()->HideCrosspromoIcon();
}

void AdsManager::ShowCrosspromoVideo() {
    if (!Guards() || !LMCSettings::IsCrossPromoEnabled()) return;
    SharedUtils::ShowMessage_LMC("Show Crosspromo Video Called ---------->");
    (void)Fairhaul::Instance()->ShowCrosspromoVideo();
}

void AdsManager::HideCrosspromoVideo() {
    if (!Guards() || !LMCSettings::IsCrossPromoEnabled()) return;
    SharedUtils::ShowMessage_LMC("Hide Crosspromo Video Called ---------->");
    Fairhaul::Instance()->HideCrosspromoVideo();
}

void AdsManager::ShowCrosspromoNativeAd() {
    if (!LMCSettings::IsCrossPromoEnabled() || !Guards()) return;
    SharedUtils::ShowMessage_LMC("Show Crosspromo NativeAd Called ---------->");
    (void)Fairhaul::Instance()->ShowCrosspromoNativeAd();
}

void AdsManager::HideCrosspromoNativeAd() {
    if (!LMCSettings::IsCrossPromoEnabled() || !Guards()) return;
    SharedUtils::ShowMessage_LMC("Hide Crosspromo NativeAd Called ---------->");
    Fairhaul::Instance()->HideCrosspromoNativeAd();
}

bool AdsManager::IsRewardVideoAvailable() {
    // No guards (they would log and ask for initialisation), but no controller or one that has
    // not started mediation has no video either.
    auto* controller = Fairhaul::Instance();
    return controller && controller->IsInitialized && controller->IsRewardedVideoAvailable();
}

void AdsManager::ShowRewardedVideo() {
    if (!Guards()) return;
    SharedUtils::ShowMessage_LMC("Rewarded Video Called ----------> Generic");
    Fairhaul::Instance()->ShowRewardedVideo();
}

// Raised while the controller is missing or not initialised, these events are lost.
void AdsManager::SceneLoadEvent(const std::string& CurrentScene) {
    if (Guards()) Fairhaul::Instance()->SceneLoadEvent(CurrentScene);
}
void AdsManager::SceneLoadEvent(const std::string& CurrentScene, int LevelIndex) {
    if (Guards()) Fairhaul::Instance()->SceneLoadEvent(CurrentScene, LevelIndex);
}
void AdsManager::LevelStartEvent(int levelIndex) {
    if (Guards()) Fairhaul::Instance()->LevelStartEvent(levelIndex);
}
void AdsManager::LevelCompletedEvent(int levelIndex) {
    if (Guards()) Fairhaul::Instance()->LevelWinEvent(levelIndex);
}
void AdsManager::LevelFailedEvent(int levelIndex) {
    if (Guards()) Fairhaul::Instance()->LevelFailedEvent(levelIndex);
}

} // namespace Halcyra::Fairhaul
