#include "game/ads/Fairhaul.h"

#include "engine/object/GameObject.h"

namespace Halcyra::Fairhaul {

void Fairhaul::Awake() {
    if (auto* first = Instance(); first && first != this && !first->IsDestroyed()) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

} // namespace Halcyra::Fairhaul
