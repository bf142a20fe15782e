#pragma once
// The controller of the first scene, "SplashScreen": it makes the game manager initialise
// the game (save file loaded), plays the splash jingle, stays WaitTime seconds and then
// fades into the gameplay scene, which opens on the main menu.
#include "engine/core/Event.h"
#include "engine/object/Component.h"
#include "engine/time/Coroutine.h"

namespace Halcyra::Loomcraft {

class LMC_SplashScreen : public engine::Component {
    SD_COMPONENT(LMC_SplashScreen)
public:
    float WaitTime = 3.f; // game seconds the splash stays after the game is initialised

    void Start() override;
    void OnDestroy() override;

    // Runs once, inside the game manager's InitializeGame.
    void InitializeController();
    engine::Coroutine StartGame();
    // Fades into "GamePlay"; the splash never chooses another target.
    void LoadNextScene();

    int TimesInitialized() const { return Initializations; }

private:
    engine::SubscriptionId Handshake = 0;
    int Initializations = 0;
};

} // namespace Halcyra::Loomcraft
