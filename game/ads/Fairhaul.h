#pragma once
// The mediation controller: network banners, interstitials and rewarded videos through the
// ad-mediation SDK. It lives on the "Fairhaul" object that the game manager creates unless
// one exists, and survives scene loads.
#include "engine/object/Component.h"
#include "engine/object/Object.h"

namespace Halcyra::Fairhaul {

class Fairhaul : public engine::Component {
    SD_COMPONENT(Fairhaul)
public:
    // The running controller, or null.
    static Fairhaul* Instance() { return instance.Get(); }

    // True once mediation has started (after consent and a mediation key).
    bool IsInitialized = false;
    // Asks mediation to start; it starts once consent is settled and a key is known. Until the
    // mediation SDK is wired in, nothing starts and IsInitialized stays false.
    void Initialize() {}

    // Creation rule: the first controller stays across scene loads; a later one destroys its
    // own object at once and does nothing else.
    void Awake() override;

private:
    static inline engine::Handle<Fairhaul> instance;
};

} // namespace Halcyra::Fairhaul
