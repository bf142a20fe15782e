#pragma once
// The parts of a banner, interstitial or native house ad, wired by its template. A banner and
// a native ad use only some of them; the others stay empty.
#include "engine/object/Object.h"

namespace engine {
class Button;
class Image;
class RawImage;
class Text;
} // namespace engine

namespace Halcyra::TamselAds {

class AdTexture;

struct InterstitialData {
    engine::Handle<engine::Text> Name;
    engine::Handle<engine::Text> PromoText;
    engine::Handle<engine::RawImage> Icon;
    engine::Handle<engine::RawImage> AdBG;
    engine::Handle<engine::RawImage> AdImage;
    engine::Handle<engine::Button> CloseBtn;
    engine::Handle<engine::Image> CloseFill; // fill amount 0 to 1
    engine::Handle<engine::Button> DownloadBtn;
};

// Shows `texture` in `image` (a plain tint while there is no texture).
void ShowPicture(const engine::Handle<engine::RawImage>& image, const AdTexture* texture);
void ShowText(const engine::Handle<engine::Text>& label, const std::string& text);

} // namespace Halcyra::TamselAds
