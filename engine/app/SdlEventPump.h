#pragma once
// The window's SDL events into the engine's input: quit, keys by name, the left mouse
// button and touches in frame pixels (touches arrive once, as touches), size changes.
// F11 toggles full screen.
#include <SDL.h>

#include <string>

namespace engine {

class Engine;
class SdlWindow;

// Takes every waiting event (a window only; off-screen frames have none).
void PumpSdlEvents(Engine& engine, SdlWindow& window);
// The name input scripts and Input use for a key: "space", "escape", "return", "a", "7", "f11"...
std::string SdlKeyName(SDL_Keycode key);

} // namespace engine
