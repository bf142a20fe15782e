#pragma once
// A tappable button: pressed while the pointer is down on it, clicks when released inside.
// Its look is the Image on the same object: the pressed sprite (or a darker tint) while held,
// a faded tint when not interactable.
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/object/Component.h"

#include <string>

namespace engine {

class Button : public Component {
    SD_COMPONENT(Button)
public:
    Event<> OnClick;
    bool Interactable = true;
    std::string PressedSprite; // empty: darken the normal tint
    Color PressedTint = Color::Rgba(200, 200, 200);
    Color DisabledTint = Color::Rgba(160, 160, 160, 160);

    // Raises OnClick as a release would (if interactable and active).
    void Click();
    bool IsPressed() const { return Pressed; }
    void SetPressed(bool pressed); // by the UI input

private:
    bool Pressed = false;
};

} // namespace engine
