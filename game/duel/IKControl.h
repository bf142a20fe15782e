#pragma once
// Pulls the player character's right hand to a guide point by inverse kinematics while the
// slap winds up, and lets the animation alone move it for the swing. Sits beside the
// character's Animator, which calls OnAnimatorIK in its IK pass.
#include "engine/anim/Animator.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

class IKControl : public engine::Component, public engine::AnimatorIKReceiver {
    SD_COMPONENT(IKControl)
public:
    engine::Handle<engine::Animator> animator; // found at start
    bool ikActive = false;                     // the right hand follows rightHandObj
    engine::Handle<engine::GameObject> rightHandObj;
    engine::Handle<engine::GameObject> AimingPoint; // aiming guide point
    engine::Handle<engine::GameObject> ReadyPoint;  // where the hand waits while the slap winds up
    engine::Handle<engine::GameObject> slapPoint;   // slap guide point
    engine::Handle<engine::GameObject> lookObj;     // optional: the head looks at it while IK is on

    void SlapReady(); // hand to the ready point
    void ApplySlap(); // hand released to the animation
    void SlapDone();  // guide points hidden

    void Start() override;
    void OnAnimatorIK(int layerIndex) override;
};
