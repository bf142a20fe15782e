#pragma once
// Plays an AnimatorController on its object: parameters, states, transitions, clip events
// by name, and an IK pass each frame (right/left hand position and rotation goals with
// weights, and a look-at goal for the head). Components on the same object that implement
// AnimatorIKReceiver set the goals in OnAnimatorIK, called during the pass. Disabling the
// animator freezes the pose. Runs in the engine's animation pass, on game time.
//
// One pass: the IK of the last pass is undone, transitions are checked (not while a
// cross-fade runs; a trigger waits until it is used), time advances — split at exit times
// and cross-fade ends so a long frame walks through every state it passes — and clip
// events fire once each as their time is crossed, in clip order. Then the pose is written
// (a property no playing clip animates goes back to its value before the first pass), the
// IK receivers set their goals and the arms and head are solved. An exit time is reached
// once the state's normalized time is at or past it (also for looping clips).
#include "engine/anim/AnimationClip.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AvatarIKGoal { RightHand, LeftHand };

// The bones of one arm, as paths below the animator's object; the end bone is the hand.
struct IKChain {
    std::string Upper{}, Lower{}, End{};
};

class AnimatorIKReceiver {
public:
    virtual ~AnimatorIKReceiver() = default;
    virtual void OnAnimatorIK(int layerIndex) = 0;
};

class Animator : public Component {
    SD_COMPONENT(Animator)
public:
    Animator();
    ~Animator() override;
    // Every animator alive, in creation order (the animation pass walks it).
    static const std::vector<Animator*>& All();

    std::shared_ptr<const AnimatorController> Controller{};
    float Speed = 1.f;
    bool UnscaledTime = false; // play on real time instead of game time
    IKChain RightArm, LeftArm;
    std::string Head{}; // path of the head bone for look-at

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

    // The animation pass of one frame (called by the AnimationSystem). Without `pose` only
    // the clocks, transitions and events run, and the objects' active states the clips set;
    // WritePose then puts the rest of the pose where the clocks stand.
    void Evaluate(float dt, bool pose = true);
    void WritePose();
    // Skipping empty frames: how many of the next `most` unseen frames (of `dt` game and
    // `unscaledDt` real seconds) only advance this animator's clock, with no transition, exit
    // time, cross-fade, clip event or object switched on or off; then advancing it over them
    // with the same float sums Evaluate makes. Parameters must not change in between.
    int IdleFrames(float dt, float unscaledDt, int most) const;
    void SkipFrames(float dt, float unscaledDt, int frames);
    // World position of a bone after the last pass (the pose physics and drawing read).
    Vec2 BonePosition(std::string_view path) const;

    void OnEnable() override;

    // How far the head may turn towards the look-at point, degrees either way.
    float LookAtLimit = 60.f;

private:
    struct Goal {
        float PositionWeight = 0, RotationWeight = 0;
        Vec2 Position{};
        float Rotation = 0;
    };
    struct Blending {
        std::string FromState;
        int FromIndex = -1;
        float FromTime = 0;
        float Elapsed = 0;
        float Duration = 0;
    };
    // One animated property of one object, with the value it had before the first pass
    // (written whenever the playing clips do not animate it).
    struct Binding {
        std::string Target;
        CurveProperty Property;
        Handle<GameObject> Object;
        float Rest = 0;
    };
    struct ClipBinding {
        const AnimationClip* Clip = nullptr;
        std::vector<int> CurveBinding;       // binding of each curve, -1 when its target is missing
        std::vector<std::size_t> EventOrder; // events sorted by time
        // Each curve's slopes at its keys (into Slopes, NoSlopes when its keys are out of
        // order) and the segment it was last sampled in.
        static constexpr std::uint32_t NoSlopes = static_cast<std::uint32_t>(-1);
        struct CurveCache {
            std::uint32_t Slopes = NoSlopes;
            std::uint32_t Cursor = 0;
        };
        mutable std::vector<CurveCache> Curves{};
        std::vector<float> Slopes{};
        float At(std::size_t curve, float time) const; // the curve's Sample at `time`
        // For skipped frames: each on/off binding with the curve of this clip that sets it
        // (-1: its rest value), worked out for the first `OnOffFor` bindings.
        struct OnOffBinding {
            std::size_t Binding = 0;
            int Curve = -1;
            int Side = -1; // 1 on, 0 off whatever the time when every key is on that side; -1 else
        };
        mutable std::vector<OnOffBinding> OnOff{};
        mutable std::size_t OnOffFor = static_cast<std::size_t>(-1);
    };
    struct BoneRef {
        std::string Path;
        Handle<GameObject> Object;
    };
    struct IKTouch {
        Handle<GameObject> Object;
        float Rotation = 0; // local rotation before the IK pass changed it
    };
    // The controller's names resolved to indices once, so a pass compares no strings.
    struct IndexedCondition {
        int Parameter = -1; // index, -1 when missing
        ConditionMode Mode = ConditionMode::If;
        float Threshold = 0.f;
    };
    struct IndexedTransition {
        const AnimatorTransition* Transition = nullptr;
        int To = -1;                         // state index
        bool FromAny = false;                // from any state
        int FirstCondition = 0, ConditionCount = 0; // its conditions, side by side in Conditions
        std::vector<int> Spent;              // trigger parameters this transition uses up
    };
    const AnimatorState* FindState(std::string_view name) const;
    int StateIndexOf(std::string_view name) const;
    const AnimatorState* StateAt(int index) const;
    const AnimatorState* CurrentState() const { return StateAt(StateIndex); }
    void IndexController();
    void EnterState(const std::string& name, float duration);
    void ApplyPose(bool activeOnly = false);
    bool FireEvents(const AnimatorState& state, float from, float to, float& stoppedAt);
    void SolveIK();

