/*
 * Plays a controller's states on an owner and the objects below it. Evaluate cuts the frame's time
 * into slices; in a slice it tries a transition, moves the clocks and fires the events crossed.
 * Afterwards the pose is sampled, blended and written, and IK turns bones on top of it.
 * Parameters, transitions and curve targets are resolved per controller into index tables, and
 * serial numbers tell when a cached result is out of date. IdleFrames predicts how many passes
 * would only move the clocks, and SkipFrames moves them. Event and IK calls may destroy the
 * animator, so a handle to it is checked after them.
 */
#include "engine/anim/Animator.h"

#include "engine/core/Log.h"
#include "engine/object/MethodRegistry.h"
#include "engine/physics/WorldTransform.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {
namespace {
constexpr float Epsilon = 1e-5f;
constexpr float Pi = 3.14159265358979f;

// A static inside the function is built on first use, so an animator constructed during static
// start-up still finds the list. It holds plain pointers: the constructor adds one and the
// destructor takes it out, so no entry outlives its object.
std::vector<Animator*>& Registry() {
    static std::vector<Animator*> all;
    return all;
}

float Degrees(float radians) {
    return radians * 180.f / Pi;
}
float AngleOf(Vec2 v) {
    return Degrees(std::atan2(v.Y, v.X));
}
float Cross(Vec2 a, Vec2 b) {
    return a.X * b.Y - a.Y * b.X;
}

GameObject* Resolve(GameObject& root, std::string_view path) {
    return path.empty() ? &root : root.FindChild(path);
}

float Read(const GameObject& o, CurveProperty p) {
    switch (p) {
    case CurveProperty::PositionX:
        return o.Local.LocalPosition.X;
    case CurveProperty::PositionY:
        return o.Local.LocalPosition.Y;
    case CurveProperty::Rotation:
        return o.Local.LocalRotation;
    case CurveProperty::ScaleX:
        return o.Local.LocalScale.X;
    case CurveProperty::ScaleY:
        return o.Local.LocalScale.Y;
    case CurveProperty::Active:
        return o.ActiveSelf() ? 1.f : 0.f;
    }
    return 0.f;
}

void Write(GameObject& o, CurveProperty p, float v) {
    switch (p) {
    case CurveProperty::PositionX:
        o.Local.LocalPosition.X = v;
        break;
    case CurveProperty::PositionY:
        o.Local.LocalPosition.Y = v;
        break;
    case CurveProperty::Rotation:
        o.Local.LocalRotation = v;
        break;
    case CurveProperty::ScaleX:
        o.Local.LocalScale.X = v;
        break;
    case CurveProperty::ScaleY:
        o.Local.LocalScale.Y = v;
        break;
    case CurveProperty::Active:
        // A value above 0.5 is on, and exactly 0.5 is off. SetActive is called only on a change,
        // so a clip that holds an object on does not repeat the call in every pass.
        if ((v > 0.5f) != o.ActiveSelf()) o.SetActive(v > 0.5f);
        break;
    }
}
} // namespace

Animator::Animator() {
    Registry().push_back(this);
}

