#pragma once
// The one door through which the game's screens ask for advertising: placements from the
// project settings, the banner, rewarded videos, and the level and scene events that become
// analytics. Every operation that needs the mediation controller first checks that it exists
// (IsFHAvailable) and then that it is initialised (IsFHInitialized, which asks it to
// initialise when it is not); a request that fails either check is dropped.
#include "game/config/AdPlacements.h"

#include <string>

namespace Halcyra::Fairhaul {

class AdsManager {
public:
    // True when a mediation controller exists; otherwise the warning
    // "Fairhaul Instance Not Available !".
    static bool IsFHAvailable();
    // True when the controller is initialised; otherwise the warning
    // "Fairhaul Instance Not Initialized !" and a request to initialise.
    static bool IsFHInitialized();

    // A placement of the project settings: honours the advertising switch and the
    // placement's Use flag, then shows the kind of ad it names.
    static void ShowAds(const Loomcraft::AdPlacements& placementData);
    static void ShowAdvertisement(PlacementNames placementName);
    // A house interstitial; when none can be shown (house ads on but the catalogue not ready)
    // the network interstitial stands in. True when a house ad was shown.
    static bool ShowHouseAdvertisement(PlacementNames placementName);
    // Placements of type Both: one house turn in every six calls (calls 1, 6, 12, ...), the
    // others network ads; the counter lives in the save file, so it runs on across launches.
    static void ShowHouseAdvertisementConditional(PlacementNames placementName);

    // The banner; the placement's name serves the log only. Asked for before mediation has
    // started, it is kept by the controller and shown once a banner has loaded; a hide asked
    // for before then drops it.
    static void ShowBanner(PlacementNames placementName);
    static void HideBanner();
    // The house-ad views of the maker's other games: the icon and the video check the guards
    // first and then the house-ad switch; the native ad checks the switch first, so with house
    // ads off it neither warns nor asks for initialisation.
    static void ShowCrosspromoIcon();
    static void HideCrosspromoIcon();
    static void ShowCrosspromoVideo();
    static void HideCrosspromoVideo();
    static void ShowCrosspromoNativeAd();
    static void HideCrosspromoNativeAd();
    // False when there is no controller, it has not started mediation, or no video is ready.
    static bool IsRewardVideoAvailable();
    static void ShowRewardedVideo();

    static void SceneLoadEvent(const std::string& CurrentScene);
    static void SceneLoadEvent(const std::string& CurrentScene, int LevelIndex);
    static void LevelStartEvent(int levelIndex);
    static void LevelCompletedEvent(int levelIndex);
    static void LevelFailedEvent(int levelIndex);

private:
    static bool Guards();
};

} // namespace Halcyra::Fairhaul
