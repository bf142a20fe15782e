/*
 * Dresses an object as a button: the colour "blue" gives the sprites "Art/UI/button_blue" and,
 * while pressed, "Art/UI/button_blue_pressed", so a new colour needs both pictures.
 */
#include "game/content/GameButton.h"

#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiBuild.h"

namespace slapduel {

engine::Button& AddGameButton(engine::GameObject& object, const std::string& colour, float slice) {
    const std::string sprite = "Art/UI/button_" + colour;
    engine::ui::AddImage(object, sprite, slice);
    auto& button = object.AddComponent<engine::Button>();
    button.PressedSprite = sprite + "_pressed";
    return button;
}

} // namespace slapduel
