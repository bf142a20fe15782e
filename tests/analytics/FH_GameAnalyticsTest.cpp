// The analytics sink: what each kit event becomes at the analytics SDK, and how the SDK is
// set up (the shipped project key, the studio server, an install id only with consent).
#include "game/ads/FH_GameAnalytics.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/storage/Preferences.h"
#include "game/config/SharedUtils.h"
#include "platform/analytics/RecordingAnalytics.h"

#include <gtest/gtest.h>

using Halcyra::Shared::AdTypes;
using Halcyra::Shared::Platforms;
using Halcyra::Shared::SharedUtils;
using nlohmann::json;

namespace {

// Gives each test a sink on a fresh host object, with a recorder in place of the SDK, so that the
// tests read back the calls the sink made.
class GameAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::SetPaths({}, SLAPDUEL_SOURCE_DIR "/resources");
        Host = engine::GameObject::Create("Fairhaul");
        Sink = &Host->AddComponent<FH_GameAnalytics>();
    }
    // The platform, the log switch and the consent answer are global and would leak into the next
    // test, so they are put back here.
    void TearDown() override {
        engine::GameObject::DestroyImmediate(Host);
        SharedUtils::Platform = Platforms::Google;
        SharedUtils::EnableLogs = false;
        engine::Preferences::Get().DeleteKey("ConsentGiven");
    }
    // As a member it is constructed before SetUp and destroyed after TearDown, so it is there for
    // the sink's whole life.
    platform::ScopedRecordingAnalytics Sdk;
    engine::GameObject* Host = nullptr;
    FH_GameAnalytics* Sink = nullptr;
};

// Builds a call as the recorder stores it. Brace pairs that start with a string become a JSON
// object, so ("start", {"7"}) gives call, Status and Levels fields that compare directly with a
// recorded event.
json Progression(const char* status, std::vector<std::string> levels) {
    return {{"call", "ProgressionEvent"}, {"Status", status}, {"Levels", levels}};
}
json Design(const std::string& id) {
    return {{"call", "DesignEvent"}, {"Event", id}};
}

} // namespace

TEST_F(GameAnalyticsTest, EachKitEventBecomesItsAnalyticsEventAndOneLogLine) {
    SharedUtils::EnableLogs = true;
    struct Case {
        std::function<void(FH_GameAnalytics&)> Call;
        json Expected;
        const char* Logged;
    };
    // A scene load with a level gives two parts, the number 7 becoming the text "7", and one
    // without a level gives the scene's name alone. The ad cases expect Google because that is the
    // platform TearDown restores.
    const std::vector<Case> cases = {
        {[](auto& s) { s.LevelStartEvent("7"); }, Progression("start", {"7"}),
         "Coinvale: Game Analytics Level Start Event : 7"},
        {[](auto& s) { s.SceneLoadEvent("GamePlay", 7); }, Progression("start", {"GamePlay", "7"}),
         "Coinvale: Game Analytics Scene Load Event : GamePlay , Level : 7"},
        {[](auto& s) { s.SceneLoadEvent("MainMenu"); }, Progression("start", {"MainMenu"}),
         "Coinvale: Game Analytics Scene Load Event : MainMenu"},
        {[](auto& s) { s.LevelWinEvent("7"); }, Progression("complete", {"7"}),
         "Coinvale: Game Analytics Level Win Event : 7"},
        {[](auto& s) { s.LevelFailedEvent("12"); }, Progression("fail", {"12"}),
         "Coinvale: Game Analytics Level Failed Event : 12"},
        {[](auto& s) { s.CrossPromoAdClicked(AdTypes::ICON, "Pillow Brawl"); },
         Design("TamselAds:Clicked:Google:ICON:Pillow Brawl"),
         "Coinvale: Game Analytics CrossPromo Ad Clicked : ICON , Pillow Brawl , Google"},
        {[](auto& s) { s.CrossPromoAdDisplayed(AdTypes::VIDEO, "Goat Kart"); },
         Design("TamselAds:Displayed:Google:VIDEO:Goat Kart"),
         "Coinvale: Game Analytics CrossPromo Ad Displayed : VIDEO , Goat Kart , Google"},
    };
    for (const auto& c : cases) {
        // Clearing the recorder and opening a new capture on each pass makes index 0 belong to
        // this case, and a size of one shows that nothing extra was recorded or logged.
        Sdk->Clear();
        engine::LogCapture log;
        c.Call(*Sink);
        ASSERT_EQ(Sdk->Events().size(), 1u) << c.Expected;
        EXPECT_EQ(Sdk->Events()[0], c.Expected);
        ASSERT_EQ(log.Lines().size(), 1u) << c.Logged;
        EXPECT_EQ(log.Lines()[0].Text, c.Logged);
    }
    SharedUtils::EnableLogs = false;
    engine::LogCapture quiet;
    // The same kind of call logged a line in the table above, so silence here comes from the
    // switch.
    Sink->LevelWinEvent("8");
    EXPECT_TRUE(quiet.Lines().empty()) << "the lines follow the kit log switch";
}

