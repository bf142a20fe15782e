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
    appURL = url;
    appName = name;
    ShowPicture(Components.Icon, adIcon.get());
    Keep(std::move(adIcon));
    ShowText(Components.Name, name);
    ShowText(Components.PromoText, promo);
    engine::Handle<TamselAdsBanner> self(this);
    if (auto* b = Components.DownloadBtn.Get())
        b->OnClick.Subscribe([self] {
            if (auto* v = self.Get()) v->OpenURL();
        });
    if (auto* b = Components.CloseBtn.Get())
        b->OnClick.Subscribe([self] {
            if (auto* v = self.Get()) v->CloseInterstitial();
        });
    ReportDisplayed();
}

void TamselAdsBanner::CloseInterstitial() { engine::GameObject::Destroy(gameObject()); }

} // namespace Halcyra::TamselAds
