/*
 * Adds the physics and animation systems, each only when the engine has none yet, so a repeated
 * call adds no second one.
 */
#include "engine/app/SimulationSystems.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/app/Engine.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

void AddSimulationSystems(Engine& engine) {
    if (!engine.FindSystem<PhysicsSystem>()) engine.AddSystem<PhysicsSystem>();
    if (!engine.FindSystem<AnimationSystem>()) engine.AddSystem<AnimationSystem>();
}

} // namespace engine
