#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"

#include <vector>

namespace engine {

void AnimationSystem::Animate(float dt) {
    // Event handlers may create or destroy animators; walk a snapshot by handle.
    Pass.clear();
    for (Animator* a : Animator::All())
        if (a->gameObject()) Pass.emplace_back(a);
    for (auto& h : Pass)
        if (Animator* a = h.Get(); a && !a->IsDestroyed() && a->IsActiveAndEnabled()) a->Evaluate(dt);
}

} // namespace engine
