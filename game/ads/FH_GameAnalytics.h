#pragma once
// The analytics sink of the mediation kit: sets up the analytics SDK and turns the kit's
// level, scene and house-ad events into the SDK's progression and design events. The game
// never calls it directly: the mediation controller attaches it when mediation starts and
// forwards the facade's level and scene events and the house-ad views' reports to it.
//
//   SceneLoadEvent(name)            progression start  [name]
//   SceneLoadEvent(name, level)     progression start  [name, "<level>"]
//   LevelStartEvent(level)          progression start  [level]
//   LevelWinEvent(level)            progression complete [level]
//   LevelFailedEvent(level)         progression fail   [level]
//   CrossPromoAdDisplayed(kind, game)  design "TamselAds:Displayed:<platform>:<kind>:<game>"
//   CrossPromoAdClicked(kind, game)    design "TamselAds:Clicked:<platform>:<kind>:<game>"
// <platform> is the build's store ("Google", "Apple", "Amazon"; a UDP build says "Google").
// Every event is handed to the SDK at once; the sink keeps nothing but the SDK's set-up and
// the consent answer it last passed on (events are tied to the install only with consent).
#include "engine/object/Component.h"
#include "game/ads/IAnalyticsBase.h"
#include "game/ads/ICrossPromoEvents.h"
#include "game/ads/ILevelEvents.h"
#include "game/ads/ISceneEvents.h"
#include "platform/analytics/AnalyticsSettings.h"

#include <optional>
#include <string>

class FH_GameAnalytics : public engine::Component,
                         public Halcyra::Coinvale::IAnalyticsBase,
                         public Halcyra::Coinvale::ISceneEvents,
                         public Halcyra::Coinvale::ILevelEvents,
                         public Halcyra::Coinvale::ICrossPromoEvents {
    SD_COMPONENT(FH_GameAnalytics)
public:
    // Name of the child object that stands for the SDK's set-up once it is made.
    static constexpr const char* SetupObjectName = "GameAnalytics";

    // Loads the SDK's set-up from the resources, makes its object under this one and starts
    // the SDK: with the project's key and the studio server's address, and with an install id
    // only when the player has given consent.
    void InitializeAnalytics() override;
    void SceneLoadEvent(const std::string& LevelName) override;
    void SceneLoadEvent(const std::string& LevelName, int LevelIndex) override;
    void LevelFailedEvent(const std::string& LevelIndex) override;
    void LevelStartEvent(const std::string& LevelIndex) override;
    void LevelWinEvent(const std::string& LevelIndex) override;
    void CrossPromoAdDisplayed(Halcyra::Shared::AdTypes adType, const std::string& ApplicationName) override;
    void CrossPromoAdClicked(Halcyra::Shared::AdTypes adType, const std::string& ApplicationName) override;

    // The design event id of a house-ad report ("Displayed" or "Clicked").
    static std::string CrossPromoEventId(std::string_view action, Halcyra::Shared::AdTypes adType,
                                         const std::string& ApplicationName);

private:
    // A consent answer changed since the set-up (the dialog reopened from the menu) reaches
    // the SDK before the next event.
    void FollowConsent();

    // The SDK's set-up as loaded; empty until InitializeAnalytics, and when it is missing.
    std::optional<platform::AnalyticsSettings> gameAnalyticsSettings;
    bool installIdAllowed = false; // the consent answer the SDK was last given
};
