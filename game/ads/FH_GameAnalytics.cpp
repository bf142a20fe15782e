/*
 * Starts the analytics SDK and passes level, scene and house-ad reports straight on to it.
 * InitializeAnalytics has to run first, because it hands over the settings, the server address and
 * the first consent answer, and records that answer in installIdAllowed. Each event method then
 * keeps one order: FollowConsent reports a changed answer, the event is sent, and a log line
 * follows. House-ad events get their identifier from CrossPromoEventId.
 */
#include "game/ads/FH_GameAnalytics.h"

#include "engine/object/GameObject.h"
#include "game/app/StudioServer.h"
#include "game/config/SharedUtils.h"
#include "platform/analytics/Analytics.h"

using Halcyra::Shared::AdTypes;
using Halcyra::Shared::Platforms;
using Halcyra::Shared::SharedUtils;
using platform::Analytics;
using platform::ProgressionStatus;

void FH_GameAnalytics::InitializeAnalytics() {
    SharedUtils::ShowMessage_FH("Setting up Game Analytics !");
    auto loaded = platform::AnalyticsSettings::Load();
    // A failed load still yields usable default settings for the start below, while the member
    // stays empty so that the two cases can be told apart.
    const platform::AnalyticsSettings settings = loaded.ValueOr(platform::AnalyticsSettings{});
    if (loaded) {
        gameAnalyticsSettings = settings;
    } else {
        // The SDK still starts: it keeps the events on the device until a build with its
        // set-up sends them.
        gameAnalyticsSettings.reset();
        SharedUtils::ShowWarning_FH("Game Analytics settings missing: " + loaded.Error());
    }
    // A missing set-up object only costs a warning, since nothing in the start below depends on
    // it.
    if (auto* setup = engine::GameObject::Create(SetupObjectName, gameObject()); !setup)
        SharedUtils::ShowWarning_FH("Game Analytics set-up object could not be made");
    platform::AnalyticsSetup start;
    start.Settings = settings;
    start.ServerAddress = slapduel::StudioServer::BaseAddress();
    // One reading of the consent answer fills both fields, so FollowConsent later compares against
    // exactly what the SDK was started with.
    start.SendInstallId = installIdAllowed = SharedUtils::GDPRConsent();
    Analytics::Current().Initialize(start);
}

// Consent is polled before each event instead of being watched. If the start passed true and the
// player then refuses, the next event finds false against true, stores false and tells the SDK
// before sending; later events return at the comparison.
void FH_GameAnalytics::FollowConsent() {
    const bool consent = SharedUtils::GDPRConsent();
    if (consent == installIdAllowed) return;
    installIdAllowed = consent;
    Analytics::Current().SetInstallIdAllowed(consent);
}

void FH_GameAnalytics::SceneLoadEvent(const std::string& LevelName) {
    FollowConsent();
    Analytics::Current().ProgressionEvent(ProgressionStatus::Start, LevelName);
    SharedUtils::ShowMessage_FH("Game Analytics Scene Load Event : " + LevelName);
}

// The level number travels as a second progression part in decimal text, so name "Map" with level
// 3 is sent as "Map" and "3".
void FH_GameAnalytics::SceneLoadEvent(const std::string& LevelName, int LevelIndex) {
    FollowConsent();
    Analytics::Current().ProgressionEvent(ProgressionStatus::Start, LevelName, std::to_string(LevelIndex));
    SharedUtils::ShowMessage_FH("Game Analytics Scene Load Event : " + LevelName +
                                " , Level : " + std::to_string(LevelIndex));
}

// The level arrives as text already: the controller converts its number first, so level 7 comes in
// as "7".
void FH_GameAnalytics::LevelFailedEvent(const std::string& LevelIndex) {
    FollowConsent();
    Analytics::Current().ProgressionEvent(ProgressionStatus::Fail, LevelIndex);
    SharedUtils::ShowMessage_FH("Game Analytics Level Failed Event : " + LevelIndex);
}

void FH_GameAnalytics::LevelStartEvent(const std::string& LevelIndex) {
    FollowConsent();
    Analytics::Current().ProgressionEvent(ProgressionStatus::Start, LevelIndex);
    SharedUtils::ShowMessage_FH("Game Analytics Level Start Event : " + LevelIndex);
}

void FH_GameAnalytics::LevelWinEvent(const std::string& LevelIndex) {
    FollowConsent();
    Analytics::Current().ProgressionEvent(ProgressionStatus::Complete, LevelIndex);
    SharedUtils::ShowMessage_FH("Game Analytics Level Win Event : " + LevelIndex);
}

// ApplicationName goes in unchanged as the last part, so a colon inside it would add a further
// part to the identifier.
std::string FH_GameAnalytics::CrossPromoEventId(std::string_view action, AdTypes adType,
                                                const std::string& ApplicationName) {
    // A UDP build is published as Google; the identifier says so too.
    const Platforms platform =
        SharedUtils::Platform == Platforms::UDP ? Platforms::Google : SharedUtils::Platform;
    return "TamselAds:" + std::string(action) + ":" + std::string(ToString(platform)) + ":" +
           std::string(ToString(adType)) + ":" + ApplicationName;
}

namespace {
// Builds the log wording for both house-ad reports. It maps UDP to Google just as
// CrossPromoEventId does, so the log names the same store as the event; change the two together.
std::string Described(AdTypes adType, const std::string& ApplicationName) {
    const Platforms platform =
        SharedUtils::Platform == Platforms::UDP ? Platforms::Google : SharedUtils::Platform;
    return std::string(ToString(adType)) + " , " + ApplicationName + " , " + std::string(ToString(platform));
}
} // namespace

void FH_GameAnalytics::CrossPromoAdDisplayed(AdTypes adType, const std::string& ApplicationName) {
    FollowConsent();
    Analytics::Current().DesignEvent(CrossPromoEventId("Displayed", adType, ApplicationName));
    SharedUtils::ShowMessage_FH("Game Analytics CrossPromo Ad Displayed : " +
                                Described(adType, ApplicationName));
}

void FH_GameAnalytics::CrossPromoAdClicked(AdTypes adType, const std::string& ApplicationName) {
    FollowConsent();
    Analytics::Current().DesignEvent(CrossPromoEventId("Clicked", adType, ApplicationName));
    SharedUtils::ShowMessage_FH("Game Analytics CrossPromo Ad Clicked : " +
                                Described(adType, ApplicationName));
}
