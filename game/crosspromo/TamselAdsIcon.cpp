/*
 * Fills the icon tile directly rather than through ShowEntry, as IconData has no promo text, then
 * hooks the tap and reports the display.
 */
#include "game/crosspromo/TamselAdsIcon.h"

#include "engine/ui/Button.h"
#include "game/crosspromo/AdTexture.h"
#include "game/crosspromo/InterstitialData.h"

namespace Halcyra::TamselAds {

void TamselAdsIcon::CreateAd(std::shared_ptr<AdTexture> adIcon, const std::string& name, const std::string& url) {
    appURL = url;
    appName = name;
    ShowPicture(Components.Icon, adIcon.get());
    // Must follow ShowPicture: the move leaves adIcon null.
    Keep(std::move(adIcon));
    ShowText(Components.Name, name);
    CallOnClick(Components.DownloadBtn.Get(), &TamselAdsIcon::OpenURL);
    ReportDisplayed();
}

} // namespace Halcyra::TamselAds
