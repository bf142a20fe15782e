#pragma once
// The full-screen house ad. Its close button unlocks after a three-second countdown, shown by
// the ring of CloseFill. The countdown runs on real time: a game paused (or slowed while the
// consent dialog is up) behind the ad cannot keep the player locked in it.
#include "game/crosspromo/InterstitialData.h"
#include "game/crosspromo/TamselAdsView.h"

namespace Halcyra::TamselAds {

class TamselAdsInterstitial : public TamselAdsView {
    SD_COMPONENT(TamselAdsInterstitial)
public:
    static constexpr float CloseDelaySeconds = 3.f;

    InterstitialData Components;
    float Timer = 0.f; // real seconds since the ad was filled, up to CloseDelaySeconds

    void CreateAd(std::shared_ptr<AdTexture> adImage, std::shared_ptr<AdTexture> adIcon, const std::string& name,
                  const std::string& promo, const std::string& url);
    void CloseInterstitial();
    Shared::AdTypes Kind() const override { return Shared::AdTypes::INTERSTITIAL; }

    void Update() override;
};

} // namespace Halcyra::TamselAds
