// The mediation controller against the recorded desktop test network: the start order, the
// key per store, the empty key's retry, the banner, interstitial and rewarded life cycles,
// the pause state and the one-controller rule.
#include "ads/MediationFixture.h"

#include "engine/app/Application.h"
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

using adstest::MediationRun;
using Halcyra::Fairhaul::FHSettings;
using Halcyra::Fairhaul::FH_PrivacyConsent;
using Halcyra::Shared::Platforms;
using Strings = std::vector<std::string>;

namespace {

// Each test builds its own MediationRun, drives the controller through it and compares what the
// recording SDK, the recording attribution and the log capture noted. Tests that call Initialize
// go through the region lookup and consent first, while those that call StartMediation skip both.
// Ad loads finish only as frames run, so Frames comes before a check on a loaded flag. Sdk->Clear
// drops earlier calls, which lets a test compare the exact list for one step.
std::vector<std::string> KitLines(const engine::LogCapture& log) {
    std::vector<std::string> lines;
    // A search from position 0 backwards can match only at the start of the line. The prefix is 10
    // characters long, so "Coinvale: Requesting Banner." is kept as "Requesting Banner.".
    for (const auto& l : log.Lines())
        if (l.Text.rfind("Coinvale: ", 0) == 0) lines.push_back(l.Text.substr(10));
    return lines;
}

// Of the stored values only 1 reaches the SDK as consent; 0 and 2 are both passed as false.
// Validation adds one call, between SetConsent and Init.
TEST(Mediation, StartsTheSdkWithConsentFirstThenLoadsABannerAndAnInterstitial) {
    struct Case {
        bool Validation;
        int Stored;
        Strings Calls;
        bool Consent;
    } cases[] = {
        {false, 1, {"SetConsent", "Init", "LoadBanner", "LoadInterstitial"}, true},
        {true, 0, {"SetConsent", "ValidateIntegration", "Init", "LoadBanner", "LoadInterstitial"}, false},
        {false, 2, {"SetConsent", "Init", "LoadBanner", "LoadInterstitial"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "validation " << c.Validation << ", stored " << c.Stored);
        MediationRun run;
        // The fixture installs new settings in its constructor, so a value set before the run
        // exists would be lost.
        FHSettings::Instance().Validation = c.Validation;
        engine::Preferences::Get().SetInt("ConsentGiven", c.Stored);
        auto& controller = run.Controller();
        controller.StartMediation();
        EXPECT_EQ(run.Calls(), c.Calls);
        EXPECT_EQ(run.Sdk->Last("SetConsent")->at("consent"), c.Consent);
        EXPECT_EQ(run.Sdk->Last("Init")->at("appKey"), "google-key");
        EXPECT_TRUE(controller.IsInitialized);
        EXPECT_EQ(controller.ConsentGiven, c.Consent);
        const auto lines = KitLines(run.Log);
        // This has to be an ASSERT: with fewer than five lines, begin() + 5 below would run past
        // the end.
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(Strings(lines.begin(), lines.begin() + 5),
                  (Strings{"Initializing Mediation!", "Requesting Banner.", "Requesting Interstitial.",
                           "Initializing Crosspromo!", "Initializing Analytics !"}));
        // The whole list is compared, so the key must be obtained before the connect and each must
        // happen just once per start.
        EXPECT_EQ(run.Attribution->Calls(), (Strings{"Obtain SD1021DEMOATTRIBUTIONKEY00000000: ok", "Connect"}));
    }
}

TEST(Mediation, EachStoreStartsWithItsKeyAndAmazonAndUdpWithGoogles) {
    const std::pair<Platforms, const char*> cases[] = {
        {Platforms::Google, "google-key"},
        {Platforms::Amazon, "google-key"},
        {Platforms::UDP, "google-key"},
        {Platforms::Apple, "apple-key"},
    };
    for (const auto& [store, key] : cases) {
        SCOPED_TRACE(ToString(store));
        // A new run for each store brings new settings and a new controller, so one store's choice
        // can't carry over to the next.
        MediationRun run;
        FHSettings::Instance().Platform = store;
        FHSettings::Instance().MEDKEY_Amazon = "amazon-key"; // stored, never handed to the SDK
        run.Controller().StartMediation();
        EXPECT_EQ(run.Sdk->Last("Init")->at("appKey"), key);
        EXPECT_EQ(run.Controller().MED_KEY, key);
    }
}

TEST(Mediation, AnEmptyKeyStartsNoSdkAndALaterInitializeRetriesOnlyTheSdk) {
    MediationRun run; // offline: the region is Unknown, no dialog
    FHSettings::Instance().MEDKEY_Google.clear();
    auto& controller = run.Controller();
    controller.Initialize();
    // Gives the offline lookup a few frames to report, since the attempt to start the SDK follows
    // its result.
    run.Frames(3);
    EXPECT_FALSE(controller.IsInitialized);
    EXPECT_TRUE(run.Calls().empty()) << "no SDK call without a key";
    EXPECT_EQ(run.Log.Count("Coinvale: Mediation key is empty. Aborting initialization !"), 1);
    EXPECT_EQ(run.Log.Count("Coinvale: Initializing Crosspromo!"), 1) << "house ads start without a key";
    EXPECT_EQ(run.Log.Count("Coinvale: Initializing Analytics !"), 1);
    EXPECT_EQ(run.Attribution->Connects(), 1) << "attribution connects on launch without a key too";
    engine::Application::SetPaused(true);
    engine::Application::SetPaused(false);
    EXPECT_EQ(run.Attribution->Connects(), 1) << "no resume connect while mediation is not running";

    // Every ad request of the placement facade asks again; consent and the companions stay.
    controller.Initialize();
    controller.Initialize();
    run.Frames(3);
    // One attempt from the first Initialize and two from the repeats make 3; the line is logged
    // before the key is checked, so failed attempts count too.
    EXPECT_EQ(run.Log.Count("Coinvale: Initializing Mediation!"), 3);
    EXPECT_EQ(run.Log.Count("Region Status"), 1) << "one region lookup per launch";
    EXPECT_EQ(controller.Owner().GetComponentsInChildren<FH_PrivacyConsent>().size(), 1u);
    EXPECT_EQ(run.Log.Count("Coinvale: Initializing Crosspromo!"), 1);
    EXPECT_EQ(run.Log.Count("Coinvale: Initializing Analytics !"), 1);
    EXPECT_EQ(run.Attribution->Connects(), 1);

    FHSettings::Instance().MEDKEY_Google = "late-key";
    // The key is read again at each attempt. No frame runs before the checks, so with consent
    // already settled the SDK starts inside this call.
    controller.Initialize();
    EXPECT_TRUE(controller.IsInitialized);
    EXPECT_EQ(run.Sdk->Last("Init")->at("appKey"), "late-key");
    EXPECT_EQ(run.Log.Count("Coinvale: Initializing Crosspromo!"), 1);
}

TEST(Mediation, ABannerLoadsHiddenAndShowsOnlyOnShowBanner) {
    MediationRun run;
    auto& controller = run.Controller();
    int loadedEvents = 0;
    // The event is static and outlives the run, while the handler holds a reference to a local
    // counter. The id is kept so that the handler can be removed before the counter goes.
    const auto id = Halcyra::Fairhaul::Fairhaul::OnBannerAdLoaded.Subscribe([&] { ++loadedEvents; });
    controller.StartMediation();
    run.Sdk->Clear();

    controller.ShowBanner(); // not loaded yet: two requests, nothing shown
    EXPECT_EQ(run.Calls(), (Strings{"LoadBanner", "LoadBanner"}));
    run.Frames(2);
    EXPECT_TRUE(controller.isBannerLoaded);
    // How many of the requests end in a load isn't fixed here, so the checks ask for at least one
    // and for as many hides as loads.
    EXPECT_GE(run.Sdk->Count("BannerLoaded"), 1);
    EXPECT_EQ(run.Sdk->Count("HideBanner"), run.Sdk->Count("BannerLoaded")) << "each loaded banner is hidden at once";
    EXPECT_EQ(run.Sdk->Count("DisplayBanner"), 0);
    EXPECT_GE(loadedEvents, 1);

    run.Sdk->Clear();
    controller.ShowBanner();
    // The exact list also shows that displaying a loaded banner requests no new one.
    EXPECT_EQ(run.Calls(), (Strings{"DisplayBanner"}));
    EXPECT_TRUE(run.Log.Contains("Coinvale: Showing Banner."));

    run.Sdk->Clear();
    controller.HideBanner();
    // Hiding destroys the banner and asks for the next at once; the flag stays false until that
    // one has loaded, which takes frames.
    EXPECT_EQ(run.Calls(), (Strings{"DestroyBanner", "LoadBanner"}));
    EXPECT_FALSE(controller.isBannerLoaded);
    EXPECT_EQ(run.Sdk->Last("LoadBanner")->at("size"), "SMART");
    EXPECT_EQ(run.Sdk->Last("LoadBanner")->at("position"), "Bottom");
    // An ASSERT added above this line could return early and leave the handler pointing at a dead
    // counter.
    Halcyra::Fairhaul::Fairhaul::OnBannerAdLoaded.Unsubscribe(id);
}

TEST(Mediation, ABannerThatFailsToLoadIsLoggedAndStaysUnloaded) {
    // With NoFill every kind of ad stays unavailable, so the interstitial and rewarded checks
    // below rest on the same run.
    MediationRun run(platform::AdFill::NoFill);
    auto& controller = run.Controller();
    controller.StartMediation();
    run.Frames(2);
    EXPECT_FALSE(controller.isBannerLoaded);
    EXPECT_TRUE(run.Log.Contains(std::string("Coinvale: Banner Failed to load: ") + platform::DesktopAdNetwork::NoFillError));
    EXPECT_FALSE(controller.ShowInterstitial());
    EXPECT_FALSE(controller.IsRewardedVideoAvailable());
}

TEST(Mediation, AnInterstitialIsShownOnceReadyAndTheNextIsRequestedWhenItCloses) {
    MediationRun run;
    auto& controller = run.Controller();
    controller.StartMediation();
    run.Sdk->Clear();
    EXPECT_FALSE(controller.ShowInterstitial()) << "not ready on the frame it was asked for";
    // A failed show still sends a new request, on top of the one made at the start.
    EXPECT_EQ(run.Calls(), (Strings{"LoadInterstitial"}));

    run.Frames(2);
    ASSERT_TRUE(controller.isInterstitialLoaded);
    EXPECT_TRUE(run.Log.Contains("Coinvale: Interstitial Loaded."));
    run.Sdk->Clear();
    EXPECT_TRUE(controller.ShowInterstitial());
    EXPECT_TRUE(run.Log.Contains("Coinvale: Showing Interstitial."));

    // Steps past the time at which the close button unlocks, with 0.2 seconds to spare.
    run.Run.Engine->Advance(platform::DesktopAdNetwork::CloseUnlockSeconds + 0.2);
    // The button belongs to the desktop network's overlay and is found by its path, so renaming an
    // object there breaks this lookup.
    auto* close = engine::GameObject::FindByPath("AdOverlay/Interstitial/Close");
    ASSERT_NE(close, nullptr);
    close->GetComponent<engine::Button>()->Click();
    run.Frames(2);
    // Closing triggers the next request, and the two frames are enough for it to be filled, hence
    // the second ready call at the end.
    EXPECT_EQ(run.Calls(), (Strings{"ShowInterstitial", "InterstitialClosed", "LoadInterstitial", "InterstitialReady"}));
}

TEST(Mediation, AWatchedRewardedVideoRaisesItsCompletion) {
    MediationRun run;
    auto& controller = run.Controller();
    int rewards = 0;
    const auto id = Halcyra::Fairhaul::Fairhaul::OnRewardedVideoCompleted.Subscribe([&] { ++rewards; });
    controller.ShowRewardedVideo(); // before the SDK runs: nothing available, nothing shown
    controller.StartMediation();
    run.Frames(2);
    EXPECT_TRUE(controller.isRewardedVideoAvailable);
    EXPECT_TRUE(run.Log.Contains("Coinvale: RewardedVideo Loaded."));
    controller.ShowRewardedVideo();
    EXPECT_TRUE(run.Log.Contains("Coinvale: Showing RewardedVideo."));
    // Plays the video to its end with half a second to spare; the reward is expected only after
    // that.
    run.Run.Engine->Advance(platform::DesktopAdNetwork::RewardedSeconds + 0.5);
    EXPECT_EQ(rewards, 1);
    EXPECT_TRUE(run.Log.Contains("Coinvale: RewardedVideo completed."));
    // The record was not cleared in this test, so a count of 1 proves that the early call before
    // the start never reached the SDK.
    EXPECT_EQ(run.Sdk->Count("ShowRewardedVideo"), 1);
    Halcyra::Fairhaul::Fairhaul::OnRewardedVideoCompleted.Unsubscribe(id);
}

TEST(Mediation, ThePauseStateReachesTheSdkOnlyOnceItRunsAndAResumeConnectsAttributionAgain) {
    MediationRun run;
    auto& controller = run.Controller();
    engine::Application::SetPaused(true);
    engine::Application::SetPaused(false);
    EXPECT_EQ(run.Sdk->Count("SetPaused"), 0) << "resuming before mediation tells no SDK";

    controller.StartMediation();
    run.Sdk->Clear();
    engine::Application::SetPaused(true);
    engine::Application::SetPaused(true); // no change, no call
    engine::Application::SetPaused(false);
    // Three SetPaused calls give two records, because the repeated true is dropped. The ASSERT
    // protects the indexing of records 0 and 1.
    ASSERT_EQ(run.Calls(), (Strings{"SetPaused", "SetPaused"}));
    EXPECT_EQ(run.Sdk->Records()[0]["paused"], true);
    EXPECT_EQ(run.Sdk->Records()[1]["paused"], false);
    // Clearing the SDK's record leaves this count alone: 1 from the start plus 1 from the later
    // resume. The resume before the start added nothing.
    EXPECT_EQ(run.Attribution->Connects(), 2) << "the launch's connect and the resume's";
}

TEST(Mediation, ASecondControllerDestroysItsOwnObjectAndTheFirstStays) {
    MediationRun run;
    auto& first = run.Controller();
    auto* second = engine::GameObject::Create("Fairhaul");
    second->AddComponent<Halcyra::Fairhaul::Fairhaul>();
    run.Frames(1);
    // Compares addresses, so a replacement by the newcomer would fail even though one controller
    // would still remain.
    EXPECT_EQ(Halcyra::Fairhaul::Fairhaul::Instance(), &first);
    EXPECT_EQ(engine::World::Current().FindObjectsOfType<Halcyra::Fairhaul::Fairhaul>().size(), 1u);
}

TEST(Mediation, TheConsentDialogCallsWaitForTheConsentComponent) {
    MediationRun run;
    auto& controller = run.Controller();
    controller.ShowConsentDialogue(); // nothing to show yet, and no crash
    controller.HideConsentDialogue();
    // Initialize was never called, so no consent component exists; both dialog calls must cope
    // with that and must not start mediation.
    EXPECT_FALSE(controller._Privacy);
    EXPECT_FALSE(controller.IsInitialized);
    EXPECT_FALSE(controller.ShowCrosspromoIcon()) << "no house-ad engine yet";
}

} // namespace
