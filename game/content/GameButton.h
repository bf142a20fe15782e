#pragma once
// The game's button look, in one place for every screen: the sprite "Art/UI/button_<colour>"
// ("green", "red", "blue", "yellow", "purple", "round") under a button that shows its
// "_pressed" twin while held.
#include <string>

namespace engine {
class Button;
class GameObject;
} // namespace engine

namespace slapduel {

// Adds the image (nine-sliced when `slice` > 0) and the button to `object`; returns the button.
engine::Button& AddGameButton(engine::GameObject& object, const std::string& colour, float slice = 0.f);

} // namespace slapduel
