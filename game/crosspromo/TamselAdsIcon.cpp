#include "game/crosspromo/TamselAdsIcon.h"

#include "engine/ui/Button.h"
#include "game/crosspromo/AdTexture.h"
#include "game/crosspromo/InterstitialData.h"

namespace Halcyra::TamselAds {

void TamselAdsIcon::CreateAd(std::shared_ptr<AdTexture> adIcon, const std::string& name, const std::string& url) {
    appURL = url;
    appName = name;
    ShowPicture(Components.Icon, adIcon.get());
    Keep(std::move(adIcon));
    ShowText(Components.Name, name);
    if (auto* b = Components.DownloadBtn.Get()) {
        engine::Handle<TamselAdsIcon> self(this);
        b->OnClick.Subscribe([self] {
            if (auto* v = self.Get()) v->OpenURL();
        });
    }
    ReportDisplayed();
}

} // namespace Halcyra::TamselAds
