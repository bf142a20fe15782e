// The placement facade's rules on a controller that has started: the Both alternation kept in
// the save record, the house-ad switch, the network ad standing in for a house ad that cannot
// be shown, and the rewarded video's availability before mediation runs.
#include "ads/MediationFixture.h"

#include "game/ads/AdsManager.h"
#include "game/config/LMCSettings.h"
#include "game/core/SaveData.h"

#include <gtest/gtest.h>

#include <algorithm>

using Halcyra::Fairhaul::AdsManager;
using Halcyra::Loomcraft::AdPlacements;
using Halcyra::Loomcraft::LMCSettings;
using Halcyra::Loomcraft::SaveData;
using Halcyra::Shared::PlacementNames;
using Halcyra::Shared::PlacementTypes;

namespace {

struct Facade : ::testing::Test {
    adstest::MediationRun Ads;
    Facade() {
        SaveData::Instance = std::make_unique<SaveData>();
        LMCSettings::Instance().EnableAdvertisements = true;
        LMCSettings::Instance().EnableCrossPromo = true;
    }
    ~Facade() override { SaveData::Instance.reset(); }
    // A controller that has started mediation (the consent step is the controller's own test).
    void Started() { Ads.Controller().IsInitialized = true; }
    static int Counter() { return SaveData::Instance->TamselAdsConditionalCounter; }
};

TEST_F(Facade, BothRunsTheCounterOneToSixAndAroundFromANewSave) {
    Started();
    const AdPlacements both{true, PlacementNames::LevelComplete, PlacementTypes::Both};
    const int expected[] = {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1};
    for (int call = 0; call < 13; ++call) {
        AdsManager::ShowAds(both);
        EXPECT_EQ(Counter(), expected[call]) << "after call " << call + 1;
    }
    // Every call showed one ad; no house ad can be shown here, so the house turns (calls 1, 6
    // and 12) fell back to the network ad.
    EXPECT_EQ(Ads.Log.Count("Loomcraft: Show Advertisement Called ----------> Placement Name : LevelComplete"), 13);
    EXPECT_EQ(Ads.Log.Count("Show CrossPromo Called"), 0);
}

TEST_F(Facade, AStoredCounterPastSixIsAHouseTurnWhenAMultipleOfFiveAndStartsAgainAtOne) {
    Started();
    SaveData::Instance->TamselAdsConditionalCounter = 100;
    AdsManager::ShowAds({true, PlacementNames::PauseScreen, PlacementTypes::Both});
    EXPECT_EQ(Counter(), 1);
}

TEST_F(Facade, WithHouseAdsOffBothIsANetworkAdAndCrossPromoIsNothing) {
    Started();
    LMCSettings::Instance().EnableCrossPromo = false;
    SaveData::Instance->TamselAdsConditionalCounter = 3;
    AdsManager::ShowAds({true, PlacementNames::LevelComplete, PlacementTypes::Both});
    AdsManager::ShowAds({true, PlacementNames::PauseScreen, PlacementTypes::CrossPromo});
    EXPECT_EQ(Counter(), 3);
    EXPECT_EQ(Ads.Log.Count("Loomcraft: Show Advertisement Called ----------> Placement Name : LevelComplete"), 1);
    EXPECT_EQ(Ads.Log.Count("Placement Name : PauseScreen"), 1) << "only ShowAds' own line";
}

TEST_F(Facade, AHouseAdThatCannotBeShownLeavesTheNetworkAdAndTheBanner) {
    Started();
    AdsManager::ShowAds({true, PlacementNames::LevelFailed, PlacementTypes::CrossPromo});
    EXPECT_EQ(Ads.Log.Count("Loomcraft: Show Advertisement Called ----------> Placement Name : LevelFailed"), 1);
    EXPECT_EQ(Ads.Log.Count("Show CrossPromo Called"), 0);
    EXPECT_EQ(Ads.Log.Count("Hide Banner Called"), 0);
}

TEST_F(Facade, GuardsThatFailLeaveTheCounterAlone) {
    AdsManager::ShowAds({true, PlacementNames::LevelComplete, PlacementTypes::Both});
    EXPECT_EQ(Counter(), 0) << "no controller";
    Ads.Controller();
    AdsManager::ShowAds({true, PlacementNames::LevelComplete, PlacementTypes::Both});
    EXPECT_EQ(Counter(), 0) << "a controller that has not started";
    EXPECT_EQ(Ads.Log.Count("Loomcraft: Fairhaul Instance Not Available !"), 1);
    EXPECT_EQ(Ads.Log.Count("Loomcraft: Fairhaul Instance Not Initialized !"), 1);
}

// The first menu of a launch asks for its banner before mediation has started.
TEST_F(Facade, ABannerAskedForBeforeMediationStartsIsShownOnceOneHasLoaded) {
    auto& controller = Ads.Controller();
    AdsManager::ShowBanner(PlacementNames::MainMenu);
    EXPECT_EQ(Ads.Log.Count("Loomcraft: Fairhaul Instance Not Initialized !"), 1);
    EXPECT_TRUE(controller.HasKeptBannerRequest());
    Ads.Frames(4); // the guard asked for initialisation: consent settles, the SDK starts, a banner loads
    ASSERT_TRUE(controller.IsInitialized);
    const auto calls = Ads.Calls();
    const auto loaded = std::find(calls.begin(), calls.end(), "BannerLoaded");
    ASSERT_NE(loaded, calls.end());
    EXPECT_EQ(std::vector<std::string>(loaded, calls.end()),
              (std::vector<std::string>{"BannerLoaded", "HideBanner", "DisplayBanner", "InterstitialReady"}))
        << "hidden on loading, as always, then shown in the same tick";
    EXPECT_EQ(Ads.Log.Count("Loomcraft: Show Banner Called ----------> Placement Name : MainMenu"), 1);
    EXPECT_EQ(Ads.Log.Count("Coinvale: Showing Banner."), 1);
    EXPECT_FALSE(controller.HasKeptBannerRequest());

    // Once shown, the request is spent: the next banner loads hidden again.
    Ads.Sdk->Clear();
    controller.HideBanner();
    Ads.Frames(2);
    EXPECT_EQ(Ads.Sdk->Count("BannerLoaded"), 1);
    EXPECT_EQ(Ads.Sdk->Count("DisplayBanner"), 0);
}

TEST_F(Facade, AHideBeforeMediationStartsDropsTheKeptBanner) {
    auto& controller = Ads.Controller();
    AdsManager::ShowBanner(PlacementNames::MainMenu);
    AdsManager::HideBanner(); // the player went on to the duel before mediation was up
    EXPECT_FALSE(controller.HasKeptBannerRequest());
    Ads.Frames(4);
    ASSERT_TRUE(controller.IsInitialized);
    EXPECT_GE(Ads.Sdk->Count("BannerLoaded"), 1);
    EXPECT_EQ(Ads.Sdk->Count("DisplayBanner"), 0);
    EXPECT_EQ(Ads.Log.Count("Show Banner Called"), 0);
}

TEST_F(Facade, NoRewardedVideoIsAvailableBeforeMediationHasStarted) {
    EXPECT_FALSE(AdsManager::IsRewardVideoAvailable()) << "no controller";
    auto& controller = Ads.Controller();
    EXPECT_FALSE(AdsManager::IsRewardVideoAvailable()) << "not initialised";
    EXPECT_EQ(Ads.Log.Count("Fairhaul Instance Not"), 0) << "the availability check has no guards";
    controller.StartMediation();
    Ads.Frames(2); // the network's first video loads on the next frame
    ASSERT_TRUE(controller.IsInitialized);
    EXPECT_TRUE(AdsManager::IsRewardVideoAvailable());
}

} // namespace
