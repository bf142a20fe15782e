#include "game/scenes/FadeSystem.h"

#include "engine/object/GameObject.h"

namespace Halcyra::Loomcraft {

void FadeSystem::Awake() {
    if (auto* first = Instance(); first && first != this && !first->IsDestroyed()) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

} // namespace Halcyra::Loomcraft
