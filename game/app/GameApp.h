#pragma once
// The game's program: command line, engine start-up, backends, the first scene.
namespace engine {
class Engine;
}

namespace slapduel {

// Everything the game adds to a fresh engine before its first scene: the scenes, and the
// authored identity published to the kits.
void SetUpGame(engine::Engine& engine);

// Ends the run-wide singletons (game manager, save record, settings) after a run.
void ShutDownGame();

int RunGame(int argc, const char* const* argv);

} // namespace slapduel
