#pragma once
// The icon house ad: the promoted game's icon and name on one tappable tile.
#include "engine/object/Object.h"
#include "game/crosspromo/TamselAdsView.h"

namespace engine {
class Button;
class RawImage;
class Text;
} // namespace engine

namespace Halcyra::TamselAds {

struct IconData {
    engine::Handle<engine::Text> Name;
    engine::Handle<engine::RawImage> Icon;
    engine::Handle<engine::Button> DownloadBtn;
};

class TamselAdsIcon : public TamselAdsView {
    SD_COMPONENT(TamselAdsIcon)
public:
    IconData Components;

    void CreateAd(std::shared_ptr<AdTexture> adIcon, const std::string& name, const std::string& url);
    Shared::AdTypes Kind() const override { return Shared::AdTypes::ICON; }
};

} // namespace Halcyra::TamselAds
