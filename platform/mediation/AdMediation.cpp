#include "platform/mediation/AdMediation.h"

#include "engine/core/Context.h"

#include <utility>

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

void AdMediation::Tick(float realSeconds) {
    Update(realSeconds);
    // Only what was queued before this frame: a handler that leads to a new event sees it
    // raised on the next frame, as it would be from the SDK.
    auto due = std::exchange(Queue, {});
    for (auto& raise : due) raise();
}

void AdMediation::QueueBannerLoaded() {
    Queue.push_back([this] { BannerLoaded.Raise(); });
}
void AdMediation::QueueBannerLoadFailed(std::string error) {
    Queue.push_back([this, e = std::move(error)] { BannerLoadFailed.Raise(e); });
}
void AdMediation::QueueInterstitialReady() {
    Queue.push_back([this] { InterstitialReady.Raise(); });
}
void AdMediation::QueueInterstitialClosed() {
    Queue.push_back([this] { InterstitialClosed.Raise(); });
}
void AdMediation::QueueRewardedVideoAvailabilityChanged(bool available) {
    Queue.push_back([this, available] { RewardedVideoAvailabilityChanged.Raise(available); });
}
void AdMediation::QueueRewardedVideoRewarded(std::string placement) {
    Queue.push_back([this, p = std::move(placement)] { RewardedVideoRewarded.Raise(p); });
}

} // namespace platform
