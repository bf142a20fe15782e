#pragma once
// The look of the fade overlay: follows the overlay animator's state each frame and sets the
// overlay's opacity from it (hidden, covering, covered, uncovering). The overlay takes taps
// only while it shows, so a fade swallows the taps made while the screen is changing.
#include "engine/object/Component.h"
#include "engine/object/Object.h"
#include "engine/ui/Canvas.h"

#include <string_view>

namespace Halcyra::Loomcraft {

class FadeOverlay : public engine::Component {
    SD_COMPONENT(FadeOverlay)
public:
    // State names of the overlay's animator.
    static constexpr std::string_view HiddenState = "Hidden";
    static constexpr std::string_view FadeOutState = "FadeOut";
    static constexpr std::string_view CoveredState = "Covered";
    static constexpr std::string_view FadeInState = "FadeIn";

    // An emblem on the cover (the game's logo) that only shows once the screen is nearly
    // covered, so it never blends with what is under the fade.
    engine::Handle<engine::CanvasGroup> Emblem;

    // Opacity of the overlay after the last frame, 0 (clear) to 1 (covered).
    float Opacity() const { return Alpha; }

    void LateUpdate() override;

private:
    float Alpha = 0.f;
};

} // namespace Halcyra::Loomcraft
