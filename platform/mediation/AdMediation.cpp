/*
 * Holds SDK events in a queue and raises them from Tick, so a handler does not run inside the call
 * that led to its event. The queueing methods wrap each raise in a closure that owns its
 * arguments, Enqueue stamps it with a due frame, and Tick runs Update before raising what is due.
 */
#include "platform/mediation/AdMediation.h"

#include "engine/core/Context.h"
#include "engine/time/Time.h"

#include <utility>
#include <vector>

namespace platform {

std::string_view ToString(AdBannerSize size) {
    switch (size) {
    case AdBannerSize::LARGE: return "LARGE";
    case AdBannerSize::RECTANGLE: return "RECTANGLE";
    case AdBannerSize::BANNER: return "BANNER";
    case AdBannerSize::SMART: return "SMART";
    }
    return "BANNER";
}

std::string_view ToString(AdBannerPosition position) {
    return position == AdBannerPosition::Top ? "Top" : "Bottom";
}

AdMediation& AdMediation::Current() { return engine::Context::Current().Get<AdMediation>(); }

void AdMediation::Enqueue(std::function<void()> raise) {
    const long long frame = engine::Time::FrameCount();
    // Called by the game in frame 10, this gives 11; called from Update during frame 10's tick it
    // gives 10, so the event goes out in that tick.
    Queue.push_back({Ticking ? frame : frame + 1, std::move(raise)});
}

void AdMediation::Tick(float realSeconds) {
    Ticking = true;
    Update(realSeconds);
    Ticking = false;
    // What a handler causes in turn (a new load, a close) is queued for the next frame, as
    // it would be from the SDK: only what is due now is taken out before raising.
    const long long frame = engine::Time::FrameCount();
    std::vector<Queued> due;
    // Due entries leave Queue before any is raised, because a handler may push onto Queue, which
    // could reallocate it in mid-walk.
    std::erase_if(Queue, [&](Queued& q) {
        if (q.DueFrame > frame) return false;
        due.push_back(std::move(q));
        return true;
    });
    for (auto& q : due) q.Raise();
}

void AdMediation::QueueBannerLoaded() {
    Enqueue([this] { BannerLoaded.Raise(); });
}
void AdMediation::QueueBannerLoadFailed(std::string error) {
    Enqueue([this, e = std::move(error)] { BannerLoadFailed.Raise(e); });
}
void AdMediation::QueueInterstitialReady() {
    Enqueue([this] { InterstitialReady.Raise(); });
}
void AdMediation::QueueInterstitialClosed() {
    Enqueue([this] { InterstitialClosed.Raise(); });
}
void AdMediation::QueueRewardedVideoAvailabilityChanged(bool available) {
    Enqueue([this, available] { RewardedVideoAvailabilityChanged.Raise(available); });
}
void AdMediation::QueueRewardedVideoRewarded(std::string placement) {
    Enqueue([this, p = std::move(placement)] { RewardedVideoRewarded.Raise(p); });
}

} // namespace platform
