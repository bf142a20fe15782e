#include "game/crosspromo/InterstitialData.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/crosspromo/AdTexture.h"

namespace Halcyra::TamselAds {

void ShowPicture(const engine::Handle<engine::RawImage>& image, const AdTexture* texture) {
    auto* raw = image.Get();
    if (!raw) return;
    raw->TextureId = texture ? texture->TextureId() : 0;
    // The template's tint is the empty look; a picture is drawn in its own colours.
    if (raw->TextureId) raw->Tint = engine::Color{};
}

// The server's texts are shown as they are: labels draw plain text, nothing in them is markup.
void ShowText(const engine::Handle<engine::Text>& label, const std::string& text) {
    if (auto* t = label.Get()) t->SetText(text);
}

} // namespace Halcyra::TamselAds
