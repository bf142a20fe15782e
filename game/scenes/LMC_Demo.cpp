/*
 * Forwards demo calls to the game manager and the coin store. The level forwards first pass
 * through HasLevelController, which warns and stops the call when GC is not live; OpenStore skips
 * that gate and checks only for a store instance.
 */
#include "game/scenes/LMC_Demo.h"

#include "engine/core/Log.h"
#include "engine/object/MethodRegistry.h"
#include "game/characters/LMC_StoreManager.h"
#include "game/core/GameManager.h"

namespace Halcyra::Loomcraft {
namespace {
const bool Registered = engine::RegisterMethods<LMC_Demo>({
    {"GameWin", &LMC_Demo::GameWin},
    {"GameLoose", &LMC_Demo::GameLoose},
    {"OpenStore", &LMC_Demo::OpenStore},
});

// The level forwards need a level controller; without one they only warn.
bool HasLevelController(const char* operation) {
    // The operation name goes into the warning, so a call without a level shows which forward was
    // dropped.
    if (GameManager::Instance().GC.IsLive()) return true;
    engine::Log::Warning(std::string("LMC_Demo.") + operation + ": no level controller is registered");
    return false;
}
} // namespace

void LMC_Demo::UpdateScore(int Score) {
    if (HasLevelController("UpdateScore")) GameManager::Instance().UpdateScore(Score);
}

void LMC_Demo::GameWin() {
    if (HasLevelController("GameWin")) GameManager::Instance().GameWin();
}

void LMC_Demo::GameLoose() {
    if (HasLevelController("GameLoose")) GameManager::Instance().GameLoose();
}

void LMC_Demo::OpenStore() {
    if (auto* store = LMC_StoreManager::Instance()) store->OpenStore(false);
    else engine::Log::Warning("StoreManager Instace not found !");
}

} // namespace Halcyra::Loomcraft
