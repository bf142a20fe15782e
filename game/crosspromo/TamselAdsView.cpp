/*
 * Holds the common work of the house-ad views. ShowEntry stores the link and name and fills the
 * wired parts, and OpenURL later acts on that stored link. The two free report functions log the
 * event and hand it to the Fairhaul instance. The views report under appName, so it must be set
 * before ReportDisplayed is called.
 */
#include "game/crosspromo/TamselAdsView.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "game/ads/Fairhaul.h"
#include "game/config/SharedUtils.h"
#include "game/crosspromo/AdTexture.h"
#include "game/crosspromo/CrossPromoRules.h"

namespace Halcyra::TamselAds {

using Shared::SharedUtils;

void TamselAdsView::OpenURL() {
    if (IsStoreLink(appURL, SharedUtils::Platform))
        (void)engine::Application::OpenURL(appURL);
    else
        engine::Log::Warning("House ad of " + engine::Log::Quote(appName, 80) + ": not opening " +
                             engine::Log::Quote(appURL, 120) + ", which is not a " +
                             std::string(ToString(SharedUtils::Platform)) + " store link");
    // Runs after both branches, so a refused link is reported as a tap too.
    ReportHouseAdClicked(Kind(), appName);
}

void TamselAdsView::ReportDisplayed() { ReportHouseAdDisplayed(Kind(), appName); }

void TamselAdsView::ShowEntry(const InterstitialData& parts, std::shared_ptr<AdTexture> icon,
                              const std::string& name, const std::string& promo, const std::string& url) {
    appURL = url;
    appName = name;
    ShowPicture(parts.Icon, icon.get());
    // Moving the icon empties the parameter, so the picture has to be shown first.
    Keep(std::move(icon));
    ShowText(parts.Name, name);
    ShowText(parts.PromoText, promo);
}

void TamselAdsView::Keep(std::shared_ptr<AdTexture> texture) {
    // A null texture is skipped; the others add up until ReleasePictures clears them or the view
    // is destroyed.
    if (texture) Pictures.push_back(std::move(texture));
}

void ReportHouseAdDisplayed(Shared::AdTypes kind, const std::string& appName) {
    engine::Log::Info("House ad displayed: " + std::string(ToString(kind)) + " " + engine::Log::Quote(appName, 80));
    // With no instance, the log line above is the only record.
    if (auto* fh = Fairhaul::Fairhaul::Instance()) fh->CrossPromoAdDisplayed(kind, appName);
}

void ReportHouseAdClicked(Shared::AdTypes kind, const std::string& appName) {
    engine::Log::Info("House ad tapped: " + std::string(ToString(kind)) + " " + engine::Log::Quote(appName, 80));
    if (auto* fh = Fairhaul::Fairhaul::Instance()) fh->CrossPromoAdClicked(kind, appName);
}

} // namespace Halcyra::TamselAds
