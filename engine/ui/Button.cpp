/*
 * Raises OnClick for clicks the button accepts, and registers Click by name during static
 * initialisation.
 */
#include "engine/ui/Button.h"

#include "engine/object/GameObject.h"
#include "engine/object/MethodRegistry.h"

namespace engine {
namespace {
const bool Registered = [] {
    RegisterMethods<Button>({{"Click", &Button::Click}});
    return true;
}();
} // namespace

void Button::Click() {
    // Otherwise the click is dropped without notice.
    if (!Interactable || !IsActiveAndEnabled() || IsDestroyed()) return;
    OnClick.Raise();
}

void Button::SetPressed(bool pressed) { Pressed = pressed; }

} // namespace engine
