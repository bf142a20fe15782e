#pragma once
// What the five house-ad views share: the promoted game's store link and name, the tap that
// opens the link, and the display and tap reports to analytics.
#include "engine/object/Component.h"
#include "engine/ui/Button.h"
#include "game/core/SharedEnums.h"
#include "game/crosspromo/InterstitialData.h"

#include <memory>
#include <string>
#include <vector>

namespace Halcyra::TamselAds {

class AdTexture;

class TamselAdsView : public engine::Component {
public:
    std::string appURL;  // the entry's store link
    std::string appName; // the promoted game's name

    // Opens appURL (only a store link of the platform: anything else is refused with a
    // warning) and reports the tap; the view stays.
    void OpenURL();
    virtual Shared::AdTypes Kind() const = 0;

protected:
    void ReportDisplayed();
    // Takes the entry's link and name, and shows its icon, name and promo line in `parts`
    // (those the template wired); the icon is kept as long as the view.
    void ShowEntry(const InterstitialData& parts, std::shared_ptr<AdTexture> icon, const std::string& name,
                   const std::string& promo, const std::string& url);
    // Calls `method` on this view whenever `button` is clicked, for as long as the view lives.
    template <class View> void CallOnClick(engine::Button* button, void (View::*method)()) {
        if (!button) return;
        engine::Handle<View> self(static_cast<View*>(this));
        button->OnClick.Subscribe([self, method] {
            if (auto* v = self.Get()) (v->*method)();
        });
    }
    // Keeps the pictures this view shows alive as long as the view.
    void Keep(std::shared_ptr<AdTexture> texture);
    void ReleasePictures() { Pictures.clear(); }

private:
    std::vector<std::shared_ptr<AdTexture>> Pictures;
};

// The reports, through the mediation controller to analytics.
void ReportHouseAdDisplayed(Shared::AdTypes kind, const std::string& appName);
void ReportHouseAdClicked(Shared::AdTypes kind, const std::string& appName);

} // namespace Halcyra::TamselAds
