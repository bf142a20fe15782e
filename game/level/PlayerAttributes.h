#pragma once
// One playable character of the level panel: its scene object.
#include "engine/object/GameObject.h"

#include <string>

namespace Halcyra::Loomcraft::GamePlay {

struct PlayerAttributes {
    engine::Handle<engine::GameObject> PlayerObject;

    // The object's name, or "No Player Assigned !" when there is no (live) object.
    std::string GetPlayerName() const {
        if (auto* object = PlayerObject.Get()) return object->Name;
        return "No Player Assigned !";
    }
};

} // namespace Halcyra::Loomcraft::GamePlay