Animator::~Animator() {
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<Animator*>& Animator::All() {
    return Registry();
}

// ---- parameters ----------------------------------------------------------------------

void Animator::EnsureParameters() {
    // The tables belong to one controller, known by its address. A different controller, or none,
    // starts over: parameter values that were set, a running fade and the state's time are all
    // dropped.
    if (Initialised && InitialisedFor == Controller.get()) return;
    Initialised = true;
    InitialisedFor = Controller.get();
    ParamIndex.clear();
    ParamValues.clear();
    Blend.reset();
    StateName.clear();
    StateTime = 0;
    EventsFromStart = true;
    if (!Controller) {
        IndexController();
        StateIndex = -1;
        return;
    }
    for (const auto& p : Controller->Parameters) {
        // A trigger starts unset whatever its Default says. Float parameters named A, B, A with
        // defaults 1, 2, 3 give two slots, holding 3 and 2.
        const float value = p.Type == AnimatorParameterType::Trigger ? 0.f : p.Default;
        // A name given twice keeps its first place and its last value.
        auto [it, added] = ParamIndex.try_emplace(p.Name, static_cast<int>(ParamValues.size()));
        if (added) ParamValues.push_back(value);
        else ParamValues[static_cast<std::size_t>(it->second)] = value;
    }
    ++ParamSerial;
    // This has to follow the loop above, since it turns the parameter names in conditions into
    // slots through ParamIndex.
    IndexController();
    StateName = Controller->DefaultState;
    if (StateName.empty() && !Controller->States.empty()) StateName = Controller->States.front().Name;
    StateIndex = StateIndexOf(StateName);
    ++StateSerial;
}

// Resolves the names in the controller's transitions to indices, so that an ordinary pass compares
// numbers. The conditions of all transitions lie in one array, and each transition keeps its start
// and count: transitions with 2, 0 and 1 conditions start at 0, 2 and 2. The entries point into
// the controller's own Transitions, so that list must not be changed while it is in use.
void Animator::IndexController() {
    IndexedTransitions.clear();
    Conditions.clear();
    Candidates.clear();
    ++ParamSerial; // the open ways out are worked out again
    if (!Controller) return;
    auto param = [&](const std::string& name) {
        auto it = ParamIndex.find(name);
        // With -1 ConditionsHold fails the condition, so a transition that tests an unknown
        // parameter is not taken.
        return it == ParamIndex.end() ? -1 : it->second;
    };
    for (const auto& t : Controller->Transitions) {
        IndexedTransition it;
        it.Transition = &t;
        it.To = StateIndexOf(t.To);
        it.FromAny = t.From.empty();
        it.FirstCondition = static_cast<int>(Conditions.size());
        it.ConditionCount = static_cast<int>(t.Conditions.size());
        for (const auto& c : t.Conditions) {
            Conditions.push_back({param(c.Parameter), c.Mode, c.Threshold});
            for (const auto& p : Controller->Parameters)
                if (p.Name == c.Parameter && p.Type == AnimatorParameterType::Trigger) it.Spent.push_back(param(p.Name));
        }
        IndexedTransitions.push_back(std::move(it));
    }
    // For each state, the transitions that could leave it, in the controller's order, which is
    // what lets the first match win. Those to an unknown state are left out, and so is an
    // any-state transition back to the same state unless it allows that.
    Candidates.resize(Controller->States.size());
    for (std::size_t s = 0; s < Controller->States.size(); ++s) {
        const std::string& name = Controller->States[s].Name;
        for (std::size_t i = 0; i < IndexedTransitions.size(); ++i) {
            const auto& t = *IndexedTransitions[i].Transition;
            if (!t.From.empty() && t.From != name) continue;
            if (t.From.empty() && t.To == name && !t.CanTransitionToSelf) continue;
            if (IndexedTransitions[i].To < 0) continue;
            Candidates[s].push_back(static_cast<int>(i));
        }
    }
}

// Being const, this cannot build the tables. Until they exist for the present controller it
// answers with the declared default, with 0 for a trigger, and with 0 for an unknown name.
float Animator::Param(std::string_view name) const {
    if (Initialised && InitialisedFor == Controller.get()) {
        auto it = ParamIndex.find(name);
        return it == ParamIndex.end() ? 0.f : ParamValues[static_cast<std::size_t>(it->second)];
    }
    if (Controller)
        for (const auto& p : Controller->Parameters)
            if (p.Name == name) return p.Type == AnimatorParameterType::Trigger ? 0.f : p.Default;
    return 0.f;
}

bool Animator::SetParam(std::string_view name, float value, AnimatorParameterType type) {
    // The tables must come first: otherwise a value set before the first pass would be wiped when
    // that pass builds them.
    EnsureParameters();
    auto it = ParamIndex.find(name);
    if (it == ParamIndex.end()) {
        Log::Warning("Animator on " + Owner().Name + ": no parameter \"" + std::string(name) + "\"");
        return false;
    }
    (void)type;
    ParamValues[static_cast<std::size_t>(it->second)] = value;
    // Makes OpenNow test the conditions again. A change to ParamValues without this step would
    // leave it with a stale list.
    ++ParamSerial;
    return true;
}

void Animator::SetBool(std::string_view name, bool value) {
    SetParam(name, value ? 1.f : 0.f, AnimatorParameterType::Bool);
}
bool Animator::GetBool(std::string_view name) const {
    return Param(name) != 0.f;
}
void Animator::SetFloat(std::string_view name, float value) {
    SetParam(name, value, AnimatorParameterType::Float);
}
float Animator::GetFloat(std::string_view name) const {
    return Param(name);
}
void Animator::SetInteger(std::string_view name, int value) {
    SetParam(name, static_cast<float>(value), AnimatorParameterType::Int);
}
int Animator::GetInteger(std::string_view name) const {
    // The value is stored as a float, so it is rounded to the nearest whole number: 2.9999 reads
    // as 3, where a plain cast would give 2.
    return static_cast<int>(std::lround(Param(name)));
}
void Animator::SetTrigger(std::string_view name) {
    SetParam(name, 1.f, AnimatorParameterType::Trigger);
}
void Animator::ResetTrigger(std::string_view name) {
    SetParam(name, 0.f, AnimatorParameterType::Trigger);
}

bool Animator::HasParameter(std::string_view name) const {
    if (!Controller) return false;
    return std::any_of(Controller->Parameters.begin(), Controller->Parameters.end(),
                       [&](const AnimatorParameter& p) { return p.Name == name; });
}

// ---- states and transitions -----------------------------------------------------------

const AnimatorState* Animator::FindState(std::string_view name) const {
    return StateAt(StateIndexOf(name));
}

int Animator::StateIndexOf(std::string_view name) const {
    if (!Controller) return -1;
    for (std::size_t i = 0; i < Controller->States.size(); ++i)
        if (Controller->States[i].Name == name) return static_cast<int>(i);
    return -1;
}

const AnimatorState* Animator::StateAt(int index) const {
    if (!Controller || index < 0 || index >= static_cast<int>(Controller->States.size())) return nullptr;
    return &Controller->States[static_cast<std::size_t>(index)];
}

// The result is above zero, as callers divide by it. A state without a clip counts as one second
// long, so at speed 1 an exit time of 0.5 is reached after half a second.
float Animator::StateLength(const AnimatorState& state) const {
    return state.Clip && state.Clip->Length > 0.f ? state.Clip->Length : 1.f;
}

// Not wrapped for looping clips, because StateTime keeps growing: 5 seconds into a 2 second clip
// gives 2.5, so an exit time above 1 lies in a later loop.
float Animator::NormalizedTime() const {
    const AnimatorState* s = CurrentState();
    return s ? StateTime / StateLength(*s) : 0.f;
}

// Starts a state at time 0. The outgoing state is copied into Blend before its name, index and
// time are overwritten. There is room for one fade, so one that is still running is replaced or
// dropped.
void Animator::EnterState(const std::string& name, float duration) {
    if (duration > 0.f && CurrentState()) {
        // Cross-fade from where the current state is now.
        Blend = Blending{StateName, StateIndex, StateTime, 0.f, duration};
        // If the outgoing state has not advanced yet, its events at time 0 are still due, and this
        // carries that over into the fade.
        BlendEventsFromStart = EventsFromStart;
    } else {
        Blend.reset();
    }
    StateName = name;
    StateIndex = StateIndexOf(name);
    StateTime = 0;
    EventsFromStart = true;
    ++StateSerial;
}

void Animator::Play(std::string_view state) {
    EnsureParameters();
    if (!FindState(state)) {
        Log::Warning("Animator on " + Owner().Name + ": no state \"" + std::string(state) + "\"");
        return;
    }
    EnterState(std::string(state), 0.f);
}

// All conditions have to hold, so a transition with none passes here and only its exit time can
// keep it back.
bool Animator::ConditionsHold(const IndexedTransition& indexed) const {
    const IndexedCondition* c = Conditions.data() + indexed.FirstCondition;
    for (const IndexedCondition* end = c + indexed.ConditionCount; c != end; ++c) {
        const int at = c->Parameter;
        if (at < 0) return false;
        float v = ParamValues[static_cast<std::size_t>(at)];
        bool ok = false;
        switch (c->Mode) {
        case ConditionMode::If:
            ok = v != 0.f;
            break;
        case ConditionMode::IfNot:
            ok = v == 0.f;
            break;
        case ConditionMode::Greater:
            ok = v > c->Threshold;
            break;
        case ConditionMode::Less:
            ok = v < c->Threshold;
            break;
        case ConditionMode::Equals:
            ok = v == c->Threshold;
            break;
        case ConditionMode::NotEqual:
            ok = v != c->Threshold;
            break;
        }
        if (!ok) return false;
    }
    return true;
}

// The slack takes up float rounding: an exit at 0.9 of a 2 second clip means 1.8 seconds, and a
// sum of frame steps may land just short of it.
bool Animator::ExitReached(const AnimatorTransition& t) const {
    return !t.HasExitTime || NormalizedTime() >= t.ExitTime - Epsilon;
}

const std::vector<int>* Animator::CandidatesNow() const {
    if (StateIndex >= 0 && StateIndex < static_cast<int>(Candidates.size()))
        return &Candidates[static_cast<std::size_t>(StateIndex)];
    return nullptr;
}

// Takes at most one transition: the first in order whose conditions hold and whose exit time is
// reached. Evaluate calls it only while no fade runs, so another transition cannot cut a fade
// short.
bool Animator::TryTransition() {
    if (StateIndex < 0) {
        // A state the controller does not know: only transitions from any state may leave it.
        for (const auto& it : IndexedTransitions) {
            const auto& t = *it.Transition;
            if (!t.From.empty() && t.From != StateName) continue;
            if (t.From.empty() && t.To == StateName && !t.CanTransitionToSelf) continue;
            if (it.To < 0 || !ConditionsHold(it) || !ExitReached(t)) continue;
            for (int p : it.Spent) ParamValues[static_cast<std::size_t>(p)] = 0.f;
            ++ParamSerial;
            EnterState(t.To, t.Duration);
            return true;
        }
        return false;
    }
    for (int i : OpenNow()) {
        const IndexedTransition& it = IndexedTransitions[static_cast<std::size_t>(i)];
        const auto& t = *it.Transition;
        if (!ExitReached(t)) continue;
        // The triggers this transition used are spent.
        for (int p : it.Spent) ParamValues[static_cast<std::size_t>(p)] = 0.f;
        ++ParamSerial;
        EnterState(t.To, t.Duration);
        // Leave at once, because the list being walked belongs to the state that was just left.
        return true;
    }
    return false;
}

// The candidates of the current state whose conditions hold, kept until the state or ParamSerial
// changes. Exit times are left to the callers, since they depend on the clock and would make the
// list stale in every frame. The cache is filled even through const callers such as IdleFrames.
const std::vector<int>& Animator::OpenNow() const {
    if (OpenState != StateIndex || OpenSerial != ParamSerial) {
        OpenState = StateIndex;
        OpenSerial = ParamSerial;
        Open.clear();
        if (const std::vector<int>* candidates = CandidatesNow())
            for (int i : *candidates)
                if (ConditionsHold(IndexedTransitions[static_cast<std::size_t>(i)])) Open.push_back(i);
    }
    return Open;
}

// The answer is in StateTime's seconds, not normalized: an exit time of 2.5 on a 2 second clip
// gives 5. Exits already reached are passed over, since TryTransition has had its chance at them.
// Infinity means that no exit ahead stops the clock.
float Animator::TimeToNextExit() const {
    const AnimatorState* s = CurrentState();
    if (!s) return INFINITY;
    float best = INFINITY;
    const float nt = NormalizedTime();
    for (int i : OpenNow()) {
        const IndexedTransition& it = IndexedTransitions[static_cast<std::size_t>(i)];
        const auto& t = *it.Transition;
        // A way out from any state has no exit time of this one's.
        if (it.FromAny || !t.HasExitTime || nt >= t.ExitTime - Epsilon) continue;
        best = std::min(best, t.ExitTime * StateLength(*s));
    }
    return best;
}

// ---- skipped frames -------------------------------------------------------------------
// Each check below repeats what a pass would compute, with the same float expressions, so a
// skipped frame is only ever one whose pass would change nothing but StateTime.

int Animator::IdleFrames(float dt, float unscaledDt, int most) const {
    // The result is how many of the next `most` frames can do without a pass, and 0 asks for a
    // real one. Without a controller a pass returns at once, so all of them can be skipped.
    if (!Controller) return most;
    if (!Initialised || InitialisedFor != Controller.get() || BoundFor != Controller.get()) return 0;
    // Events at time 0 still have to fire, and a state the controller does not know tests its
    // transitions by name, so both cases need a real pass.
    if (EventsFromStart || StateIndex < 0) return 0;
    if (Blend) return IdleFramesInBlend(dt, unscaledDt, most);
    const AnimatorState* state = CurrentState();
    if (!state || !CandidatesNow()) return 0;
    // The ways out whose conditions hold; no parameter changes while frames are skipped.
    constexpr std::size_t MostOpen = 8;
    const IndexedTransition* open[MostOpen];
    std::size_t opened = 0;
    for (int i : OpenNow()) {
        const IndexedTransition& it = IndexedTransitions[static_cast<std::size_t>(i)];
        // An open transition without an exit time would be taken in the very next pass. When more
        // are open than the array holds, the forecast gives up and asks for a pass too.
        if (!it.Transition->HasExitTime || opened == MostOpen) return 0;
        open[opened++] = &it;
    }
    const float length = StateLength(*state);
    const float speed = std::max(0.f, state->Speed);
    // The test of ExitReached applied to a time still to come, with the same division and slack so
    // that the forecast and the pass agree.
    auto leaves = [&](float time) {
        for (std::size_t i = 0; i < opened; ++i)
            if (time / length >= open[i]->Transition->ExitTime - Epsilon) return true;
        return false;
    };
    auto nextExit = [&](float time) {
        float best = INFINITY;
        for (std::size_t i = 0; i < opened; ++i)
            if (const auto* t = open[i]->Transition; !open[i]->FromAny && !(time / length >= t->ExitTime - Epsilon))
                best = std::min(best, t->ExitTime * length);
        return best;
    };
    bool switches = false; // some binding may switch objects on and off
    for (const auto& b : Bindings)
        switches = switches || b.Property == CurveProperty::Active;
    if (switches && HoldsObjectsOnOff(*state)) switches = false;
    const float remaining = std::max(0.f, (UnscaledTime ? unscaledDt : dt) * Speed);
    float time = StateTime;
    if (leaves(time) || (switches && SwitchesObjectsAt(*state, time))) return 0;
    if (remaining <= 0.f) return most; // the clock stands: every frame is like this one
    // Frames ending before the next event are free of events.
    const float event = NextEventAfter(*state, time);
    if (event == INFINITY && !switches && opened == 0) return most;
    // Up to `quiet` the on/off pose cannot change; past it, it is sampled frame by frame, for a
    // few seconds' worth of frames at most.
    const float quiet = switches ? QuietUntil(*state) : INFINITY;
    int sampled = 0;
    // Steps the clock as the passes would. With steps of 0.25 from time 0 and an event at 0.9, the
    // frames end at 0.25, 0.5, 0.75 and 1.0; the fourth reaches the event, so 3 is returned.
    for (int k = 0; k < most; ++k) {
        if (speed > 0.f) {
            // Evaluate would split such a frame at the exit and start the transition there, so it
            // has to be run. The end of the frame is tested as well, because Evaluate tries a
            // transition once more after its last slice.
            const float exit = nextExit(time);
            if (exit < INFINITY && (exit - time) / speed <= remaining) return k;
        }
        const float after = time + remaining * speed;
        if (after >= event || leaves(after)) return k;
        if (switches && after >= quiet && (++sampled > 240 || SwitchesObjectsAt(*state, after))) return k;
        time = after;
    }
    return most;
}

int Animator::IdleFramesInBlend(float dt, float unscaledDt, int most) const {
    // While a cross-fade runs no transition is tried and no exit time stops the clock; a frame
    // is idle while the fade goes on after it and neither clip crosses an event.
    if (BlendEventsFromStart || Blend->Duration <= 0.f) return 0;
    const AnimatorState* state = CurrentState();
    const AnimatorState* from = StateAt(Blend->FromIndex);
    if (!state || !from) return 0;
    bool switches = false;
    for (const auto& b : Bindings)
        switches = switches || b.Property == CurveProperty::Active;
    if (switches && HoldsObjectsOnOff(*from) && HoldsObjectsOnOff(*state)) switches = false;
    const float speed = std::max(0.f, state->Speed), fromSpeed = std::max(0.f, from->Speed);
    const float remaining = std::max(0.f, (UnscaledTime ? unscaledDt : dt) * Speed);
    float time = StateTime, fromTime = Blend->FromTime, elapsed = Blend->Elapsed;
    // On/off values do not mix. ApplyPose takes them from the outgoing state below half of the
    // fade and from the new state after that, and this follows the same rule.
    auto switchesAt = [&](float t, float f, float e) {
        return switches && (Clamp01(e / Blend->Duration) < 0.5f ? SwitchesObjectsAt(*from, f)
                                                                : SwitchesObjectsAt(*state, t));
    };
    if (switchesAt(time, fromTime, elapsed)) return 0;
    if (remaining <= 0.f) return most;
    const float event = NextEventAfter(*state, time), fromEvent = NextEventAfter(*from, fromTime);
    // The on/off pose is sampled frame by frame: a few seconds' worth per call bounds the work.
    if (switches) most = std::min(most, 240);
    // With a fade of 0.5 that stands at 0.25 and frames of 0.125, the first frame ends at 0.375
    // and is idle. The second ends at 0.5, where the fade is over, so 1 is returned.
    for (int k = 0; k < most; ++k) {
        if (remaining > Blend->Duration - elapsed) return k; // the fade ends inside the frame
        const float fromAfter = fromTime + remaining * fromSpeed;
        const float elapsedAfter = elapsed + remaining;
        const float after = time + remaining * speed;
        if (elapsedAfter >= Blend->Duration - Epsilon || fromAfter >= fromEvent || after >= event) return k;
        if (switchesAt(after, fromAfter, elapsedAfter)) return k;
        time = after;
        fromTime = fromAfter;
        elapsed = elapsedAfter;
    }
    return most;
}

// Call this only with a count that IdleFrames allowed: no event fires here, no transition is tried
// and a finished fade is not ended.
void Animator::SkipFrames(float dt, float unscaledDt, int frames) {
    if (!Controller) return;
    const AnimatorState* state = CurrentState();
    const float speed = state ? std::max(0.f, state->Speed) : 1.f;
    const float remaining = std::max(0.f, (UnscaledTime ? unscaledDt : dt) * Speed);
    if (remaining <= 0.f) return;
    if (Blend) {
        const AnimatorState* from = StateAt(Blend->FromIndex);
        const float fromSpeed = from ? std::max(0.f, from->Speed) : 1.f;
        for (int k = 0; k < frames; ++k) {
            Blend->FromTime += remaining * fromSpeed;
            Blend->Elapsed += remaining;
        }
    }
    // Added step by step and not as one product, since repeated float addition rounds differently
    // and the clock has to land where the passes would have put it.
    for (int k = 0; k < frames; ++k)
        StateTime = StateTime + remaining * speed;
}

float Animator::NextEventAfter(const AnimatorState& state, float from) const {
    // The first of the times FireEvents computes for the clip's events that lies after `from`.
    if (!state.Clip || state.Clip->Events.empty()) return INFINITY;
    const AnimationClip& clip = *state.Clip;
    const float length = clip.Length > 0.f ? clip.Length : 1.f;
    int firstLoop = 0, lastLoop = 0;
    // An event comes round once per loop, so the search covers the current loop and the two after
    // it. In a looping clip of 2 seconds with an event at 0.5, a search from 1 passes over 0.5 and
    // finds 2.5.
    if (clip.Loop) {
        firstLoop = std::max(0, static_cast<int>(std::floor(std::max(from, 0.f) / length)));
        lastLoop = firstLoop + 2;
    }
    float best = INFINITY;
    for (int loop = firstLoop; loop <= lastLoop; ++loop)
        for (const AnimationEvent& e : clip.Events) {
            // The same rule as in FireEvents: in a looping clip, an event at or past the length
            // counts in the first loop only. A clip that does not loop still reaches such an
            // event, as StateTime runs on past the length.
            if (loop > 0 && e.Time >= length) continue;
            const float t = e.Time + static_cast<float>(loop) * length;
            if (t > from) best = std::min(best, t);
        }
    return best;
}

float Animator::QuietUntil(const AnimatorState& state) const {
    // Sample moves between two keys without overshooting them, so between keys on the same
    // side of one half the on/off value stays put. Read for the pose as it stands at StateTime.
    const AnimationClip* clip = state.Clip.get();
    if (!clip) return INFINITY; // rest values only
    const ClipBinding* cb = OnOffOf(*clip);
    if (!cb) return StateTime; // not bound: sample
    if (!clip->Loop && StateTime >= clip->Length) return INFINITY;  // the clip stands at its end
    const float t = clip->Loop && clip->Length > 0.f ? std::fmod(StateTime, clip->Length) : StateTime;
    // A side, or -1 too near one half to tell.
    auto side = [](float v) { return v > 0.501f ? 1 : v <= 0.499f ? 0 : -1; };
    float quiet = INFINITY;
    for (const auto& [i, c, constant] : cb->OnOff) {
        if (c < 0) continue; // its rest value
        const auto& keys = clip->Curves[static_cast<std::size_t>(c)].Keys;
        if (keys.empty()) continue;
        // Starts at the first key after t and walks on while the keys stay on one side. With keys
        // of 1 at 0, 1 at 1 and 0 at 2 seconds, and t at 0.5, it passes the key at 1 and stops at
        // the one at 2, so the result is 0.5 + 0.5 - 0.001 = 0.999.
        std::size_t next = 0;
        while (next < keys.size() && keys[next].Time <= t) ++next;
        int was = side(cb->At(static_cast<std::size_t>(c), t));
        // When the present value is too near one half, the end stays at t, so the quiet span is
        // empty and sampling begins at once.
        float end = t;
        bool toTheEnd = was >= 0;
        for (std::size_t j = next; j < keys.size() && toTheEnd; ++j) {
            if (side(keys[j].Value) != was) toTheEnd = false;
            else end = keys[j].Time;
        }
        // Past the last key the value holds, until a looping clip starts over.
        if (toTheEnd) end = clip->Loop ? clip->Length : INFINITY;
        if (end == INFINITY) continue;
        // Turns clip time back into StateTime, which is not wrapped. The thousandth taken off
        // makes sampling begin a little early rather than late.
        quiet = std::min(quiet, StateTime + (end - t) - 1e-3f);
    }
    return quiet;
}

bool Animator::SwitchesObjectsAt(const AnimatorState& state, float time) const {
    // Whether the on/off part of the pose Sample gives at `time` differs from the objects as
    // they stand (a binding no curve of the clip animates goes back to its rest value).
    const AnimationClip* clip = state.Clip.get();
    const ClipBinding* cb = nullptr;
    float t = time;
    if (clip) {
        cb = OnOffOf(*clip);
        if (!cb) return true; // not bound yet: the pass would bind it
        // The same wrap or clamp as in Sample, so the forecast reads the curve at the time the
        // pass would.
        t = clip->Loop && clip->Length > 0.f ? std::fmod(time, clip->Length) : std::min(time, clip->Length);
        for (const auto& [i, c, constant] : cb->OnOff) {
            const GameObject* o = Bindings[i].Object.Get();
            const float value = c >= 0 ? cb->At(static_cast<std::size_t>(c), t) : Bindings[i].Rest;
            if (o && (value > 0.5f) != o->ActiveSelf()) return true;
        }
        return false;
    }
    for (const auto& b : Bindings)
        if (const GameObject* o = b.Object.Get();
            o && b.Property == CurveProperty::Active && (b.Rest > 0.5f) != o->ActiveSelf())
            return true;
    return false;
}

const Animator::ClipBinding* Animator::OnOffOf(const AnimationClip& clip) const {
    const ClipBinding* cb = nullptr;
    for (const auto& c : ClipBindings)
        if (c.Clip == &clip) cb = &c;
    // Bindings only grows while one controller is bound, so its size serves as the version of this
    // list. A clip bound later may add an on/off binding that this clip has to return to rest, and
    // the list is then built again.
    if (!cb || cb->OnOffFor == Bindings.size()) return cb;
    cb->OnOffFor = Bindings.size();
    cb->OnOff.clear();
    // A side with a margin, as QuietUntil reads it: a curve that never overshoots its keys
    // stays on the side all its keys are on, between them, past them and over every loop.
    auto side = [](float v) { return v > 0.501f ? 1 : v <= 0.499f ? 0 : -1; };
    for (std::size_t i = 0; i < Bindings.size(); ++i) {
        if (Bindings[i].Property != CurveProperty::Active) continue;
        int last = -1;
        // Sample writes the curves in order and a later one overwrites an earlier one, so the last
        // curve for a binding decides its value.
        for (std::size_t c = 0; c < clip.Curves.size(); ++c)
            if (cb->CurveBinding[c] == static_cast<int>(i)) last = static_cast<int>(c);
        int constant = -1;
        if (last >= 0) {
            const auto& keys = clip.Curves[static_cast<std::size_t>(last)].Keys;
            // A curve without keys samples as 0, which is the off side. Keys of 1, 1 and 0.9 give
            // 1, while keys of 1 and 0 give -1, meaning that only sampling can tell.
            constant = keys.empty() ? side(0.f) : side(keys.front().Value);
            for (const auto& k : keys)
                if (side(k.Value) != constant) constant = -1;
        }
        cb->OnOff.push_back({i, last, constant});
    }
    return cb;
}

bool Animator::HoldsObjectsOnOff(const AnimatorState& state) const {
    // Every on/off binding either keeps its rest value or follows a curve that never changes
    // side, and the objects already stand that way: SwitchesObjectsAt is false at any time.
    auto holds = [](const GameObject* o, bool on) { return !o || on == o->ActiveSelf(); };
    if (!state.Clip) {
        for (const auto& b : Bindings)
            if (b.Property == CurveProperty::Active && !holds(b.Object.Get(), b.Rest > 0.5f)) return false;
        return true;
    }
    const ClipBinding* cb = OnOffOf(*state.Clip);
    if (!cb) return false;
    for (const auto& [i, c, constant] : cb->OnOff) {
        const bool on = c < 0 ? Bindings[i].Rest > 0.5f : constant == 1;
        if ((c >= 0 && constant < 0) || !holds(Bindings[i].Object.Get(), on)) return false;
    }
    return true;
}

// ---- the pass -------------------------------------------------------------------------

void Animator::OnEnable() {
    EnsureParameters();
}

void Animator::WritePose() {
    // Brings the objects up to date after passes that ran without a pose. Clocks, events and
    // transitions are left alone. As in Evaluate, the old IK has to come off before the pose is
    // written, and the new IK goes on after it.
    if (!Controller) return;
    EnsureParameters();
    EnsureBindings();
    UndoIK();
    ApplyPose();
    SolveIK();
}

void Animator::Evaluate(float dt, bool pose) {
    if (!Controller) return;
    EnsureParameters();
    EnsureBindings();
    if (UnscaledTime) dt = Time::UnscaledDeltaTime();
    // Bones go back to the rotation they had before the last IK. A bone that no curve writes would
    // otherwise keep that turn and receive another on top of it in each pass.
    if (pose) UndoIK();

    Handle<Animator> self(this);
    float remaining = std::max(0.f, dt * Speed);
    // A slice ends at an exit time, at the end of a fade or at the end of the frame. The limit
    // bounds the work for chains of very short states: after 32 slices the time left over is
    // dropped.
    for (int guard = 0; guard < 32; ++guard) {
        if (!Blend) TryTransition();
        // Tested after the transition, so that one is tried even in a frame of no length and once
        // more when the time is used up.
        if (remaining <= 0.f) break;
        const AnimatorState* state = CurrentState();
        const float speed = state ? std::max(0.f, state->Speed) : 1.f;
        float step = remaining, snap = -1.f;
        if (Blend) {
            step = std::min(step, Blend->Duration - Blend->Elapsed);
        } else if (speed > 0.f) {
            // Stop exactly at the next exit time so its transition starts there.
            float exit = TimeToNextExit();
            if (exit < INFINITY && (exit - StateTime) / speed <= step) {
                // At speed 1, a frame of 0.5 with an exit 0.2 ahead runs a slice of 0.2, and the
                // transition starts there with 0.3 left to spend.
                step = (exit - StateTime) / speed;
                snap = exit;
            }
        }
        // The step can come out as zero when the exit or the end of the fade is already here. A
        // tiny least step keeps the loop moving, but it does not go beyond the time that remains.
        step = std::max(step, std::min(remaining, Epsilon));
        if (!Advance(step, snap)) {
            if (!self || !IsActiveAndEnabled()) return;
        }
        remaining -= step;
    }
    if (!pose) {
        // Only the on/off properties are due; an animator with none has nothing to write.
        if (ActiveCountedFor != Bindings.size()) {
            ActiveCountedFor = Bindings.size();
            ActiveBindings = static_cast<std::size_t>(std::count_if(
                Bindings.begin(), Bindings.end(), [](const Binding& b) { return b.Property == CurveProperty::Active; }));
        }
        if (ActiveBindings > 0) ApplyPose(true);
        return;
    }
    ApplyPose();
    SolveIK();
}

// Moves the fade and the clocks by one slice and fires the events crossed, those of the outgoing
// clip first. After a false result the caller must check its handle before it reads a member,
// since a handler may have destroyed the animator.
bool Animator::Advance(float seconds, float snapStateTime) {
    if (Blend) {
        const AnimatorState* from = StateAt(Blend->FromIndex);
        float fromSpeed = from ? std::max(0.f, from->Speed) : 1.f;
        float before = Blend->FromTime;
        Blend->FromTime += seconds * fromSpeed;
        Blend->Elapsed += seconds;
        float after = Blend->FromTime;
        bool fromStart = BlendEventsFromStart;
        BlendEventsFromStart = false;
        // The fade ends before the handlers run, and an event still needs its times afterwards,
        // which is why they were copied into locals.
        if (Blend->Elapsed >= Blend->Duration - Epsilon) Blend.reset();
        float stopped = 0.f;
        if (from && !FireEvents(*from, fromStart ? -1.f : before, after, stopped)) return false;
    }
    Handle<Animator> self(this);
    // Compared again after the handlers. If one of them started another state, StateTime already
    // belongs to that state and must not be set to the time of the old event.
    const unsigned serial = StateSerial;
    const AnimatorState* state = CurrentState();
    float speed = state ? std::max(0.f, state->Speed) : 1.f;
    float before = StateTime;
    // At an exit the clock is set to the exact exit time, as adding the step could round to just
    // short of it. The max keeps the clock from running backwards.
    StateTime = snapStateTime >= 0.f ? std::max(snapStateTime, StateTime) : StateTime + seconds * speed;
    bool fromStart = EventsFromStart;
    EventsFromStart = false;
    float stopped = 0.f;
    if (state && !FireEvents(*state, fromStart ? -1.f : before, StateTime, stopped)) {
        // Frozen or re-routed by a handler: the clip stands at that event, the rest still due.
        if (self && StateSerial == serial) StateTime = stopped;
        return false;
    }
    return true;
}

bool Animator::FireEvents(const AnimatorState& state, float from, float to, float& stoppedAt) {
    // Events in (from, to]; from < 0 takes in events at time 0. False when a handler
    // destroyed, disabled or re-routed this animator; stoppedAt is then that event's time.
    if (!state.Clip || state.Clip->Events.empty() || to <= from) return true;
    const AnimationClip& clip = *state.Clip;
    const float length = clip.Length > 0.f ? clip.Length : 1.f;
    int firstLoop = 0, lastLoop = 0;
    // StateTime runs on through the loops, so each loop touched is looked at. With a length of 1,
    // an event at 0.5 and a step from 0.9 to 2.1, loops 0 to 2 give 0.5, 1.5 and 2.5, and only 1.5
    // fires.
    if (clip.Loop) {
        firstLoop = std::max(0, static_cast<int>(std::floor(std::max(from, 0.f) / length)));
        lastLoop = static_cast<int>(std::floor(to / length));
    }
    // Most passes cross no event: find that out before taking anything for the calls.
    bool due = false;
    for (int loop = firstLoop; loop <= lastLoop && !due; ++loop)
        for (const AnimationEvent& e : clip.Events) {
            if (loop > 0 && e.Time >= length) continue;
            const float t = e.Time + static_cast<float>(loop) * length;
            if (t > from && t <= to) {
                due = true;
                break;
            }
        }
    if (!due) return true;
    // This copy also keeps `state` and `clip` alive, since both are references to what the
    // controller holds.
    const std::shared_ptr<const AnimatorController> keep = Controller; // a handler may swap it
    const std::vector<std::size_t> order = BindingsOf(clip).EventOrder; // the cache may grow
    Handle<Animator> self(this);
    const unsigned serial = StateSerial;
    for (int loop = firstLoop; loop <= lastLoop; ++loop) {
        for (std::size_t i : order) {
            const AnimationEvent& e = clip.Events[i];
            if (loop > 0 && e.Time >= length) continue;
            const float t = e.Time + static_cast<float>(loop) * length;
            if (!(t > from && t <= to)) continue;
            // The nearest object up the chain that has the method takes it, on every one of
            // its components that has it.
            std::vector<Handle<Component>> targets;
            for (GameObject* o = &Owner(); o; o = o->Parent()) {
                for (const auto& c : o->Components())
                    if (!c->IsDestroyed() && MethodRegistry::Find(c->TypeName(), e.Method))
                        targets.emplace_back(c.get());
                if (!targets.empty()) break;
            }
            if (targets.empty())
                Log::Warning("Animation event \"" + e.Method + "\" of clip \"" + clip.Name + "\" on " +
                             Owner().Name + " has no receiver");
            // The targets are held by handle, because one called method may destroy a later target
            // or this animator.
            for (auto& h : targets) {
                if (Component* c = h.Get(); c && !c->IsDestroyed()) c->CallMethod(e.Method);
                if (!self) return false;
            }
            // Checked once per event, so the remaining targets of this event are still called,
            // while later events are held back.
            if (!IsActiveAndEnabled() || StateSerial != serial || Controller != keep) {
                stoppedAt = t;
                return false;
            }
        }
    }
    return true;
}

// ---- pose -------------------------------------------------------------------------------

void Animator::EnsureBindings() {
    if (BoundFor == Controller.get()) return;
    BoundFor = Controller.get();
    Bindings.clear();
    ClipBindings.clear();
    // No real count equals this value, so Evaluate counts the on/off bindings again even when the
    // new list has the same size as the old one.
    ActiveCountedFor = static_cast<std::size_t>(-1);
    // The clips of all states are bound before a pose of this controller is written, so a rest
    // value is what the object held at that moment and not something another of these clips put
    // there.
    for (const auto& s : Controller->States)
        if (s.Clip) BindingsOf(*s.Clip);
}

// Finds the clip's tables, or builds them on first use. Bindings are shared by the clips, so two
// clips that move the same property use one entry and one rest value. Do not keep the returned
// reference while another clip may be added, since the list can then grow.
const Animator::ClipBinding& Animator::BindingsOf(const AnimationClip& clip) {
    for (const auto& cb : ClipBindings)
        if (cb.Clip == &clip) return cb;
    ClipBinding cb;
    cb.Clip = &clip;
    auto binds = [](const Binding& b, const AnimationCurve& curve) {
        return b.Property == curve.Property && b.Target == curve.Target;
    };
    for (const auto& curve : clip.Curves) {
        // A property has one binding. Clips mostly list their curves in the same order, so the
        // binding in the curve's own place is tried first.
        int index = -1;
        if (const std::size_t guess = cb.CurveBinding.size(); guess < Bindings.size() && binds(Bindings[guess], curve))
            index = static_cast<int>(guess);
        for (std::size_t i = 0; index < 0 && i < Bindings.size(); ++i)
            if (binds(Bindings[i], curve)) index = static_cast<int>(i);
        if (index < 0) {
            if (GameObject* o = Resolve(Owner(), curve.Target)) {
                Bindings.push_back(
                    {curve.Target, curve.Property, Handle<GameObject>(o), Read(*o, curve.Property)});
                index = static_cast<int>(Bindings.size() - 1);
            } else {
                Log::Warning("Animator on " + Owner().Name + ": clip \"" + clip.Name +
                             "\" animates missing \"" + curve.Target + "\"");
            }
        }
        // A missing object gets -1 here, so that CurveBinding stays in step with the clip's
        // curves.
        cb.CurveBinding.push_back(index);
    }
    // The slopes of all curves lie in one array: curves with 3 and 2 keys start at 0 and 3 and
    // take 5 places. The start moves on even past a curve whose keys are out of time order, so the
    // later ones keep their places.
    std::size_t keys = 0;
    for (const auto& curve : clip.Curves) keys += curve.Keys.size();
    cb.Slopes.resize(keys);
    cb.Curves.resize(clip.Curves.size());
    keys = 0;
    for (std::size_t c = 0; c < clip.Curves.size(); ++c) {
        if (clip.Curves[c].Slopes(cb.Slopes.data() + keys)) cb.Curves[c].Slopes = static_cast<std::uint32_t>(keys);
        keys += clip.Curves[c].Keys.size();
    }
    // Indices are sorted because the clip itself is const. Event times of 0.5, 0.2 and 0.5 give
    // the order 1, 0, 2; equal times keep the clip's order.
    cb.EventOrder.resize(clip.Events.size());
    std::iota(cb.EventOrder.begin(), cb.EventOrder.end(), std::size_t{0});
    std::stable_sort(cb.EventOrder.begin(), cb.EventOrder.end(),
                     [&](std::size_t a, std::size_t b) { return clip.Events[a].Time < clip.Events[b].Time; });
    ClipBindings.push_back(std::move(cb));
    return ClipBindings.back();
}

float Animator::ClipBinding::At(std::size_t curve, float time) const {
    const AnimationCurve& c = Clip->Curves[curve];
    CurveCache& cache = Curves[curve];
    // The cursor remembers the segment last used, so steady playback moves by few keys and needs
    // no search. A curve marked NoSlopes goes through the searching Sample.
    return cache.Slopes == NoSlopes ? c.Sample(time) : c.Sample(time, Slopes.data() + cache.Slopes, cache.Cursor);
}

void Animator::Sample(const AnimatorState* state, float time, std::vector<float>& out, bool activeOnly) {
    // Starting from the rest values makes a property that this clip does not animate go back to
    // rest, rather than keep what the previous state wrote.
    out.resize(Bindings.size());
    for (std::size_t i = 0; i < Bindings.size(); ++i)
        out[i] = Bindings[i].Rest;
    if (!state || !state->Clip) return;
    const AnimationClip& clip = *state->Clip;
    float t = time;
    // A 2 second loop reads at 1 when the time is 5, and at its start when the time is exactly 4.
    // A clip that does not loop stands at its end.
    if (clip.Loop && clip.Length > 0.f)
        t = std::fmod(time, clip.Length);
    else
        t = std::min(time, clip.Length);
    const ClipBinding& cb = BindingsOf(clip);
    out.resize(Bindings.size()); // a clip first met now may have added bindings
    if (activeOnly) {
        // Straight to the on/off bindings, each with the last of the clip's curves that sets it.
        for (const auto& [i, c, constant] : OnOffOf(clip)->OnOff)
            if (c >= 0) out[i] = cb.At(static_cast<std::size_t>(c), t);
        return;
    }
    for (std::size_t c = 0; c < clip.Curves.size(); ++c)
        if (int b = cb.CurveBinding[c]; b >= 0) {
            if (activeOnly && Bindings[static_cast<std::size_t>(b)].Property != CurveProperty::Active) continue;
            out[static_cast<std::size_t>(b)] = cb.At(c, t);
        }
}

void Animator::ApplyPose(bool activeOnly) {
    Sample(CurrentState(), StateTime, PoseTo, activeOnly);
    if (Blend) {
        Sample(StateAt(Blend->FromIndex), Blend->FromTime, PoseFrom, activeOnly);
        PoseTo.resize(Bindings.size());
        // A fade of 0.5 that stands at 0.125 has weight 0.25: a position going from 0 to 4 is
        // written as 1, while on/off values stay with the outgoing state until the weight reaches
        // 0.5.
        float w = Blend->Duration > 0.f ? Clamp01(Blend->Elapsed / Blend->Duration) : 1.f;
        for (std::size_t i = 0; i < Bindings.size(); ++i) {
            if (Bindings[i].Property == CurveProperty::Active) {
                if (w < 0.5f) PoseTo[i] = PoseFrom[i];
            } else {
                PoseTo[i] = Lerp(PoseFrom[i], PoseTo[i], w);
            }
        }
    }
    for (std::size_t i = 0; i < Bindings.size(); ++i) {
        if (activeOnly && Bindings[i].Property != CurveProperty::Active) continue;
        if (GameObject* o = Bindings[i].Object.Get()) Write(*o, Bindings[i].Property, PoseTo[i]);
    }
}

Vec2 Animator::BonePosition(std::string_view path) const {
    const GameObject* o = Resolve(Owner(), path);
    return WorldTransformOf(o ? *o : Owner()).Position;
}

// ---- IK ---------------------------------------------------------------------------------

void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    // SolveIK reads the goals after it has called the receivers, so a value set in OnAnimatorIK
    // counts in the same frame. It does not clear them, so a weight holds until it is set again.
    Goals[static_cast<int>(goal)].PositionWeight = Clamp01(weight);
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    Goals[static_cast<int>(goal)].RotationWeight = Clamp01(weight);
}
void Animator::SetIKPosition(AvatarIKGoal goal, Vec2 worldPosition) {
    Goals[static_cast<int>(goal)].Position = worldPosition;
}
void Animator::SetIKRotation(AvatarIKGoal goal, float worldDegrees) {
    Goals[static_cast<int>(goal)].Rotation = worldDegrees;
}
void Animator::SetLookAtWeight(float weight) {
    LookWeight = Clamp01(weight);
}
void Animator::SetLookAtPosition(Vec2 worldPosition) {
    LookPosition = worldPosition;
}
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
    return Goals[static_cast<int>(goal)].PositionWeight;
}
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const {
    return Goals[static_cast<int>(goal)].RotationWeight;
}

