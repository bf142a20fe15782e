#pragma once
// The animation pass: every active, enabled Animator is evaluated once a frame, after the
// updates, delayed calls and timed sequences, and before the late updates.
#include "engine/app/Engine.h"
#include "engine/object/Object.h"

#include <vector>

namespace engine {

class Animator;

class AnimationSystem : public EngineSystem {
public:
    void Animate(float dt) override;
    void AnimateUnseen(float dt) override;
    void CatchUp() override;
    // Skipped frames: the animators' passes are all that run here, and IdleFrames bounds them.
    bool IdleUntil(IdleHorizon&) const override { return true; }
    int IdleFrames(float dt, float unscaledDt, int most) override;
    void SkipFrames(float dt, float unscaledDt, int frames) override;

private:
    void Snapshot();
    std::vector<Handle<Animator>> Pass; // this frame's animators, kept to save allocations
};

} // namespace engine
