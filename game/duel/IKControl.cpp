/*
 * Steers the right hand through a state flag: SlapReady and ApplySlap set or clear ikActive, and
 * the next OnAnimatorIK pass turns it into weights and targets.
 */
#include "game/duel/IKControl.h"

#include "engine/core/Log.h"
#include "engine/object/MethodRegistry.h"

namespace {
const bool Registered = engine::RegisterMethods<IKControl>(
    {{"SlapReady", &IKControl::SlapReady}, {"ApplySlap", &IKControl::ApplySlap}, {"SlapDone", &IKControl::SlapDone}});

} // namespace

void IKControl::Start() {
    // OnAnimatorIK does nothing until this handle is filled.
    animator = Owner().GetComponent<engine::Animator>();
    engine::SetActive(ReadyPoint, false);
    engine::SetActive(slapPoint, false);
}

void IKControl::OnAnimatorIK(int) {
    auto* anim = animator.Get();
    if (!anim) return;
    using engine::AvatarIKGoal;
    // Weights are zeroed explicitly so that an earlier pass's pull does not hold the hand or head.
    if (!ikActive) {
        anim->SetIKPositionWeight(AvatarIKGoal::RightHand, 0.f);
        anim->SetIKRotationWeight(AvatarIKGoal::RightHand, 0.f);
        anim->SetLookAtWeight(0.f);
        return;
    }
    if (auto* look = lookObj.Get()) {
        anim->SetLookAtWeight(1.f);
        anim->SetLookAtPosition(look->WorldPosition());
    }
    if (auto* hand = rightHandObj.Get()) {
        anim->SetIKPositionWeight(AvatarIKGoal::RightHand, 1.f);
        anim->SetIKRotationWeight(AvatarIKGoal::RightHand, 1.f);
        anim->SetIKPosition(AvatarIKGoal::RightHand, hand->WorldPosition());
        anim->SetIKRotation(AvatarIKGoal::RightHand, hand->WorldRotation());
    }
}

// The guide point becomes the hand's target here, so the hand follows it if it moves.
void IKControl::SlapReady() {
    engine::Log::Info("++++++++ CALLED");
    ikActive = true;
    rightHandObj = ReadyPoint;
    engine::SetActive(ReadyPoint, true);
    engine::SetActive(AimingPoint, false);
    engine::SetActive(slapPoint, false);
}

// The target stays assigned; clearing the flag alone releases the hand at the next IK pass.
void IKControl::ApplySlap() { ikActive = false; }

// Hides the points only and leaves ikActive as it is, so ApplySlap is what ends the pull.
void IKControl::SlapDone() {
    engine::SetActive(ReadyPoint, false);
    engine::SetActive(AimingPoint, false);
    engine::SetActive(slapPoint, false);
}
