#include "game/duel/DuelHold.h"

#include "game/core/GameManager.h"
#include "game/core/ILevelController.h"

bool DuelOnHold() {
    using Halcyra::Loomcraft::GameManager;
    if (!GameManager::HasInstance()) return false;
    auto* level = dynamic_cast<Halcyra::Loomcraft::ILevelController*>(GameManager::Instance().GC.Get());
    return level && level->IsPaused();
}
