/*
 * Controls the ads, house ads, analytics and attribution for the whole run. Initialize only
 * attaches the privacy component; when consent is settled, that component calls StartMediation,
 * which starts the ad SDK and, once, the house-ad engine and the analytics sink. SDK events come
 * back through subscriptions that update the loaded flags, and the show methods consult these or
 * the SDK itself. A banner or interstitial request clears its flag, and only the matching SDK
 * event sets it again. Calls made before a companion exists do nothing, because its handle is
 * still empty.
 */
#include "game/ads/Fairhaul.h"

#include "engine/app/Application.h"
#include "engine/object/GameObject.h"
#include "engine/object/MethodRegistry.h"
#include "engine/storage/Preferences.h"
#include "game/ads/AdsManager.h"
#include "game/ads/FHBuildConfig.h"
#include "game/ads/FHSettings.h"
#include "game/ads/FH_GameAnalytics.h"
#include "game/ads/FH_PrivacyConsent.h"
#include "game/config/SharedUtils.h"
#include "game/crosspromo/TamselAds.h"
#include "platform/attribution/Attribution.h"
#include "platform/mediation/AdMediation.h"

namespace Halcyra::Fairhaul {
namespace {

using Shared::SharedUtils;

// Makes these methods callable by name, so a renamed string here has to be matched wherever that
// name is used.
const bool Registered = engine::RegisterMethods<Fairhaul>({
    {"Initialize", &Fairhaul::Initialize},
    {"StartMediation", &Fairhaul::StartMediation},
    {"ShowBanner", &Fairhaul::ShowBanner},
    {"HideBanner", &Fairhaul::HideBanner},
    {"RequestBanner", &Fairhaul::RequestBanner},
    {"RequestInterstitial", &Fairhaul::RequestInterstitial},
    {"ShowRewardedVideo", &Fairhaul::ShowRewardedVideo},
    {"ShowConsentDialogue", &Fairhaul::ShowConsentDialogue},
    {"HideConsentDialogue", &Fairhaul::HideConsentDialogue},
    {"HideCrosspromoIcon", &Fairhaul::HideCrosspromoIcon},
});

// The current SDK object is looked up on each use and never stored in the controller.
platform::AdMediation& Sdk() { return platform::AdMediation::Current(); }

// Only a refused result is logged; callers that must react to it test the result themselves.
void LogRefusal(const engine::Result<void, platform::AdRefusal>& result, std::string_view what) {
    if (!result) SharedUtils::ShowWarning_FH(std::string(what) + " refused: " + result.Error());
}

} // namespace

// The first living controller wins and a later one destroys its own object. It returns before
// subscribing, so its PauseSubscription is not set here. A first controller already marked
// destroyed does not block a new one.
void Fairhaul::Awake() {
    if (auto* first = Instance(); first && first != this && !first->IsDestroyed()) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
    // The callback holds a handle instead of a raw pointer, so a pause arriving after the
    // controller is gone resolves to null and is dropped.
    PauseSubscription = engine::Application::OnPauseChanged().Subscribe(
        [self = engine::Handle<Fairhaul>(this)](bool paused) {
            if (auto* controller = self.Get()) controller->OnApplicationPause(paused);
        });
}

void Fairhaul::OnDestroy() {
    // Zero stands for no subscription, which is the case of a duplicate that left Awake early.
    if (PauseSubscription != 0) engine::Application::OnPauseChanged().Unsubscribe(PauseSubscription);
    PauseSubscription = 0;
}

// ---- Start-up ----

void Fairhaul::Initialize() {
    // The privacy handle doubles as the mark that consent was already asked for. With the dialog
    // still open CompanionsStarted is false and a repeated call does nothing; after a failed SDK
    // start it is true and only StartSdk runs.
    if (_Privacy) {
        // Consent is asked once per launch. While it is pending, its end starts mediation;
        // once it is settled, only the SDK start is tried again.
        if (CompanionsStarted && !IsInitialized) StartSdk();
        return;
    }
    auto& privacy = Owner().AddComponent<FH_PrivacyConsent>();
    // The handle is set before the lookup begins, so a repeated Initialize cannot add a second
    // privacy component.
    _Privacy = &privacy;
    privacy.InitializePrivacy();
}

// May run more than once. If the key is empty on the first call, the house ads and analytics still
// start; a second call then retries the SDK and stops at the flag instead of adding them again.
void Fairhaul::StartMediation() {
    StartSdk();
    if (CompanionsStarted) return;
    CompanionsStarted = true;
    StartCrosspromo();
    StartAnalytics();
}

// Each early return on failure leaves IsInitialized false, which is what allows a later attempt.
void Fairhaul::StartSdk() {
    if (IsInitialized) return;
    SharedUtils::ShowMessage_FH("Initializing Mediation!");
    // The key is read anew on each attempt, so a retry picks up keys that OverrideMediationKeys
    // has replaced since the last one.
    SetMediationKey();
    if (MED_KEY.empty()) {
        IsInitialized = false;
        SharedUtils::ShowError_FH("Mediation key is empty. Aborting initialization !");
        return;
    }
    auto& sdk = Sdk();
    // Reads the stored answer into ConsentGiven, which the next line hands to the SDK; swapping
    // the two would pass on an outdated answer.
    SetGDPRConsent();
    sdk.SetConsent(ConsentGiven); // always before the start
    // A refused integration check is only logged and does not stop the start.
    if (FHSettings::GetValidation()) LogRefusal(sdk.ValidateIntegration(), "Integration check");
    if (auto started = sdk.Init(MED_KEY); !started) {
        SharedUtils::ShowError_FH("Mediation SDK did not start: " + started.Error());
        return;
    }
    IsInitialized = true;
    // The handlers are attached before the first requests below, so that no load event can arrive
    // without a listener.
    SetupBannerDelegates();
    SetupInterstitialDelegates();
    SetupRewardedVideoDelegates();
    // Set only after all three set-up methods, because each of them returns at once when it is
    // true.
    DelegatesAttached = true;
    RequestBanner();
    RequestInterstitial();
}

void Fairhaul::SetMediationKey() {
    const auto& settings = FHSettings::Instance();
    // There is no default branch, so a platform value outside the enumeration leaves MED_KEY as it
    // was.
    switch (settings.Platform) {
    case Platforms::Google:
    case Platforms::Amazon:
    case Platforms::UDP:
        MED_KEY = settings.MEDKEY_Google;
        break;
    case Platforms::Apple:
        MED_KEY = settings.MEDKEY_Apple;
        break;
    }
}

// Only a stored 1 counts as consent: an absent key reads as 0, and both 0 and 2 give false.
void Fairhaul::SetGDPRConsent() {
    ConsentGiven = engine::Preferences::Get().GetInt(FH_PrivacyConsent::PreferenceKey, 0) == FH_PrivacyConsent::Consented;
}

void Fairhaul::StartCrosspromo() {
    SharedUtils::ShowMessage_FH("Initializing Crosspromo!");
    auto& ads = gameObject()->AddComponent<TamselAds::TamselAds>();
    // The handle is kept before the engine initializes, but shows stay refused until its
    // FetchCompleted turns true.
    _TamselAds = &ads;
    ads.TamselAdsInit();
}

void Fairhaul::StartAnalytics() {
    SharedUtils::ShowMessage_FH("Initializing Analytics !");
    auto& analytics = Owner().AddComponent<::FH_GameAnalytics>();
    _GameAnalytics = &analytics;
    analytics.InitializeAnalytics();
    ConnectAttribution();
}

// Called when analytics starts and again on each resume. Obtain is skipped once it has succeeded;
// after a failure the next resume tries again.
void Fairhaul::ConnectAttribution() {
    auto& attribution = platform::Attribution::Current();
    if (!attribution.IsObtained()) {
        if (auto obtained = attribution.Obtain(FHBuildConfig::Load().AttributionApiKey); !obtained) {
            SharedUtils::ShowWarning_FH("Attribution not connected: " + obtained.Error());
            return;
        }
    }
    attribution.Connect();
}

// ---- Banner ----

void Fairhaul::RequestBanner() {
    // Cleared before the request, so the banner counts as unavailable until BannerAdLoadedEvent
    // reports the new one.
    isBannerLoaded = false;
    SharedUtils::ShowMessage_FH("Requesting Banner.");
    Sdk().LoadBanner(FHSettings::GetBannerSize(), FHSettings::GetBannerPosition());
}

// This is more than a query: a negative answer also starts a load, so a caller that asks again
// later may get true.
bool Fairhaul::IsBannerAvailable() {
    if (isBannerLoaded) return true;
    RequestBanner();
    return false;
}

void Fairhaul::ShowBanner() {
    // A direct show replaces a request kept from earlier, which would otherwise be replayed at the
    // next load.
    KeptBannerRequest.reset();
    if (IsBannerAvailable()) {
        SharedUtils::ShowMessage_FH("Showing Banner.");
        Sdk().DisplayBanner();
    } else {
        RequestBanner();
    }
}

// Hiding destroys the banner and loads a fresh one, so a ShowBanner straight afterwards finds none
// until that load is reported. The kept request is dropped first, or the new load would bring the
// banner back.
void Fairhaul::HideBanner() {
    KeptBannerRequest.reset();
    SharedUtils::ShowMessage_FH("Destroying Banner.");
    Sdk().DestroyBanner();
    RequestBanner();
}

// There is a single slot, so a later placement replaces an earlier one.
void Fairhaul::KeepBannerRequest(PlacementNames placementName) { KeptBannerRequest = placementName; }

void Fairhaul::DropBannerRequest() { KeptBannerRequest.reset(); }

// ---- Interstitial ----

void Fairhaul::RequestInterstitial() {
    isInterstitialLoaded = false;
    SharedUtils::ShowMessage_FH("Requesting Interstitial.");
    Sdk().LoadInterstitial();
}

// As with the banner, a negative answer also starts a load.
bool Fairhaul::IsInterstitialAvailable() {
    if (isInterstitialLoaded) return true;
    RequestInterstitial();
    return false;
}

// True means that the SDK accepted the show. The loaded flag is not cleared on success;
// InterstitialAdClosedEvent does that by requesting the next ad.
bool Fairhaul::ShowInterstitial() {
    if (!isInterstitialLoaded) {
        RequestInterstitial();
        return false;
    }
    SharedUtils::ShowMessage_FH("Showing Interstitial.");
    if (auto shown = Sdk().ShowInterstitial(); !shown) {
        // The SDK lost the ad it reported ready: fetch another instead of claiming a show.
        LogRefusal(shown, "Interstitial");
        RequestInterstitial();
        return false;
    }
    return true;
}

// ---- Rewarded video ----

bool Fairhaul::IsRewardedVideoAvailable() const { return Sdk().IsRewardedVideoAvailable(); }

// Asks the SDK itself about availability and not the stored flag. The reward is not granted here
// but arrives through RewardedVideoAdRewardedEvent.
void Fairhaul::ShowRewardedVideo() {
    if (!IsRewardedVideoAvailable()) return;
    SharedUtils::ShowMessage_FH("Showing RewardedVideo.");
    LogRefusal(Sdk().ShowRewardedVideo(), "RewardedVideo");
}

// ---- Consent dialog ----

void Fairhaul::ShowConsentDialogue() {
    if (auto* privacy = _Privacy.Get()) privacy->ShowConsent();
}

void Fairhaul::HideConsentDialogue() {
    // Goes through the same exit as the dialog's buttons, so it also restores the time scale and
    // starts mediation if that has not happened.
    if (auto* privacy = _Privacy.Get()) privacy->HideConsent();
}

// ---- House ads ----
// Shows go through only once the house-ad engine's download pass has finished; hides need
// only an engine.

bool Fairhaul::IsCrossPromoInitialized() const {
    // The handle is empty until StartCrosspromo has run, which reads as not initialized.
    auto* ads = _TamselAds.Get();
    return ads && ads->FetchCompleted;
}

namespace {
// Shared gate of the house-ad shows. True means the request was handed to the engine, not that an
// ad appeared on screen.
template <typename Show> bool ShowHouseAd(const engine::Handle<TamselAds::TamselAds>& engineAds, Show show) {
    auto* ads = engineAds.Get();
    if (!ads || !ads->FetchCompleted) return false;
    show(*ads);
    return true;
}
} // namespace

bool Fairhaul::ShowCrosspromoIcon() { return ShowHouseAd(_TamselAds, [](auto& a) { a.ShowIcon(); }); }
bool Fairhaul::ShowCrosspromoBanner() { return ShowHouseAd(_TamselAds, [](auto& a) { a.ShowBanner(); }); }
bool Fairhaul::ShowCrosspromoInterstitial() { return ShowHouseAd(_TamselAds, [](auto& a) { a.ShowInterstitial(); }); }
bool Fairhaul::ShowCrosspromoVideo() { return ShowHouseAd(_TamselAds, [](auto& a) { a.ShowVideo(); }); }
bool Fairhaul::ShowCrosspromoNativeAd() { return ShowHouseAd(_TamselAds, [](auto& a) { a.ShowNativeAd(); }); }
bool Fairhaul::ShowCrosspromoVideoWithPosition(float PosX, float PosY) {
    // Capturing the coordinates by reference works because ShowHouseAd calls the lambda before it
    // returns and does not keep it.
    return ShowHouseAd(_TamselAds, [&](auto& a) { a.ShowVideoWithPosition(PosX, PosY); });
}
bool Fairhaul::ShowCrosspromoNativeAdWithPosition(float PosX, float PosY) {
    return ShowHouseAd(_TamselAds, [&](auto& a) { a.ShowNativeAdWithPosition(PosX, PosY); });
}
void Fairhaul::HideCrosspromoIcon() { DestroyCrossPromo(AdTypes::ICON); }
void Fairhaul::HideCrosspromoBanner() { DestroyCrossPromo(AdTypes::BANNER); }
void Fairhaul::HideCrosspromoVideo() { DestroyCrossPromo(AdTypes::VIDEO); }
void Fairhaul::HideCrosspromoNativeAd() { DestroyCrossPromo(AdTypes::NATIVE); }
void Fairhaul::DestroyCrossPromo(AdTypes adtype) {
    // Does not wait for FetchCompleted, unlike the shows; an empty handle makes it a no-op.
    if (auto* ads = _TamselAds.Get()) ads->DestroyAd(adtype);
}

// ---- Analytics ----
// Forwarded to the analytics sink; nothing before it exists.

void Fairhaul::SceneLoadEvent(const std::string& LevelName) {
    if (auto* sink = _GameAnalytics.Get()) sink->SceneLoadEvent(LevelName);
}
void Fairhaul::SceneLoadEvent(const std::string& LevelName, int LevelIndex) {
    if (auto* sink = _GameAnalytics.Get()) sink->SceneLoadEvent(LevelName, LevelIndex);
}
void Fairhaul::LevelStartEvent(int LevelIndex) {
    // The sink takes levels as text, so level 12 is passed as "12"; the win and fail events
    // convert in the same way.
    if (auto* sink = _GameAnalytics.Get()) sink->LevelStartEvent(std::to_string(LevelIndex));
}
void Fairhaul::LevelWinEvent(int LevelIndex) {
    if (auto* sink = _GameAnalytics.Get()) sink->LevelWinEvent(std::to_string(LevelIndex));
}
void Fairhaul::LevelFailedEvent(int LevelIndex) {
    if (auto* sink = _GameAnalytics.Get()) sink->LevelFailedEvent(std::to_string(LevelIndex));
}
void Fairhaul::CrossPromoAdDisplayed(AdTypes adType, const std::string& ApplicationName) {
    if (auto* sink = _GameAnalytics.Get()) sink->CrossPromoAdDisplayed(adType, ApplicationName);
}
void Fairhaul::CrossPromoAdClicked(AdTypes adType, const std::string& ApplicationName) {
    if (auto* sink = _GameAnalytics.Get()) sink->CrossPromoAdClicked(adType, ApplicationName);
}

// ---- SDK events ----

void Fairhaul::SetupBannerDelegates() {
    // The subscriptions are not kept for removal, so attaching twice would run each handler twice
    // per event. The same guard opens the other two set-up methods.
    if (DelegatesAttached) return;
    auto& sdk = Sdk();
    sdk.BannerLoaded.Subscribe([self = engine::Handle<Fairhaul>(this)] {
        if (auto* c = self.Get()) c->BannerAdLoadedEvent();
    });
    sdk.BannerLoadFailed.Subscribe([self = engine::Handle<Fairhaul>(this)](const std::string& error) {
        if (auto* c = self.Get()) c->BannerAdLoadFailedEvent(error);
    });
}

void Fairhaul::SetupInterstitialDelegates() {
    if (DelegatesAttached) return;
    auto& sdk = Sdk();
    sdk.InterstitialReady.Subscribe([self = engine::Handle<Fairhaul>(this)] {
        if (auto* c = self.Get()) c->InterstitialAdReadyEvent();
    });
    // The closed event is needed to keep ads coming, since its handler requests the next
    // interstitial.
    sdk.InterstitialClosed.Subscribe([self = engine::Handle<Fairhaul>(this)] {
        if (auto* c = self.Get()) c->InterstitialAdClosedEvent();
    });
}

void Fairhaul::SetupRewardedVideoDelegates() {
    if (DelegatesAttached) return;
    auto& sdk = Sdk();
    sdk.RewardedVideoAvailabilityChanged.Subscribe([self = engine::Handle<Fairhaul>(this)](bool available) {
        if (auto* c = self.Get()) c->RewardedVideoAvailabilityChangedEvent(available);
    });
    sdk.RewardedVideoRewarded.Subscribe([self = engine::Handle<Fairhaul>(this)](const std::string& placement) {
        if (auto* c = self.Get()) c->RewardedVideoAdRewardedEvent(placement);
    });
}

// The order matters: the flag is set first so that subscribers and the kept request see a loaded
// banner, and the hide comes before the kept request so that it cannot undo its show.
void Fairhaul::BannerAdLoadedEvent() {
    SharedUtils::ShowMessage_FH("Banner Loaded.");
    isBannerLoaded = true;
    Sdk().HideBanner(); // a banner loads hidden; ShowBanner displays it
    if (OnBannerAdLoaded.HasSubscribers()) OnBannerAdLoaded.Raise();
    // A screen asked for the banner before mediation ran: its request goes through now, by the
    // same door and with the same log lines as one made with mediation running.
    if (auto kept = KeptBannerRequest) {
        // The slot is emptied before the call, so a request kept again during it is not wiped out;
        // the local copy still holds the placement.
        KeptBannerRequest.reset();
        AdsManager::ShowBanner(*kept);
    }
}

// No retry happens here. The flag is still false from the request, so the next IsBannerAvailable
// call starts another load.
void Fairhaul::BannerAdLoadFailedEvent(const std::string& error) {
    SharedUtils::ShowMessage_FH("Banner Failed to load: " + error);
}

void Fairhaul::InterstitialAdReadyEvent() {
    SharedUtils::ShowMessage_FH("Interstitial Loaded.");
    isInterstitialLoaded = true;
}

// Requesting clears the loaded flag, so the ad just shown cannot be offered again while the next
// one loads.
void Fairhaul::InterstitialAdClosedEvent() { RequestInterstitial(); }

void Fairhaul::RewardedVideoAvailabilityChangedEvent(bool available) {
    isRewardedVideoAvailable = available;
    SharedUtils::ShowMessage_FH("RewardedVideo Loaded.");
}

// The placement is ignored: subscribers get the same signal for each rewarded video and have to
// know themselves what it was for.
void Fairhaul::RewardedVideoAdRewardedEvent(const std::string&) {
    SharedUtils::ShowMessage_FH("RewardedVideo completed.");
    if (OnRewardedVideoCompleted.HasSubscribers()) OnRewardedVideoCompleted.Raise();
}

// ---- Pause ----

void Fairhaul::OnApplicationPause(bool isPaused) {
    // Before the SDK has started there is nothing to pause, and attribution is not retried either.
    if (!IsInitialized) return;
    Sdk().SetPaused(isPaused);
    // Only a resume reconnects attribution, which also gives an earlier failed Obtain another
    // chance.
    if (!isPaused) ConnectAttribution();
}

} // namespace Halcyra::Fairhaul
