#pragma once
// The animation pass: every active, enabled Animator is evaluated once a frame, after the
// updates, delayed calls and timed sequences, and before the late updates.
#include "engine/app/Engine.h"

namespace engine {

class AnimationSystem : public EngineSystem {
public:
    void Animate(float dt) override;
};

} // namespace engine