void Animator::UndoIK() {
    for (auto& t : Touched)
        if (GameObject* o = t.Object.Get()) o->Local.LocalRotation = t.Rotation;
    Touched.clear();
}

void Animator::Touch(GameObject& bone) {
    // Call this before turning a bone. Only the first rotation is kept, because a second entry
    // would record one that IK has already changed, and UndoIK would then restore that.
    for (const auto& t : Touched)
        if (t.Object.Id() == bone.Id()) return;
    Touched.push_back({Handle<GameObject>(&bone), bone.Local.LocalRotation});
}

GameObject* Animator::Bone(BoneRef& ref, const std::string& path) {
    if (path.empty()) return nullptr;
    GameObject* o = ref.Object.Get();
    // The path is looked up again when the object is gone or the path has changed, and on every
    // call while the bone is missing.
    if (!o || ref.Path != path) {
        o = Owner().FindChild(path);
        ref = {path, Handle<GameObject>(o)};
    }
    return o;
}

void Animator::SolveIK() {
    Handle<Animator> self(this);
    // Which of the owner's components take the IK call, worked out again only when its list
    // of components changes (each known by id, so a new one in a freed place is seen).
    const auto& list = Owner().Components();
    bool same = list.size() == IKSeen.size();
    for (std::size_t i = 0; same && i < list.size(); ++i) same = list[i]->Id() == IKSeen[i].first;
    if (!same) {
        IKSeen.clear();
        for (const auto& c : list) IKSeen.emplace_back(c->Id(), ComponentCast<AnimatorIKReceiver>(c.get()));
    }
    // The receivers are taken before any is called: a call may change the list.
    struct Due {
        Handle<Component> Target;
        AnimatorIKReceiver* Receiver;
    };
    std::vector<Due> many;
    Due few[4];
    std::size_t count = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        AnimatorIKReceiver* r = IKSeen[i].second;
        if (!r || !list[i]->IsActiveAndEnabled()) continue;
        if (count < std::size(few)) few[count] = {Handle<Component>(list[i].get()), r};
        else many.push_back({Handle<Component>(list[i].get()), r});
        ++count;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const Due& due = i < std::size(few) ? few[i] : many[i - std::size(few)];
        // The receiver is a plain pointer to part of the component, so it is used only while the
        // handle still finds that component.
        if (Component* c = due.Target.Get(); c && c->IsActiveAndEnabled()) due.Receiver->OnAnimatorIK(0);
        if (!self || !IsActiveAndEnabled()) return;
    }
    // The remembered bones are split by use: 0 to 2 for the right arm, 3 to 5 for the left and 6
    // for the head.
    SolveArm(RightArm, Goals[static_cast<int>(AvatarIKGoal::RightHand)], IKBones);
    SolveArm(LeftArm, Goals[static_cast<int>(AvatarIKGoal::LeftHand)], IKBones + 3);

    if (LookWeight > 0.f && !Head.empty()) {
        if (GameObject* head = Bone(IKBones[6], Head)) {
            WorldTransform t = WorldTransformOf(*head);
            Vec2 forward = Vec2{t.Scale.X < 0.f ? -1.f : 1.f, 0.f}.Rotated(t.Rotation);
            Vec2 toTarget = LookPosition - t.Position;
            if (toTarget.Length() > Epsilon) {
                // The turn is limited first and weighted afterwards: with the target 90 degrees
                // off, a limit of 60 and a weight of 0.5, the head turns by 30.
                float turn =
                    std::clamp(DeltaAngle(AngleOf(forward), AngleOf(toTarget)), -LookAtLimit, LookAtLimit);
                Touch(*head);
                head->Local.LocalRotation += turn * LookWeight;
            }
        }
    }
}

