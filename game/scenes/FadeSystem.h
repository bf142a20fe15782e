#pragma once
// The scene fader: fades the picture out, switches scene or panels while the screen is
// covered, and fades back in. It lives on the "FadeSystem" object that the game manager
// creates and that survives scene loads.
#include "engine/object/Component.h"
#include "engine/object/Object.h"

namespace Halcyra::Loomcraft {

class FadeSystem : public engine::Component {
    SD_COMPONENT(FadeSystem)
public:
    // The one live fader, or null.
    static FadeSystem* Instance() { return instance.Get(); }

    // Creation rule: the first fader stays across scene loads; any later one destroys its
    // own object at once.
    void Awake() override;

private:
    static inline engine::Handle<FadeSystem> instance;
};

} // namespace Halcyra::Loomcraft
