#pragma once
// The mediation controller: network banners, interstitials and rewarded videos through the
// ad-mediation SDK, the privacy consent flow, the house-ad engine, the analytics sink and the
// install-attribution connect. It lives on the "Fairhaul" object that the game manager creates
// unless one exists, and survives scene loads; everything else reaches advertising through it.
//
// Start-up is gated by consent: Initialize attaches the consent component, which looks the
// region up and shows the dialog if needed; closing the dialog (or needing none) calls
// StartMediation. The consent lookup, the dialog, the house-ad engine, the analytics sink and
// the attribution start run once per launch: when the mediation key was empty, a later
// Initialize retries the SDK start alone.
//
// Every log line goes through the kit log (SharedUtils::ShowMessage_FH / ShowError_FH).
#include "engine/core/Event.h"
#include "engine/object/Component.h"
#include "engine/object/Object.h"
#include "game/core/SharedEnums.h"

#include <optional>
#include <string>

namespace Halcyra::TamselAds {
class TamselAds;
}
class FH_GameAnalytics;

namespace Halcyra::Fairhaul {

class FH_PrivacyConsent;

using OnBannerAdLoad = engine::Event<>;
using OnRewardedVideoComplete = engine::Event<>;

class Fairhaul : public engine::Component {
    SD_COMPONENT(Fairhaul)
public:
    // The running controller, or null.
    static Fairhaul* Instance() { return instance.Get(); }

    // Raised each time a network banner has finished loading (it is hidden at once).
    static inline OnBannerAdLoad OnBannerAdLoaded;
    // Raised when the SDK reports that a rewarded video earned its reward.
    static inline OnRewardedVideoComplete OnRewardedVideoCompleted;

    bool IsInitialized = false; // the SDK was started with a non-empty key; never false again
    bool ConsentGiven = false;  // what the SDK was told at its start
    bool isBannerLoaded = false;
    bool isInterstitialLoaded = false;
    bool isRewardedVideoAvailable = false; // last availability the SDK reported
    std::string MED_KEY;

    engine::Handle<FH_PrivacyConsent> _Privacy;
    engine::Handle<TamselAds::TamselAds> _TamselAds;
    engine::Handle<::FH_GameAnalytics> _GameAnalytics;

    // The first call of a launch attaches the consent component and starts its region lookup;
    // a later one retries the SDK start when consent is settled and the SDK is not running.
    void Initialize();
    // Starts the SDK (consent first), then, once per launch, the house ads and analytics.
    // Called by the consent component when its dialog closes or is not needed.
    void StartMediation();
    // MED_KEY from the settings by store: Google, Amazon and UDP take the Google key, Apple its own.
    void SetMediationKey();
    // ConsentGiven = the preference "ConsentGiven" is 1.
    void SetGDPRConsent();
    void StartCrosspromo();
    void StartAnalytics();

    void RequestBanner();
    bool IsBannerAvailable(); // requests one when none is loaded
    void ShowBanner();
    void HideBanner(); // destroys the banner and requests the next, which loads hidden

    // A banner asked for before the SDK runs (a launch's first menu opens while the project
    // fetch and consent are still on their way): the request is kept and the banner shown as
    // soon as one has loaded. A hide asked for in between (the duel starting) drops it, and so
    // does any direct show or hide.
    void KeepBannerRequest(PlacementNames placementName);
    void DropBannerRequest();
    bool HasKeptBannerRequest() const { return KeptBannerRequest.has_value(); }
    void RequestInterstitial();
    bool IsInterstitialAvailable(); // requests one when none is loaded
    bool ShowInterstitial();        // false (and a request) when none is loaded
    bool IsRewardedVideoAvailable() const; // asks the SDK
    void ShowRewardedVideo();

    // The consent dialog (the main menu's privacy button); nothing before the consent
    // component exists.
    void ShowConsentDialogue();
    void HideConsentDialogue();

    // House ads: false while no house-ad engine runs or its download pass has not finished.
    bool IsCrossPromoInitialized() const;
    bool ShowCrosspromoIcon();
    bool ShowCrosspromoBanner();
    bool ShowCrosspromoInterstitial();
    bool ShowCrosspromoVideo();
    bool ShowCrosspromoNativeAd();
    bool ShowCrosspromoVideoWithPosition(float PosX, float PosY);
    bool ShowCrosspromoNativeAdWithPosition(float PosX, float PosY);
    void HideCrosspromoIcon();
    void HideCrosspromoBanner();
    void HideCrosspromoVideo();
    void HideCrosspromoNativeAd();
    void DestroyCrossPromo(AdTypes adtype);

    // Analytics, forwarded to the sink (nothing before it exists).
    void SceneLoadEvent(const std::string& LevelName);
    void SceneLoadEvent(const std::string& LevelName, int LevelIndex);
    void LevelStartEvent(int LevelIndex);
    void LevelWinEvent(int LevelIndex);
    void LevelFailedEvent(int LevelIndex);
    void CrossPromoAdDisplayed(AdTypes adType, const std::string& ApplicationName);
    void CrossPromoAdClicked(AdTypes adType, const std::string& ApplicationName);

    // SDK event handlers (attached by StartMediation).
    void BannerAdLoadedEvent();
    void BannerAdLoadFailedEvent(const std::string& error);
    void InterstitialAdReadyEvent();
    void InterstitialAdClosedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdRewardedEvent(const std::string& placement);

    // The application went to the background (true) or came back (false): the running SDK is
    // told, and coming back connects the attribution SDK again.
    void OnApplicationPause(bool isPaused);

    // Creation rule: the first controller stays across scene loads; a later one destroys its
    // own object at once and does nothing else.
    void Awake() override;
    void OnDestroy() override;

private:
    void SetupBannerDelegates();
    void SetupInterstitialDelegates();
    void SetupRewardedVideoDelegates();
    void StartSdk();
    void ConnectAttribution();

    static inline engine::Handle<Fairhaul> instance;
    bool CompanionsStarted = false; // house ads, analytics and attribution ran this launch
    bool DelegatesAttached = false;
    std::optional<PlacementNames> KeptBannerRequest;
    engine::SubscriptionId PauseSubscription = 0;
};

} // namespace Halcyra::Fairhaul