TEST_F(GameAnalyticsTest, HouseAdIdentifiersNameTheBuildsStoreWithUdpAsGoogle) {
    const std::pair<Platforms, const char*> stores[] = {{Platforms::Google, "Google"},
                                                        {Platforms::Apple, "Apple"},
                                                        {Platforms::Amazon, "Amazon"},
                                                        {Platforms::UDP, "Google"}};
    const std::pair<AdTypes, const char*> kinds[] = {{AdTypes::ICON, "ICON"},
                                                     {AdTypes::BANNER, "BANNER"},
                                                     {AdTypes::INTERSTITIAL, "INTERSTITIAL"},
                                                     {AdTypes::NATIVE, "NATIVE"},
                                                     {AdTypes::VIDEO, "VIDEO"}};
    // Four stores and five ad kinds make twenty combinations, each checked for a display and a
    // tap.
    for (auto [platform, store] : stores)
        for (auto [kind, name] : kinds) {
            // The sink already exists when the platform changes, so it must look the platform up
            // for each event and not keep the one it started with.
            SharedUtils::Platform = platform;
            Sdk->Clear();
            Sink->CrossPromoAdDisplayed(kind, "Noodle Tower");
            Sink->CrossPromoAdClicked(kind, "Noodle Tower");
            // UDP with ICON gives ":Google:ICON:Noodle Tower", the same identifier as a Google
            // build.
            const std::string tail = std::string(":") + store + ":" + name + ":Noodle Tower";
            ASSERT_EQ(Sdk->Events().size(), 2u);
            EXPECT_EQ(Sdk->Events()[0], Design("TamselAds:Displayed" + tail));
            EXPECT_EQ(Sdk->Events()[1], Design("TamselAds:Clicked" + tail));
        }
}

TEST_F(GameAnalyticsTest, SetUpUsesTheShippedProjectKeyAndSendsAnInstallIdOnlyWithConsent) {
    // Not asked yet, refused, given.
    const std::pair<int, bool> answers[] = {{2, false}, {0, false}, {1, true}};
    for (auto [consent, sendsInstall] : answers) {
        engine::Preferences::Get().SetInt("ConsentGiven", consent);
        // Clearing starts the count of initializations again, so the 1 expected below belongs to
        // this pass, and Calls()[0] is its Initialize.
        Sdk->Clear();
        Sink->InitializeAnalytics();
        ASSERT_EQ(Sdk->Initializations(), 1);
        const auto* setup = Sdk->LastSetup();
        EXPECT_EQ(setup->Settings.ProjectId, 1021);
        EXPECT_EQ(setup->SendInstallId, sendsInstall) << "ConsentGiven " << consent;
        EXPECT_EQ(Sdk->Calls()[0].dump().find("secret"), std::string::npos)
            << "the record never holds the key";
    }
    EXPECT_NE(Host->FindChild(FH_GameAnalytics::SetupObjectName), nullptr);
}

TEST_F(GameAnalyticsTest, WithoutItsSetUpTheSdkStartsUnableToSignAndTheLogSaysWhy) {
    SharedUtils::EnableLogs = true;
    // Points the resources at a folder that does not exist, so the settings cannot be loaded.
    // SetUp sets the real path again for the next test.
    engine::Application::SetPaths({}, "/nonexistent-resources");
    engine::LogCapture log;
    Sink->InitializeAnalytics();
    // The SDK is still initialized once. The missing settings show in CanSign and in the log, and
    // do not stop the set up.
    ASSERT_EQ(Sdk->Initializations(), 1);
    EXPECT_FALSE(Sdk->LastSetup()->Settings.CanSign());
    EXPECT_TRUE(log.Contains("Coinvale: Game Analytics settings missing"));
}

TEST_F(GameAnalyticsTest, AConsentAnswerChangedLaterReachesTheSdkBeforeTheNextEvent) {
    engine::Preferences::Get().SetInt("ConsentGiven", 1);
    Sink->InitializeAnalytics();
    Sink->LevelStartEvent("3");
    // The preference is changed directly, without telling the sink, so the sink has to notice it
    // by itself when the next event comes.
    engine::Preferences::Get().SetInt("ConsentGiven", 0); // refused from the menu's privacy button
    Sink->LevelWinEvent("3");
    Sink->LevelStartEvent("4");
    engine::Preferences::Get().SetInt("ConsentGiven", 1);
    Sink->CrossPromoAdClicked(AdTypes::ICON, "Goat Kart");
    std::vector<std::string> calls;
    for (const auto& c : Sdk->Calls())
        calls.push_back(c["call"]);
    // The SDK is told just before the first event after a change, and not again while the answer
    // stays the same: the start of level 4 follows the win of level 3 with no call between them.
    EXPECT_EQ(calls, (std::vector<std::string>{"Initialize", "ProgressionEvent", "SetInstallIdAllowed",
                                               "ProgressionEvent", "ProgressionEvent", "SetInstallIdAllowed",
                                               "DesignEvent"}));
    // Positions 2 and 5 are the two consent calls in the list above, first the refusal and then
    // the renewed consent.
    EXPECT_EQ(Sdk->Calls()[2]["Allowed"], false);
    EXPECT_EQ(Sdk->Calls()[5]["Allowed"], true);
}
