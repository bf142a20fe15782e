#pragma once
// The duel's animation: the fighters' controller (idle, slap with its events, hit reactions
// by "HitPower", six celebrations by "WinAnim") and the duel camera's (aiming close on the
// opponent's face, watching both fighters, a jolt on contact).
#include "engine/anim/AnimationClip.h"
#include "engine/core/Math.h"

#include <memory>

namespace slapduel {

// The measures of one character model the clips need (facing right; Facing mirrors them).
struct ClipRig {
    float Facing = 1.f;
    engine::Vec2 HipsPos, TorsoPos, ShoulderR;
    float UpperLength = 1.f, LowerLength = 1.f, HandLength = 0.5f;
    engine::Vec2 SlapTarget; // the face the hand meets, in the model's frame
    bool IsPlayer = true;    // the player's slap winds up through IK and gives the turn back after hits
};

std::shared_ptr<const engine::AnimatorController> MakeFighterController(const ClipRig& rig);

struct CameraShots {
    engine::Vec2 AimCenter;   // the opponent's face
    engine::Vec2 WatchCenter; // between the fighters
};
std::shared_ptr<const engine::AnimatorController> MakeCameraController(const CameraShots& shots);

} // namespace slapduel
