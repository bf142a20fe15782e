#pragma once
// The banner house ad: a strip with the promoted game's icon, name and a promo sentence.
#include "game/crosspromo/InterstitialData.h"
#include "game/crosspromo/TamselAdsView.h"

namespace Halcyra::TamselAds {

class TamselAdsBanner : public TamselAdsView {
    SD_COMPONENT(TamselAdsBanner)
public:
    InterstitialData Components;

    void CreateAd(std::shared_ptr<AdTexture> adIcon, const std::string& name, const std::string& promo,
                  const std::string& url);
    // Destroys the view (the template's close control).
    void CloseInterstitial();
    Shared::AdTypes Kind() const override { return Shared::AdTypes::BANNER; }
};

} // namespace Halcyra::TamselAds
