/*
 * Fills the native card and, in the positioned variant, moves it afterwards. CreateAd and
 * CreateAdWithPosition both go through BuildAd, which shows the entry, keeps the picture, binds
 * the tap and reports the display. PlaceAt is a free function that works on any RectTransform, not
 * just this card.
 */
#include "game/crosspromo/TamselAdsNative.h"

#include "engine/object/MethodRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/crosspromo/AdTexture.h"

namespace Halcyra::TamselAds {
namespace {
const bool Registered = engine::RegisterMethods<TamselAdsNative>({{"OpenURL", &TamselAdsNative::OpenURL}});
} // namespace

void PlaceAt(engine::RectTransform& rect, float x, float y) {
    auto place = [x, y](engine::RectLayout& l) {
        // The size is copied out first because the assignment below replaces the whole layout, and
        // the size is the one thing carried over.
        const engine::Vec2 size = l.Size;
        l = engine::RectLayout::At({0.f, 0.f}, {x, y}, size);
    };
    place(rect.Layout);
    // The portrait layout is optional and separate; without this step the element would keep its
    // old place in portrait.
    if (rect.PortraitLayout) place(*rect.PortraitLayout);
}

void TamselAdsNative::CreateAd(std::shared_ptr<AdTexture> adImage, std::shared_ptr<AdTexture> adIcon,
                               const std::string& name, const std::string& promo, const std::string& url) {
    BuildAd(std::move(adImage), std::move(adIcon), name, promo, url);
}

void TamselAdsNative::BuildAd(std::shared_ptr<AdTexture> adImage, std::shared_ptr<AdTexture> adIcon,
                              const std::string& name, const std::string& promo, const std::string& url) {
    ShowEntry(Components, std::move(adIcon), name, promo, url);
    ShowPicture(Components.AdImage, adImage.get());
    Keep(std::move(adImage));
    CallOnClick(Components.DownloadBtn.Get(), &TamselAdsNative::OpenURL);
    ReportDisplayed();
}

void TamselAdsNative::CreateAdWithPosition(float PosX, float PosY, std::shared_ptr<AdTexture> adImage,
                                           std::shared_ptr<AdTexture> adIcon, const std::string& name,
                                           const std::string& promo, const std::string& url) {
    BuildAd(std::move(adImage), std::move(adIcon), name, promo, url);
    // With NativeObject unwired the ad is still shown, where its template puts it.
    if (auto* rect = NativeObject.Get()) PlaceAt(*rect, PosX, PosY);
}

} // namespace Halcyra::TamselAds
