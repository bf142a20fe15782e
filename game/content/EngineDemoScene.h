#pragma once
// The engine demo scene "EngineDemo": every shape, sprite look and UI widget the engine
// draws, in one screen, with the values that make each one. It documents the drawing and
// UI layer by example and is the scene the render and UI tests photograph:
//   slapduel --headless --scene EngineDemo --replay demo.txt   (with "1.0 shot demo.png")
namespace engine {
class SceneManager;
}

namespace slapduel {

inline constexpr const char* EngineDemoSceneName = "EngineDemo";
void RegisterEngineDemoScene(engine::SceneManager& scenes);

} // namespace slapduel
