#pragma once
// The desktop's ad network: a mediation SDK that really shows test ads, drawn by the engine
// on its top layer (engine/ui/TopLayer.h) above every scene, where they take every tap on
// them and a full-screen ad every tap on the screen:
//   - a banner: a labelled strip of the requested size, docked at the top or the bottom;
//   - an interstitial: a full-screen ad whose close control unlocks after a second;
//   - a rewarded video: a five-second countdown; watching it to the end earns the reward,
//     the skip control closes it at once and forfeits the reward.
// A full-screen ad also keeps the keys from the game beneath; the back key closes an
// interstitial once its close control has unlocked and does nothing during a video.
// Like a phone SDK, a banner that finishes loading is shown at once (the caller hides it
// if it wants it later) and rewarded videos load by themselves after Init and after each
// one is shown.
//
// The fill mode (--ads fill|nofill|fail) decides every load: Fill always fills, NoFill never
// does (banner loads fail with "No fill"), Fail fails them with a network error text.
// Interstitial loads that do not fill raise nothing, as the SDK has no event for it.
// Loads complete on the next frame; the ads' timers run on real time, stand still while the
// application is paused and ignore the game's time scale.
//
// Objects (input scripts tap them by path):
//   AdOverlay/Banner                 the strip; AdOverlay/Banner/Label its text
//   AdOverlay/Interstitial           the full-screen ad; .../Close (locked for a second),
//                                    .../Title, .../Label
//   AdOverlay/Rewarded               the full-screen video; .../Skip, .../Countdown (seconds
//                                    left), .../Progress (fill), .../Title
#include "engine/core/Math.h"
#include "engine/object/Object.h"
#include "platform/mediation/AdMediation.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class GameObject;
}

namespace platform {

enum class AdFill { Fill, NoFill, Fail };
// "fill", "nofill", "fail"; nullopt for anything else.
std::optional<AdFill> ParseAdFill(const std::string& text);
std::string_view ToString(AdFill fill);

class DesktopAdNetwork : public AdMediation {
public:
    static constexpr const char* OverlayName = "AdOverlay";
    static constexpr float CloseUnlockSeconds = 1.f;
    static constexpr float RewardedSeconds = 5.f;
    static constexpr const char* NoFillError = "No fill: the test network has no ad to show";
    static constexpr const char* FailError = "Load failed: the test network did not answer";

    explicit DesktopAdNetwork(AdFill fill = AdFill::Fill);
    ~DesktopAdNetwork() override;

    void SetConsent(bool consent) override;
    engine::Result<void, AdRefusal> ValidateIntegration() override;
    engine::Result<void, AdRefusal> Init(const std::string& appKey) override;
    bool IsInitialized() const override { return Started; }
    void LoadBanner(AdBannerSize size, AdBannerPosition position) override;
    void DisplayBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() const override { return InterstitialLoaded; }
    engine::Result<void, AdRefusal> ShowInterstitial() override;
    bool IsRewardedVideoAvailable() const override { return RewardedLoaded; }
    engine::Result<void, AdRefusal> ShowRewardedVideo(const std::string& placement) override;
    void SetPaused(bool paused) override { Paused = paused; }

    AdFill Fill() const { return Mode; }
    bool Consent() const { return ConsentGiven; }
    // What is on screen now.
    bool IsBannerShown() const;
    bool IsInterstitialShown() const;
    bool IsRewardedShown() const;
    // The banner strip's size in canvas pixels for a canvas of `canvasSize`, read as a screen
    // of density 2 (a 720-pixel short side is a 360-point phone). The fixed sizes are those of
    // the phone SDKs (320x50, 320x100, 300x250 points). The smart banner spans the screen's
    // width and takes its height from the screen's height in points, as the SDK documents it:
    // 32 points up to 400 points tall, 50 up to 720, 90 above that. So a phone gets 32 points
    // lying down whatever its width, 50 held upright, and 90 when upright and taller than 2:1.
    static engine::Vec2 BannerCanvasSize(AdBannerSize size, engine::Vec2 canvasSize);
    // The smart banner's height in points for a screen `screenPoints` tall.
    static float SmartBannerPoints(float screenPoints);

protected:
    void Update(float realSeconds) override;
    // No step waiting, and no full-screen ad up but an interstitial whose close control has
    // unlocked: that one's updates only count its time.
    bool UpdateIdle(engine::IdleHorizon&) const override;
    void SkipUpdates(float realSeconds, int frames) override;

private:
    void Later(std::function<void()> step);
    void BuildBanner();
    void ShowFullScreen(bool rewarded);
    void CloseInterstitial();
    void CloseRewarded(bool earned);
    void ReloadRewarded();
    engine::GameObject& Overlay();
    void KeepFullScreenOnTop();

    AdFill Mode;
    bool Started = false;
    bool ConsentGiven = false;
    bool Paused = false;
    AdBannerSize BannerSize = AdBannerSize::BANNER;
    AdBannerPosition BannerPosition = AdBannerPosition::Bottom;
    bool InterstitialLoaded = false;
    bool RewardedLoaded = false;
    std::string RewardedPlacement;
    float FullScreenSeconds = 0.f; // how long the open interstitial or video has been up
    engine::Handle<engine::GameObject> Banner, Interstitial, Rewarded;
    engine::Handle<engine::Button> InterstitialClose; // the open interstitial's close control
    struct Step {
        long long DueFrame;
        std::function<void()> Run;
    };
    std::vector<Step> Steps;
};

} // namespace platform
