/*
 * Shows a full-screen ad whose close button stays locked for CloseDelaySeconds. CreateAd fills the
 * view, locks the button and zeroes Timer. Update then advances Timer, fills the ring and at last
 * unlocks the button, which lets CloseInterstitial destroy the object.
 */
#include "game/crosspromo/TamselAdsInterstitial.h"

#include "engine/object/GameObject.h"
#include "engine/object/MethodRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/crosspromo/AdTexture.h"

#include <algorithm>

namespace Halcyra::TamselAds {
namespace {
const bool Registered = engine::RegisterMethods<TamselAdsInterstitial>({
    {"OpenURL", &TamselAdsInterstitial::OpenURL},
    {"CloseInterstitial", &TamselAdsInterstitial::CloseInterstitial},
});
} // namespace

void TamselAdsInterstitial::CreateAd(std::shared_ptr<AdTexture> adImage, std::shared_ptr<AdTexture> adIcon,
                                     const std::string& name, const std::string& promo, const std::string& url) {
    ShowEntry(Components, std::move(adIcon), name, promo, url);
    // One texture feeds both the background and the main picture, so a single Keep holds it for
    // both.
    ShowPicture(Components.AdBG, adImage.get());
    ShowPicture(Components.AdImage, adImage.get());
    Keep(std::move(adImage));
    if (auto* close = Components.CloseBtn.Get()) close->Interactable = false;
    if (auto* fill = Components.CloseFill.Get()) fill->FillAmount = 0.f;
    Timer = 0.f;
    CallOnClick(Components.DownloadBtn.Get(), &TamselAdsInterstitial::OpenURL);
    CallOnClick(Components.CloseBtn.Get(), &TamselAdsInterstitial::CloseInterstitial);
    ReportDisplayed();
}

void TamselAdsInterstitial::Update() {
    if (Timer < CloseDelaySeconds) {
        Timer += engine::Time::UnscaledDeltaTime();
        // At 1.5 of the 3 seconds the ring is half full; the cap keeps it at 1 when a long frame
        // overshoots the delay.
        if (auto* fill = Components.CloseFill.Get()) fill->FillAmount = std::min(Timer / CloseDelaySeconds, 1.f);
    } else {
        // Reached one Update after the delay has run out, since the branch is chosen before Timer
        // grows.
        Timer = CloseDelaySeconds;
        if (auto* fill = Components.CloseFill.Get()) fill->FillAmount = 1.f;
        if (auto* close = Components.CloseBtn.Get()) close->Interactable = true;
    }
}

void TamselAdsInterstitial::CloseInterstitial() {
    // The button is locked until the countdown is over; a click raised by other means is too.
    if (auto* close = Components.CloseBtn.Get(); close && !close->Interactable) return;
    // With no close button wired there is no lock, and the view goes at once.
    engine::GameObject::Destroy(gameObject());
}

} // namespace Halcyra::TamselAds