void Animator::SolveArm(const IKChain& chain, const Goal& goal, BoneRef* refs) {
    if (goal.PositionWeight <= 0.f && goal.RotationWeight <= 0.f) return;
    GameObject* upper = Bone(refs[0], chain.Upper);
    GameObject* lower = Bone(refs[1], chain.Lower);
    GameObject* end = Bone(refs[2], chain.End);
    if (!upper || !lower || !end) return;

    if (goal.PositionWeight > 0.f) {
        const Vec2 p0 = WorldTransformOf(*upper).Position;
        const Vec2 p1 = WorldTransformOf(*lower).Position;
        const Vec2 p2 = WorldTransformOf(*end).Position;
        const float a = Vec2::Distance(p0, p1), b = Vec2::Distance(p1, p2);
        // The weight moves the target, not the angles: a hand at (2, 0) with its goal at (4, 0)
        // and a weight of 0.5 reaches for (3, 0).
        const Vec2 target = Vec2::Lerp(p2, goal.Position, goal.PositionWeight);
        Vec2 toTarget = target - p0;
        float d = toTarget.Length();
        if (a > Epsilon && b > Epsilon && d > Epsilon) {
            // Keep the elbow bending the way the animation bends it.
            float bend = Cross(p1 - p0, p2 - p1);
            float side = std::fabs(bend) > Epsilon ? (bend > 0.f ? 1.f : -1.f) : 1.f;
            // Bones of 3 and 4 can span distances from 1 to 7. Without the limit, a target outside
            // that range would form no triangle.
            float reach = std::clamp(d, std::fabs(a - b) + Epsilon, a + b);
            // The law of cosines gives the angle at the shoulder. For bones of 3 and 4 and a
            // distance of 5 it is (9 + 25 - 16) / 30 = 0.6, about 53.13 degrees. With the target
            // along +X and side 1, the elbow lands at (1.8, -2.4), which is 4 away from the
            // target.
            float cosA = std::clamp((a * a + reach * reach - b * b) / (2.f * a * reach), -1.f, 1.f);
            float upperAngle = AngleOf(toTarget) - side * Degrees(std::acos(cosA));
            Vec2 elbow = p0 + Vec2{a, 0.f}.Rotated(upperAngle);
            float lowerAngle = AngleOf(target - elbow);

            float turnUpper = DeltaAngle(AngleOf(p1 - p0), upperAngle);
            Touch(*upper);
            upper->Local.LocalRotation += turnUpper;
            // The forearm turned with the upper arm; turn it the rest of the way.
            const Vec2 q1 = WorldTransformOf(*lower).Position, q2 = WorldTransformOf(*end).Position;
            float turnLower = DeltaAngle(AngleOf(q2 - q1), lowerAngle);
            Touch(*lower);
            lower->Local.LocalRotation += turnLower;
        }
    }
    if (goal.RotationWeight > 0.f) {
        // Read only now, because the hand has turned along with the arm above it.
        float current = WorldTransformOf(*end).Rotation;
        Touch(*end);
        end->Local.LocalRotation += DeltaAngle(current, goal.Rotation) * goal.RotationWeight;
    }
}

} // namespace engine
