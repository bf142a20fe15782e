#include "game/content/Arena.h"

#include "engine/object/GameObject.h"

namespace slapduel {

// The fighters are being put together; until then the arena is an empty stage.
Arena BuildArena(engine::GameObject& levelRoot, const ArenaUI&) {
    Arena arena;
    arena.Root = engine::GameObject::Create("Arena", &levelRoot);
    return arena;
}

} // namespace slapduel
