#pragma once
// Plays an AnimatorController on its object: parameters, states, transitions, clip events
// by name, and an IK pass each frame (right/left hand position and rotation goals with
// weights, and a look-at goal for the head). Components on the same object that implement
// AnimatorIKReceiver set the goals in OnAnimatorIK, called during the pass. Disabling the
// animator freezes the pose. Runs in the engine's animation pass, on game time.
#include "engine/anim/AnimationClip.h"
#include "engine/object/Component.h"

#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

enum class AvatarIKGoal { RightHand, LeftHand };

// The bones of one arm, as paths below the animator's object; the end bone is the hand.
struct IKChain {
    std::string Upper, Lower, End;
};

class AnimatorIKReceiver {
public:
    virtual ~AnimatorIKReceiver() = default;
    virtual void OnAnimatorIK(int layerIndex) = 0;
};

class Animator : public Component {
    SD_COMPONENT(Animator)
public:
    std::shared_ptr<const AnimatorController> Controller;
    float Speed = 1.f;
    bool UnscaledTime = false; // play on real time instead of game time
    IKChain RightArm, LeftArm;
    std::string Head; // path of the head bone for look-at

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;

    const std::string& CurrentStateName() const { return StateName; }
    float NormalizedTime() const; // of the current state: 0 at its start, 1 at the clip's end
    bool IsInTransition() const { return Blend.has_value(); }
    // Jumps to a state now (no cross-fade).
    void Play(std::string_view state);

    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    void SetIKPosition(AvatarIKGoal goal, Vec2 worldPosition);
    void SetIKRotation(AvatarIKGoal goal, float worldDegrees);
    void SetLookAtWeight(float weight);
    void SetLookAtPosition(Vec2 worldPosition);
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    float GetIKRotationWeight(AvatarIKGoal goal) const;
    float GetLookAtWeight() const { return LookWeight; }

    // The animation pass of one frame (called by the AnimationSystem).
    void Evaluate(float dt);
    // World position of a bone after the last pass (the pose physics and drawing read).
    Vec2 BonePosition(std::string_view path) const;

    void OnEnable() override;

private:
    struct Goal {
        float PositionWeight = 0, RotationWeight = 0;
        Vec2 Position{};
        float Rotation = 0;
    };
    struct Blending {
        std::string FromState;
        float FromTime = 0;
        float Elapsed = 0;
        float Duration = 0;
    };
    const AnimatorState* FindState(std::string_view name) const;
    void EnterState(const std::string& name, float duration);
    void ApplyPose();
    void FireEvents(const AnimatorState& state, float from, float to);
    void SolveIK();

    std::map<std::string, float, std::less<>> Params;
    std::string StateName;
    float StateTime = 0;
    std::optional<Blending> Blend;
    Goal Goals[2];
    float LookWeight = 0;
    Vec2 LookPosition{};
    bool Initialised = false;
};

} // namespace engine
