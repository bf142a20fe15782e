#include "game/duel/DuelHold.h"

#include "game/core/GameManager.h"
#include "game/core/ILevelController.h"

bool DuelOnHold() {
    using Halcyra::Loomcraft::GameManager;
    using Halcyra::Loomcraft::ILevelController;
    if (!GameManager::HasInstance()) return false;
    auto* controller = GameManager::Instance().GC.Get();
    if (!controller) return false;
    // Asked every frame by everything that moves in a duel: the cast across to the level's
    // interface is the costly part, and the controller changes only with the level, so the
    // answer is kept for the object it was worked out for (by its id and its address: a new
    // object never has both of a destroyed one's).
    thread_local engine::ObjectId castId = 0;
    thread_local const engine::Component* castFor = nullptr;
    thread_local ILevelController* level = nullptr;
    if (controller->Id() != castId || controller != castFor) {
        level = dynamic_cast<ILevelController*>(controller);
        castId = controller->Id();
        castFor = controller;
    }
    return level && level->IsPaused();
}
