#pragma once
// The native house ad: a card with the promoted game's picture, icon, name and a promo
// sentence, placed by its template or, by the positioned variant, anywhere on the screen.
#include "game/crosspromo/InterstitialData.h"
#include "game/crosspromo/TamselAdsView.h"

namespace engine {
class RectTransform;
}

namespace Halcyra::TamselAds {

class TamselAdsNative : public TamselAdsView {
    SD_COMPONENT(TamselAdsNative)
public:
    InterstitialData Components;
    engine::Handle<engine::RectTransform> NativeObject; // the card the positioned variant moves

    void CreateAd(std::shared_ptr<AdTexture> adImage, std::shared_ptr<AdTexture> adIcon, const std::string& name,
                  const std::string& promo, const std::string& url);
    void BuildAd(std::shared_ptr<AdTexture> adImage, std::shared_ptr<AdTexture> adIcon, const std::string& name,
                 const std::string& promo, const std::string& url);
    // BuildAd, then the card's centre at canvas position (PosX, PosY) (pixels from the
    // top-left corner), in both orientations.
    void CreateAdWithPosition(float PosX, float PosY, std::shared_ptr<AdTexture> adImage,
                              std::shared_ptr<AdTexture> adIcon, const std::string& name, const std::string& promo,
                              const std::string& url);
    Shared::AdTypes Kind() const override { return Shared::AdTypes::NATIVE; }
};

// Puts the element's centre at canvas position (x, y) from the top-left, in both orientations.
void PlaceAt(engine::RectTransform& rect, float x, float y);

} // namespace Halcyra::TamselAds
