/*
 * Fills the banner through the shared ShowEntry, hooks its two buttons and reports the display. A
 * tap on the download button runs the inherited OpenURL, while the close button destroys the whole
 * game object.
 */
#include "game/crosspromo/TamselAdsBanner.h"

#include "engine/object/GameObject.h"
#include "engine/object/MethodRegistry.h"
#include "engine/ui/Button.h"
#include "game/crosspromo/AdTexture.h"

namespace Halcyra::TamselAds {
namespace {
const bool Registered = engine::RegisterMethods<TamselAdsBanner>({
    {"OpenURL", &TamselAdsBanner::OpenURL},
    {"CloseInterstitial", &TamselAdsBanner::CloseInterstitial},
});
} // namespace

void TamselAdsBanner::CreateAd(std::shared_ptr<AdTexture> adIcon, const std::string& name, const std::string& promo,
                               const std::string& url) {
    ShowEntry(Components, std::move(adIcon), name, promo, url);
    CallOnClick(Components.DownloadBtn.Get(), &TamselAdsBanner::OpenURL);
    CallOnClick(Components.CloseBtn.Get(), &TamselAdsBanner::CloseInterstitial);
    // Comes after ShowEntry because the report reads appName, which ShowEntry sets.
    ReportDisplayed();
}

void TamselAdsBanner::CloseInterstitial() { engine::GameObject::Destroy(gameObject()); }

} // namespace Halcyra::TamselAds
