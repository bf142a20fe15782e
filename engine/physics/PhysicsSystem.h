#pragma once
// The Box2D world behind colliders and bodies. Each frame, before the updates: kinematic
// bodies and loose colliders take their objects' transforms, the world steps on game time
// (fixed sub-steps), dynamic bodies write their transforms back, then buffered contact
// events go to the receivers.
#include "engine/app/Engine.h"
#include "engine/core/Math.h"

#include <memory>

class b2World;

namespace engine {

class PhysicsSystem : public EngineSystem {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;
    static PhysicsSystem* Get(); // null when the engine has none
    void Physics(float dt) override;
    b2World& World2D();
    float PixelsPerMeter = 1.f; // world units are metres

private:
    std::unique_ptr<b2World> Box2D;
    float Accumulator = 0.f;
};

} // namespace engine
