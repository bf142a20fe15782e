#include "game/crosspromo/InterstitialData.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/crosspromo/AdTexture.h"

namespace Halcyra::TamselAds {

void ShowPicture(const engine::Handle<engine::RawImage>& image, const AdTexture* texture) {
    if (auto* raw = image.Get()) raw->TextureId = texture ? texture->TextureId() : 0;
}

// The server's texts are shown as they are: labels draw plain text, nothing in them is markup.
void ShowText(const engine::Handle<engine::Text>& label, const std::string& text) {
    if (auto* t = label.Get()) t->SetText(text);
}

} // namespace Halcyra::TamselAds
