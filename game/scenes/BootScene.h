#pragma once
// The first scene until the splash screen exists: one object whose controller makes the
// start-up handshake with the game manager (loading or creating the save file).
#include "engine/core/Event.h"
#include "engine/object/Component.h"

#include <string_view>

namespace engine {
class Scene;
}

namespace Halcyra::Loomcraft {

inline constexpr std::string_view BootSceneName = "Boot";

// Builds the boot scene into `scene` (registered under BootSceneName).
void BuildBootScene(engine::Scene& scene);

class BootController : public engine::Component {
    SD_COMPONENT(BootController)
public:
    void Start() override;
    bool IsInitialized() const { return Initialized; }

private:
    void OnGameInitialized();
    engine::SubscriptionId Handshake = 0;
    bool Initialized = false;
};

} // namespace Halcyra::Loomcraft
