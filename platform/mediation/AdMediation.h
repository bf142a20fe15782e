#pragma once
// The ad-mediation SDK as the game's mediation controller sees it: consent, the integration
// check, start-up with the app key, one banner (load, display, hide, destroy), interstitials,
// rewarded videos, the application's pause state and the six events the SDK raises.
//
// The running SDK is reached through AdMediation::Current(). It is plugged into the run by
// AdMediationFrame (AdMediationFrame.h), which owns it and delivers its events once a frame;
// a run without one stops with the service's name, so game code never checks for a missing
// SDK. Desktop runs plug in DesktopAdNetwork (test ads drawn above every scene), tests the
// null or recording twin.
//
// Events never come from inside a call: a call that leads to an event (a load finishing, an
// ad closing) queues it, and it is raised on the main thread when the SDK ticks on the next
// frame, before the game's updates. What the SDK itself does while it ticks (a timer running
// out, a load completing) is raised in that same tick.
#include "engine/core/Event.h"
#include "engine/core/Result.h"
#include "engine/object/Component.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Banner sizes by their SDK names (same values as the game's stored banner size).
enum class AdBannerSize { LARGE = 0, RECTANGLE = 1, BANNER = 2, SMART = 3 };
enum class AdBannerPosition { Top, Bottom };
std::string_view ToString(AdBannerSize size);
std::string_view ToString(AdBannerPosition position);

// Why a call was refused on the spot (the result's Error says it in words).
enum class AdRefusal {
    NoAppKey,      // Init without an app key
    NotReady,      // no interstitial ready, no rewarded video available
    AlreadyShowing // a full-screen ad is on the screen
};

class AdMediation {
public:
    virtual ~AdMediation() = default;

    // The consent the SDK passes on to its networks; set before Init.
    virtual void SetConsent(bool consent) = 0;
    // Checks that the SDK and its adapters are wired in; the answer also goes to the log.
    virtual engine::Result<void, AdRefusal> ValidateIntegration() = 0;
    // Starts the SDK with the app key (all ad units). An empty key is refused and nothing starts.
    virtual engine::Result<void, AdRefusal> Init(const std::string& appKey) = 0;
    virtual bool IsInitialized() const = 0;

    // Loads one banner; BannerLoaded or BannerLoadFailed follows. A new load replaces the old banner.
    virtual void LoadBanner(AdBannerSize size, AdBannerPosition position) = 0;
    virtual void DisplayBanner() = 0; // shows the loaded banner
    virtual void HideBanner() = 0;    // takes it off the screen, still loaded
    virtual void DestroyBanner() = 0; // drops it; the next one needs a new load

    // Loads an interstitial; InterstitialReady follows when one is there.
    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() const = 0;
    // Shows the ready interstitial; refused when none is. InterstitialClosed follows its close.
    virtual engine::Result<void, AdRefusal> ShowInterstitial() = 0;

    // Rewarded videos load by themselves once the SDK runs; availability changes arrive as events.
    virtual bool IsRewardedVideoAvailable() const = 0;
    // Plays a rewarded video; refused when none is available. RewardedVideoRewarded follows only
    // when it was watched to its end.
    virtual engine::Result<void, AdRefusal> ShowRewardedVideo(const std::string& placement = "DefaultRewardedVideo") = 0;

    // The application went to the background (true) or came back (false).
    virtual void SetPaused(bool paused) = 0;

    // Once a frame, before the game's updates, with the frame's real (unscaled) seconds: moves
    // the SDK on (timers, what it shows) and then raises the events that are due: those queued
    // on earlier frames and those of this tick's own progress.
    void Tick(float realSeconds);

    // The six events.
    engine::Event<> BannerLoaded;
    engine::Event<const std::string&> BannerLoadFailed; // the error's text
    engine::Event<> InterstitialReady;
    engine::Event<> InterstitialClosed;
    engine::Event<bool> RewardedVideoAvailabilityChanged;
    engine::Event<const std::string&> RewardedVideoRewarded; // the placement

    // Events queued and not raised yet.
    std::size_t QueuedEvents() const { return Queue.size(); }
    // Whether the coming ticks do nothing (no event queued, the implementation idle), until
    // the clocks in `horizon` (see engine::Engine::SkipIdleFrames).
    bool IdleUntil(engine::IdleHorizon& horizon) const { return Queue.empty() && UpdateIdle(horizon); }
    // Stands for `frames` idle ticks of `realSeconds` each.
    void SkipFrames(float realSeconds, int frames) { SkipUpdates(realSeconds, frames); }

    // The SDK plugged into this run; stops the program when there is none.
    static AdMediation& Current();

protected:
    // Moves the implementation on by a frame (timers, overlay). Default: nothing.
    virtual void Update(float /*realSeconds*/) {}
    // Whether Update does nothing in the coming frames. Default: it may act in any frame.
    virtual bool UpdateIdle(engine::IdleHorizon& /*horizon*/) const { return false; }
    // What those idle updates would still do (count their time), exactly as they would.
    virtual void SkipUpdates(float /*realSeconds*/, int /*frames*/) {}
    // Queues an event: from a call, for the next frame's tick; from Update, for this tick.
    void QueueBannerLoaded();
    void QueueBannerLoadFailed(std::string error);
    void QueueInterstitialReady();
    void QueueInterstitialClosed();
    void QueueRewardedVideoAvailabilityChanged(bool available);
    void QueueRewardedVideoRewarded(std::string placement);

private:
    struct Queued {
        long long DueFrame;
        std::function<void()> Raise;
    };
    void Enqueue(std::function<void()> raise);
    std::vector<Queued> Queue;
    bool Ticking = false;
};

} // namespace platform
