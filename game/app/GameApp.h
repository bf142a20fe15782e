#pragma once
// The game's program: command line, engine start-up, backends, the first scene.
namespace slapduel {

int RunGame(int argc, const char* const* argv);

} // namespace slapduel
