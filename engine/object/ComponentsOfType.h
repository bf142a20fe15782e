#pragma once
// Every component of one type in the current world, kept between looks: the world is walked
// again only when a component has joined or left a world since the last one. For code that
// asks every frame (the main camera, the UI's canvases) while the answer almost never
// changes. Components destroyed but not yet freed, disabled ones and ones on inactive objects
// are listed too, in creation order: callers check them as they go.
#include "engine/object/World.h"

#include <cstdint>
#include <vector>

namespace engine {

template <typename T>
class ComponentsOfType {
public:
    const std::vector<T*>& All() {
        World& world = World::Current();
        if (&world != Seen || World::Membership() != Version) {
            List = world.template FindObjectsOfType<T>(true);
            Seen = &world;
            Version = World::Membership();
        }
        return List;
    }

private:
    std::vector<T*> List;
    const World* Seen = nullptr;
    std::uint64_t Version = 0;
};

} // namespace engine
