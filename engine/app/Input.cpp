/*
 * Keeps the key and pointer state of the current context, which feeders write and game code
 * queries. Held keys last across frames until their release, while presses, releases and pointer
 * events belong to one frame, so BeginFrame has to run before that frame's events are fed, or it
 * erases them.
 */
#include "engine/app/Input.h"

#include "engine/core/Context.h"

#include <algorithm>

namespace engine {

Input& Input::Get() { return Context::Current().InputState; }

bool Input::GetKeyDown(std::string_view key) {
    if (Get().Hidden(key)) return false;
    auto& p = Get().Pressed;
    return std::find(p.begin(), p.end(), key) != p.end();
}
bool Input::GetKey(std::string_view key) { return !Get().Hidden(key) && Get().Held.find(key) != Get().Held.end(); }
bool Input::GetKeyUp(std::string_view key) {
    if (Get().Hidden(key)) return false;
    auto& r = Get().Released;
    return std::find(r.begin(), r.end(), key) != r.end();
}
Vec2 Input::PointerPosition() { return Get().LastPointer; }

void Input::BeginFrame() {
    Pressed.clear();
    Released.clear();
    Pointers.clear();
}

void Input::PressKey(std::string key) {
    // Copied into the set first, because the next line moves the string away.
    Held.insert(key);
    Pressed.push_back(std::move(key));
}

void Input::ReleaseKey(std::string key) {
    Held.erase(key);
    Released.push_back(std::move(key));
}

void Input::Pointer(PointerEvent event) {
    // Kept outside the per-frame list, so PointerPosition still answers in frames without pointer
    // events.
    LastPointer = event.Position;
    Pointers.push_back(event);
}

bool Input::IsKnownKey(std::string_view key) {
    static constexpr std::string_view named[] = {"space", "escape", "return", "backspace", "tab", "left", "right",
                                                 "up", "down", "f11", "f12"};
    if (std::find(std::begin(named), std::end(named), key) != std::end(named)) return true;
    return key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= '0' && key[0] <= '9'));
}

} // namespace engine
