#pragma once
// What the five house-ad views share: the promoted game's store link and name, the tap that
// opens the link, and the display and tap reports to analytics.
#include "engine/object/Component.h"
#include "game/core/SharedEnums.h"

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
