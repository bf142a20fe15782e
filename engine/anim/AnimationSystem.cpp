#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"

#include <vector>

namespace engine {

void AnimationSystem::Animate(float dt) {
    // Event handlers may create or destroy animators; walk a snapshot by handle.
    std::vector<Handle<Animator>> pass;
    pass.reserve(Animator::All().size());
    for (Animator* a : Animator::All())
        if (a->gameObject()) pass.emplace_back(a);
    for (auto& h : pass)
        if (Animator* a = h.Get(); a && !a->IsDestroyed() && a->IsActiveAndEnabled()) a->Evaluate(dt);
}

} // namespace engine
