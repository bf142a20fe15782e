// The two guards in front of every advertising request of the level: a missing or not yet
// initialised mediation controller drops the request with its warning, never a crash.
#include "support/GameTestRun.h"

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "game/ads/AdsManager.h"
#include "game/ads/Fairhaul.h"
#include "game/config/SharedUtils.h"

#include <gtest/gtest.h>

using Halcyra::Fairhaul::AdsManager;

namespace {

// Puts AdsManager in front of a controller that is missing, present but not initialised, or ready,
// and judges by the log which check stopped a request. The fixture loads a scene with an empty
// builder, so a controller exists only where a test creates one. It also switches EnableLogs on,
// since the expectations are about log lines.
struct AdsGuards : ::testing::Test {
    testsupport::GameTestRun Run;
    AdsGuards() {
        Run.Engine->Services.Scenes.Register("Bare", [](engine::Scene&) {});
        Run.Engine->Services.Scenes.LoadSceneNow("Bare");
        Halcyra::Shared::SharedUtils::EnableLogs = true;
    }
};

TEST_F(AdsGuards, WithoutAControllerEveryRequestWarnsThatItIsNotAvailable) {
    engine::LogCapture log;
    EXPECT_FALSE(AdsManager::IsFHAvailable());
    AdsManager::HideBanner();
    AdsManager::LevelStartEvent(1);
    AdsManager::SceneLoadEvent("GamePlay", 1);
    // One warning comes from the IsFHAvailable query itself and three from the requests, which
    // makes 4. The query is not silent, so adding one above changes the count.
    EXPECT_EQ(log.Count("Loomcraft: Fairhaul Instance Not Available !"), 4);
    EXPECT_EQ(log.Count("Not Initialized"), 0) << "the second guard runs only after the first passed";
    EXPECT_FALSE(AdsManager::IsRewardVideoAvailable());
}

TEST_F(AdsGuards, AControllerThatIsNotInitialisedWarnsAndDropsTheRequest) {
    engine::GameObject::Create("Fairhaul")->AddComponent<Halcyra::Fairhaul::Fairhaul>();
    engine::LogCapture log;
    EXPECT_TRUE(AdsManager::IsFHAvailable());
    EXPECT_FALSE(AdsManager::IsFHInitialized());
    AdsManager::HideBanner();
    // IsFHInitialized warns once and HideBanner once. IsFHAvailable adds nothing, because the
    // controller exists.
    EXPECT_EQ(log.Count("Loomcraft: Fairhaul Instance Not Initialized !"), 2);
    EXPECT_FALSE(log.Contains("Hide Banner Called"));
}

TEST_F(AdsGuards, AnInitialisedControllerLetsTheRequestThrough) {
    auto& controller = engine::GameObject::Create("Fairhaul")->AddComponent<Halcyra::Fairhaul::Fairhaul>();
    controller.IsInitialized = true;
    engine::LogCapture log;
    AdsManager::HideBanner();
    EXPECT_TRUE(log.Contains("Loomcraft: Hide Banner Called ---------->"));
    EXPECT_FALSE(log.Contains("Fairhaul Instance Not"));
}

TEST_F(AdsGuards, APlacementThatIsOffNeverReachesTheGuards) {
    engine::LogCapture log;
    // The leading false turns the placement off. No controller exists here, so a guard that ran
    // first would have left its warning in the log.
    AdsManager::ShowAds({false, Halcyra::Shared::PlacementNames::LevelComplete, Halcyra::Shared::PlacementTypes::Network});
    EXPECT_TRUE(log.Contains("Ads are turned off for this Placement !"));
    EXPECT_FALSE(log.Contains("Fairhaul Instance Not"));
}

} // namespace
