/*
 * Holds the splash for a fixed time once the game is initialised, then fades to the gameplay
 * scene. Start subscribes and triggers initialisation, whose event starts the timed coroutine that
 * ends in LoadNextScene.
 */
#include "game/scenes/LMC_SplashScreen.h"

#include "engine/object/MethodRegistry.h"
#include "game/core/GameManager.h"
#include "game/scenes/LMC_InterfaceControllerServices.h"

#include <string>

namespace Halcyra::Loomcraft {
namespace {
const bool Registered = engine::RegisterMethods<LMC_SplashScreen>({
    {"InitializeController", &LMC_SplashScreen::InitializeController},
    {"LoadNextScene", &LMC_SplashScreen::LoadNextScene},
});
}

void LMC_SplashScreen::Start() {
    auto& manager = GameManager::Instance();
    // Subscribed before InitializeGame, because the event is raised inside that call and a later
    // subscription would miss it.
    Handshake = manager.OnGameInitialized.Subscribe([self = engine::Handle<LMC_SplashScreen>(this)] {
        if (auto* splash = self.Get()) splash->InitializeController();
    });
    manager.InitializeGame();
    Menus::PlaySingleSFX(SoundType::GameSplash);
}

void LMC_SplashScreen::OnDestroy() {
    if (Handshake != 0 && GameManager::HasInstance()) GameManager::Instance().OnGameInitialized.Unsubscribe(Handshake);
    Handshake = 0;
}

void LMC_SplashScreen::InitializeController() {
    ++Initializations;
    StartCoroutine(StartGame());
    // Dropping the subscription here keeps a later raise of the event from starting a second
    // countdown.
    GameManager::Instance().OnGameInitialized.Unsubscribe(Handshake);
    Handshake = 0;
}

engine::Coroutine LMC_SplashScreen::StartGame() {
    co_await engine::WaitForSeconds{WaitTime};
    LoadNextScene();
}

void LMC_SplashScreen::LoadNextScene() { Menus::FadeToScene(std::string(ToString(Scenes::GamePlay))); }

} // namespace Halcyra::Loomcraft
