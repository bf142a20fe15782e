/*
 * Runs the registered animators through a frame: a full pass, a pass whose pose is not seen, or a
 * later write of the pose alone. These three walk handles collected beforehand and check each
 * again before use, because an evaluation may run handlers that destroy other animators. The idle
 * and skip calls run no handlers, so they walk the registry directly.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"

#include <algorithm>
#include <vector>

namespace engine {

void AnimationSystem::Snapshot() {
    // Event handlers may create or destroy animators; walk a snapshot by handle.
    Pass.clear();
    for (Animator* a : Animator::All())
        if (a->gameObject()) Pass.emplace_back(a);
}

void AnimationSystem::Animate(float dt) {
    Snapshot();
    for (auto& h : Pass)
        if (Animator* a = h.Get(); a && !a->IsDestroyed() && a->IsActiveAndEnabled()) a->Evaluate(dt);
}

void AnimationSystem::AnimateUnseen(float dt) {
    Snapshot();
    for (auto& h : Pass)
        if (Animator* a = h.Get(); a && !a->IsDestroyed() && a->IsActiveAndEnabled()) a->Evaluate(dt, false);
}

int AnimationSystem::IdleFrames(float dt, float unscaledDt, int most) {
    for (Animator* a : Animator::All()) {
        // An animator can only lower the bound, so at zero the others need not be asked.
        if (most <= 0) break;
        if (a->gameObject() && !a->IsDestroyed() && a->IsActiveAndEnabled())
            most = std::min(most, a->IdleFrames(dt, unscaledDt, most));
    }
    return most;
}

void AnimationSystem::SkipFrames(float dt, float unscaledDt, int frames) {
    for (Animator* a : Animator::All())
        if (a->gameObject() && !a->IsDestroyed() && a->IsActiveAndEnabled())
            a->SkipFrames(dt, unscaledDt, frames);
}

void AnimationSystem::CatchUp() {
    Snapshot();
    for (auto& h : Pass)
        if (Animator* a = h.Get(); a && !a->IsDestroyed() && a->IsActiveAndEnabled()) a->WritePose();
}

} // namespace engine
