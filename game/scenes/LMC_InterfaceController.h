#pragma once
// The gameplay scene's one switch between its three panels: main menu, character selection
// and level. A switch resets the time scale to the project default and goes through the
// scene fader when the project enables fade transitions, else happens at once.
//
// The scene builds its object inactive, sets the panel references and then activates it:
// on creation the controller shows the main menu (unless DontOverrideActivation) and
// registers itself, unless a live controller is registered already.
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "game/core/SharedEnums.h"

namespace Halcyra::Loomcraft {

class LMC_InterfaceController : public engine::Component {
    SD_COMPONENT(LMC_InterfaceController)
public:
    static LMC_InterfaceController* Instance() { return instance.Get(); }

    bool DontOverrideActivation = false;
    engine::Handle<engine::GameObject> MainMenu;
    engine::Handle<engine::GameObject> PlayerSelection;
    engine::Handle<engine::GameObject> GamePlay;

    void Awake() override;

    void InitializeController();
    // GamePlay: level -> menu; PlayerSelection: characters -> menu; any other value: nothing.
    void StartMainMenu(Scenes scene);
    void StartPlayerSelection(); // menu -> characters
    void StartGamePlay();        // menu -> level
    void ReloadGamePlay();       // level off and on again
    void ToggleGameObjects(engine::GameObject* objToHide, engine::GameObject* objToShow);

private:
    static inline engine::Handle<LMC_InterfaceController> instance;
};

} // namespace Halcyra::Loomcraft