    void EnsureParameters();
    void EnsureBindings();
    float Param(std::string_view name) const;
    bool SetParam(std::string_view name, float value, AnimatorParameterType type);
    bool ConditionsHold(const IndexedTransition& t) const;
    const std::vector<int>* CandidatesNow() const;
    // Those of CandidatesNow whose conditions hold, in order; kept while neither the state
    // nor any parameter changes.
    const std::vector<int>& OpenNow() const;
    bool ExitReached(const AnimatorTransition& t) const;
    bool TryTransition();
    float TimeToNextExit() const; // clip time of the next exit time ahead, INFINITY when none
    // For IdleFrames, at clip time `time` of the current state (no cross-fade running).
    float NextEventAfter(const AnimatorState& state, float from) const; // clip time, INFINITY when none
    int IdleFramesInBlend(float dt, float unscaledDt, int most) const;
    bool SwitchesObjectsAt(const AnimatorState& state, float time) const;
    // Whether, for as long as `state` plays alone, it never switches an object on or off.
    bool HoldsObjectsOnOff(const AnimatorState& state) const;
    const ClipBinding* OnOffOf(const AnimationClip& clip) const; // null when the clip is not bound
    float QuietUntil(const AnimatorState& state) const; // state time before which the above stays false
    // Advances the playing state(s) by `seconds` of clip time; false when an event handler
    // destroyed, disabled or re-routed this animator.
    bool Advance(float seconds, float snapStateTime = -1.f);
    const ClipBinding& BindingsOf(const AnimationClip& clip);
    void Sample(const AnimatorState* state, float time, std::vector<float>& out, bool activeOnly = false);
    float StateLength(const AnimatorState& state) const;
    void UndoIK();
    void SolveArm(const IKChain& chain, const Goal& goal, BoneRef* refs);
    void Touch(GameObject& bone);
    GameObject* Bone(BoneRef& ref, const std::string& path);

    std::map<std::string, int, std::less<>> ParamIndex; // into ParamValues
    std::vector<float> ParamValues;
    std::vector<IndexedTransition> IndexedTransitions;
    std::vector<IndexedCondition> Conditions;
    unsigned ParamSerial = 0; // bumped on every change of a parameter's value
    mutable std::vector<int> Open;
    mutable int OpenState = -1;
    mutable unsigned OpenSerial = static_cast<unsigned>(-1);
    std::vector<std::vector<int>> Candidates; // per state: the transitions that may leave it, in order
    std::string StateName{};
    int StateIndex = -1; // of StateName in the controller, -1 when it has none by that name
    float StateTime = 0;
    bool EventsFromStart = true; // the state was just entered: events at time 0 are still due
    std::optional<Blending> Blend;
    bool BlendEventsFromStart = false;
    Goal Goals[2];
    float LookWeight = 0;
    Vec2 LookPosition{};
    bool Initialised = false;
    const AnimatorController* InitialisedFor = nullptr;
    const AnimatorController* BoundFor = nullptr;
    std::vector<Binding> Bindings{};
    std::vector<ClipBinding> ClipBindings{};
    std::vector<float> PoseTo, PoseFrom;
    // How many bindings switch objects on and off, counted when the bindings last grew.
    std::size_t ActiveBindings = 0, ActiveCountedFor = static_cast<std::size_t>(-1);
    std::vector<IKTouch> Touched{};
    BoneRef IKBones[7];       // right arm, left arm, head: looked up once per path
    std::vector<std::pair<ObjectId, AnimatorIKReceiver*>> IKSeen; // the owner's components, as last seen
    unsigned StateSerial = 0; // bumped on every state change
};

} // namespace engine
