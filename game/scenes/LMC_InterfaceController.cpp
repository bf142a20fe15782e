/*
 * Routes panel changes through ToggleGameObjects, which hides one object and shows another, behind
 * a fade or at once. The named switches only choose the pair. With a fade the panels change later,
 * when the screen is covered, so callers can't rely on the new panel being active when a switch
 * returns.
 */
#include "game/scenes/LMC_InterfaceController.h"

#include "engine/object/MethodRegistry.h"
#include "engine/time/Time.h"
#include "game/config/LMCSettings.h"
#include "game/scenes/LMC_InterfaceControllerServices.h"

namespace Halcyra::Loomcraft {
namespace {
const bool Registered = engine::RegisterMethods<LMC_InterfaceController>({
    {"StartPlayerSelection", &LMC_InterfaceController::StartPlayerSelection},
    {"StartGamePlay", &LMC_InterfaceController::StartGamePlay},
    {"ReloadGamePlay", &LMC_InterfaceController::ReloadGamePlay},
    {"InitializeController", &LMC_InterfaceController::InitializeController},
});
}

void LMC_InterfaceController::Awake() {
    if (instance.IsLive()) return; // the live controller keeps the switch
    InitializeController();
    instance = this;
}

void LMC_InterfaceController::InitializeController() {
    // Leaves the panels as the scene set them; Awake still registers the controller.
    if (DontOverrideActivation) return;
    if (auto* menu = MainMenu.Get()) menu->SetActive(true);
    if (auto* selection = PlayerSelection.Get()) selection->SetActive(false);
    if (auto* level = GamePlay.Get()) level->SetActive(false);
}

void LMC_InterfaceController::StartMainMenu(Scenes scene) {
    if (scene == Scenes::GamePlay) ToggleGameObjects(GamePlay.Get(), MainMenu.Get());
    else if (scene == Scenes::PlayerSelection) ToggleGameObjects(PlayerSelection.Get(), MainMenu.Get());
}

void LMC_InterfaceController::StartPlayerSelection() { ToggleGameObjects(MainMenu.Get(), PlayerSelection.Get()); }
void LMC_InterfaceController::StartGamePlay() { ToggleGameObjects(MainMenu.Get(), GamePlay.Get()); }
// Hiding and showing the same object turns an active level off and on, so its components get their
// disable and enable calls again.
void LMC_InterfaceController::ReloadGamePlay() { ToggleGameObjects(GamePlay.Get(), GamePlay.Get()); }

void LMC_InterfaceController::ToggleGameObjects(engine::GameObject* objToHide, engine::GameObject* objToShow) {
    engine::Time::SetScale(LMCSettings::Instance().DefaultTimeScale);
    if (LMCSettings::EnableFadeTransition()) {
        Menus::FadePanels(objToHide, objToShow);
        return;
    }
    // Hide comes first; in the reverse order ReloadGamePlay would leave the level switched off.
    if (objToHide) objToHide->SetActive(false);
    if (objToShow) objToShow->SetActive(true);
}

} // namespace Halcyra::Loomcraft
