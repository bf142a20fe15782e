/*
 * Keeps the values of the run and passes game events on to the current scene's level controller.
 * Instance() makes the manager with its service objects, InitializeGame loads the save once and
 * signals the waiting scene, and InitializeGC has to find the level controller before score, win,
 * loss or reward calls can reach it.
 */
#include "game/core/GameManager.h"

#include "engine/core/Log.h"
#include "engine/core/Saturating.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "game/ads/Fairhaul.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"
#include "game/scenes/FadeSystem.h"

namespace Halcyra::Loomcraft {

std::unique_ptr<GameManager> GameManager::instance;

GameManager& GameManager::Instance() {
    if (!instance) {
        instance.reset(new GameManager());
        // Runs after instance is set, so a service object that calls Instance() while being
        // created gets this manager and does not start another.
        instance->CreateServiceObjects();
    }
    return *instance;
}

void GameManager::DestroyInstance() {
    instance.reset();
}
bool GameManager::HasInstance() {
    return instance != nullptr;
}

void GameManager::CreateServiceObjects() {
    engine::GameObject::Create("FadeSystem")->AddComponent<FadeSystem>();
    if (!engine::World::Current().FindObjectOfType<Fairhaul::Fairhaul>())
        engine::GameObject::Create("Fairhaul")->AddComponent<Fairhaul::Fairhaul>();
}

void GameManager::InitializeGame() {
    // An existing record means the save is already loaded; the event is still raised, so a later
    // scene's handshake completes too.
    if (!SaveData::Instance) {
        SaveData::Instance = std::make_unique<SaveData>();
        LMC_SaveSystem::LoadProgress();
    }
    if (OnGameInitialized.HasSubscribers()) OnGameInitialized.Raise();
}

bool GameManager::IsSFXControllerAvailable() const {
    // Found by its registered name, so the game core does not depend on the sound code.
    return engine::World::Current().FindComponentByTypeName("LMC_SFXController") != nullptr;
}

void GameManager::InitializeGC() {
    // Cleared first, so a search that finds nothing does not leave the last scene's controller in
    // place.
    GC.Reset();
    if (auto* found = engine::World::Current().FindObjectOfType<ILevelController>())
        GC = engine::Handle<engine::Component>(dynamic_cast<engine::Component*>(found));
}

void GameManager::StartCounterComplete() {
    if (OnStartCounterCompleted.HasSubscribers()) OnStartCounterCompleted.Raise();
}

ILevelController* GameManager::LevelController(const char* operation) const {
    auto* component = GC.Get();
    auto* controller =
        component && !component->IsDestroyed() ? dynamic_cast<ILevelController*>(component) : nullptr;
    if (!controller)
        engine::Log::Error(std::string("GameManager.") + operation + " called with no level controller");
    return controller;
}

void GameManager::UpdateScore(int ScoreValue) {
    // The score counts even with no controller, and stops at the int limit instead of wrapping.
    Score = engine::SaturatingAdd(Score, ScoreValue);
    if (auto* gc = LevelController("UpdateScore")) gc->UpdateScore();
}

void GameManager::GameWin() {
    if (auto* gc = LevelController("GameWin")) gc->GameWin();
}

void GameManager::GameLoose() {
    if (auto* gc = LevelController("GameLoose")) gc->GameLoose();
}

void GameManager::UpdateRewards(int RewardAmount) {
    if (auto* gc = LevelController("UpdateRewards")) gc->OverrideRewardsValue(RewardAmount);
}

} // namespace Halcyra::Loomcraft
