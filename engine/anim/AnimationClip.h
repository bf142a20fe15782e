#pragma once
// Animation data: clips of set lengths whose curves move the transforms of named objects
// below the animator ("Body/ArmUpperR"), and events at set points that call a component
// method by name. Controllers hold parameters, states and the transitions between them.
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class CurveProperty { PositionX, PositionY, Rotation, ScaleX, ScaleY, Active };

struct Keyframe {
    float Time = 0.f;
    float Value = 0.f;
};

struct AnimationCurve {
    std::string Target{}; // path below the animator's object; "" is the object itself
    CurveProperty Property = CurveProperty::Rotation;
    std::vector<Keyframe> Keys{}; // sorted by time
    bool Smooth = true;           // ease between keys; false is linear
    float Sample(float time) const;
    // For a player that samples the same curve again and again: the slope Sample eases with at
    // each key, written to `slopes` (Keys.size() values), false when the keys are out of time
    // order (then only Sample reads them right).
    bool Slopes(float* slopes) const;
    // Sample's value, with those slopes and the segment of the last call (`cursor`, any
    // value the first time) as the place to start looking.
    float Sample(float time, const float* slopes, std::uint32_t& cursor) const;
};

struct AnimationEvent {
    float Time = 0.f;     // seconds into the clip
    std::string Method{}; // called on the animator's object (its components, then its parents')
};

struct AnimationClip {
    std::string Name{};
    float Length = 1.f;
    bool Loop = false;
    std::vector<AnimationCurve> Curves{};
    std::vector<AnimationEvent> Events{};
};

enum class AnimatorParameterType { Bool, Float, Int, Trigger };

struct AnimatorParameter {
    std::string Name{};
    AnimatorParameterType Type = AnimatorParameterType::Bool;
    float Default = 0.f;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct TransitionCondition {
    std::string Parameter{};
    ConditionMode Mode = ConditionMode::If;
    float Threshold = 0.f;
};

struct AnimatorTransition {
    std::string From{}; // "" = from any state
    std::string To{};
    std::vector<TransitionCondition> Conditions{}; // all must hold; triggers used are consumed
    bool HasExitTime = false;
    float ExitTime = 1.f;  // normalized time of From at which it may leave
    float Duration = 0.1f; // cross-fade, seconds
    bool CanTransitionToSelf = false;
};

struct AnimatorState {
    std::string Name{};
    std::shared_ptr<const AnimationClip> Clip{}; // null: holds the current pose
    float Speed = 1.f;
};

struct AnimatorController {
    std::vector<AnimatorParameter> Parameters{};
    std::vector<AnimatorState> States{};
    std::vector<AnimatorTransition> Transitions{}; // checked in order; the first that holds wins
    std::string DefaultState{};
};

} // namespace engine
