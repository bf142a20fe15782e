/*
 * Finds the first live root of a given name, skipping destroyed ones still listed.
 */
#include "engine/scene/Scene.h"

namespace engine {

GameObject* Scene::FindRoot(std::string_view name) const {
    for (auto& r : RootList)
        if (r->Name == name && !r->IsDestroyed()) return r.get();
    return nullptr;
}

} // namespace engine
