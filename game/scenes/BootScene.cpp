/*
 * Creates the boot object and the sound controller, then has the boot controller start the game
 * manager and record when it reports ready.
 */
#include "game/scenes/BootScene.h"

#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "game/config/SharedUtils.h"
#include "game/content/SoundBank.h"
#include "game/core/GameManager.h"

namespace Halcyra::Loomcraft {

void BuildBootScene(engine::Scene&) {
    engine::GameObject::Create("Boot")->AddComponent<BootController>();
    // The sound controller is made in the first scene and lives for the whole run.
    Content::CreateSFXController();
}

void BootController::Start() {
    auto& manager = GameManager::Instance();
    // Subscribed before InitializeGame, so an event raised during that call is not missed.
    Handshake = manager.OnGameInitialized.Subscribe([self = engine::Handle<BootController>(this)] {
        if (auto* controller = self.Get()) controller->OnGameInitialized();
    });
    manager.InitializeGame();
}

void BootController::OnGameInitialized() {
    // Makes the handshake one-shot: later events no longer reach this controller.
    GameManager::Instance().OnGameInitialized.Unsubscribe(Handshake);
    Handshake = 0;
    Initialized = true;
    Shared::SharedUtils::ShowMessage_LMC("Game initialized");
}

} // namespace Halcyra::Loomcraft
