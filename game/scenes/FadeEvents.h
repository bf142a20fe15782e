#pragma once
// Sits on the fade overlay beside its animator. The overlay's "FadeOut" clip ends with an
// animation event that calls OnFadeCompleted, the moment the screen is fully covered.
#include "engine/object/Component.h"

namespace Halcyra::Loomcraft {

class FadeEvents : public engine::Component {
    SD_COMPONENT(FadeEvents)
public:
    // Raises FadeSystem::Instance()->OnSceneLoaded when it has subscribers; otherwise nothing.
    void OnFadeCompleted();
    // Defined beside the method registration, so a program that adds this component also
    // links that registration (a static library drops object files nothing refers to).
    void Awake() override;
};

} // namespace Halcyra::Loomcraft
