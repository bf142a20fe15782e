#pragma once
// The duel arena of the gameplay scene's level panel: the player's fighter with its
// playable characters, the opponent with its seven looks, the aim marker over the
// opponent's face, the stage with its two positions and crowds, and the duel camera.
//
// The level panel (its controller and UI) is built elsewhere; it hands the UI objects the
// fighters point at in ArenaUI and keeps what BuildArena returns for its own fields
// (Players, AiSkins, AiController, EnvPos, Crowds, EnvObj).
#include "engine/core/Math.h"

#include <vector>

namespace engine {
class Camera;
class GameObject;
class Slider;
} // namespace engine

class AiController;
class AimMovement;
class PlayerControllers;

namespace slapduel {

// UI of the level panel that the fighters use. Any of them may be null (a test arena);
// the fighters then skip that step.
struct ArenaUI {
    engine::Slider* HealtSlider = nullptr;   // the player's health bar
    engine::Slider* AiHealtSlider = nullptr; // the opponent's health bar
    engine::GameObject* SlapBtn = nullptr;   // the slap control; BuildArena binds its Button to PlayerControllers.Punch
    engine::GameObject* punchBtn = nullptr;  // shown again after each slap the player survives
};

// What the arena hands back (observing pointers into objects under levelRoot).
struct Arena {
    engine::GameObject* Root = nullptr;         // "Arena", child of levelRoot
    PlayerControllers* Player = nullptr;        // the player's fighter
    std::vector<engine::GameObject*> Players;   // playable characters under the fighter, in character order
    ::AiController* AiController = nullptr;     // the opponent's fighter
    std::vector<engine::GameObject*> AiSkins;   // the opponent's seven looks, in order
    std::vector<engine::Vec2> EnvPos;           // stage positions for EnvObj, one per crowd
    std::vector<engine::GameObject*> Crowds;    // one crowd per stage position
    engine::GameObject* EnvObj = nullptr;       // the stage that moves between positions
    engine::GameObject* AimIndecator = nullptr; // the aim marker (carries AimMovement)
    engine::Camera* Camera = nullptr;           // the duel camera (its animator follows "isPlayerTurn")
};

// Builds the arena under levelRoot. The first playable character and the first look start
// active, the others hidden; the level controller then shows the chosen ones.
Arena BuildArena(engine::GameObject& levelRoot, const ArenaUI& ui);

} // namespace slapduel
