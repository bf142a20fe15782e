#pragma once
// The run-wide game manager: a plain object created on first use of Instance() and kept
// for the whole run. Creating it creates the persistent "FadeSystem" object and, unless a
// Fairhaul controller exists, the "Fairhaul" object.
//
// Start-up handshake of every scene controller that needs the save data:
//   1. on Start (or OnEnable), subscribe a handler to OnGameInitialized;
//   2. call InitializeGame() (the run's first call loads or creates the save file);
//   3. the handler runs inside that call: it first unsubscribes itself, then sets up.
//   auto& gm = GameManager::Instance();
//   Handshake = gm.OnGameInitialized.Subscribe([self = engine::Handle<MyController>(this)] {
//       if (auto* c = self.Get()) c->OnGameReady();   // OnGameReady unsubscribes first
//   });
//   gm.InitializeGame();
#include "engine/core/Event.h"
#include "engine/object/Component.h"
#include "engine/object/Object.h"
#include "game/core/ILevelController.h"
#include "game/core/SharedEnums.h"

#include <memory>

namespace Halcyra::Loomcraft {

class GameManager {
public:
    using onGameInitialized = engine::Event<>;
    using onStartCounterCompleted = engine::Event<>;

    static GameManager& Instance();
    // Ends the run's manager (the program's shutdown, and tests that start a fresh run).
    static void DestroyInstance();
    static bool HasInstance();

    onGameInitialized OnGameInitialized;
    onStartCounterCompleted OnStartCounterCompleted;

    // Values of this run; none is saved.
    int CurrentPlayer = 0; // index of the selected character
    int Score = 0;         // score of the running level
    bool FirstLaunch = true;
    int PlayCount = 0; // duels finished in this run
    Scenes NextSceneToLoad = Scenes::SplashScreen;
    // The level controller of the current gameplay scene (an ILevelController), or empty.
    engine::Handle<engine::Component> GC;

    // Loads the save file on the run's first call, then raises OnGameInitialized.
    void InitializeGame();
    // True when the sound controller (LMC_SFXController) is alive.
    bool IsSFXControllerAvailable() const;
    // Finds the active level controller and keeps it in GC (empty when there is none).
    void InitializeGC();
    void StartCounterComplete();

    // Forwarded to the level controller; only while GC holds one (logged and skipped otherwise).
    void UpdateScore(int ScoreValue);
    void GameWin();
    void GameLoose();
    void UpdateRewards(int RewardAmount);

private:
    GameManager() = default;
    void CreateServiceObjects();
    ILevelController* LevelController(const char* operation) const;
    static std::unique_ptr<GameManager> instance;
};

} // namespace Halcyra::Loomcraft
