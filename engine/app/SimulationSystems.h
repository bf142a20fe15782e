#pragma once
// Plugs the simulation into a run: the physics world (stepped before the updates) and the
// animation pass (after the timed sequences). The game calls it once after making the engine.
namespace engine {

class Engine;

void AddSimulationSystems(Engine& engine);

} // namespace engine
