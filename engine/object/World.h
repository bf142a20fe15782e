#pragma once
// The object world: loaded scenes, every component in creation order, and the frame
// passes over them (starts, updates, delayed calls, timed sequences, late updates,
// end-of-frame destruction).
#include "engine/object/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Coroutine.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World {
public:
    // The world made last is current until it ends (the context's, made and ended with it,
    // nested as contexts are).
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    // The current context's world.
    static World& Current() { return CurrentWorld ? *CurrentWorld : ContextWorld(); }

    Scene& ActiveScene() { return *Active; }
    Scene& PersistentScene() { return *Kept; }
    // Replaces the active scene by a new empty one (objects kept across loads stay).
    Scene& ReplaceActiveScene(std::string name);
    // Tears down every object, those kept across loads too, and stops every timed sequence.
    void Clear();

    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto* c : AllComponents)
            if (c && !c->IsDestroyed())
                if (auto* t = ComponentCast<T>(c); t && (includeInactive || c->Owner().ActiveInHierarchy())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto* c : AllComponents)
            if (c && !c->IsDestroyed())
                if (auto* t = ComponentCast<T>(c); t && (includeInactive || c->Owner().ActiveInHierarchy()))
                    out.push_back(t);
        return out;
    }
    // Rises whenever a component joins or leaves any world. While it holds, a list of a
    // world's components taken earlier still names exactly its live ones, in the same order
    // (ComponentsOfType.h keeps such lists for code that looks every frame).
    static std::uint64_t Membership() { return MembershipChanges.load(std::memory_order_relaxed); }
    // The first live component with this registered type name: active ones first.
    Component* FindComponentByTypeName(std::string_view typeName) const;
    std::size_t ComponentCount() const;

    // Frame passes, in the order the engine runs them.
    void RunStarts();
    void RunUpdates();
    void RunDelayedCalls();
    void RunCoroutines();
    void RunLateUpdates();
    void FlushDestroyed();
    // Whether the next frames' starts, updates, delayed calls, timed sequences and destructions
    // do nothing, until the clocks in `horizon` (lowered to the next delayed call, timed wait
    // and what the updating components declare). False when one may act in the next frame.
    bool IdleUntil(IdleHorizon& horizon) const;
    // Hands `frames` skipped frames to the updating components (Component::SkipFrames).
    void SkipFrames(float dt, float unscaledDt, int frames);

    // Delayed calls by name (game time).
    void Invoke(Component& target, std::string_view method, float delay);
    void CancelInvokes(const Component& target, std::string_view method = {});
    bool IsInvoking(const Component& target, std::string_view method) const;

    CoroutineId StartCoroutine(Component& owner, Coroutine routine);
    void StopCoroutine(CoroutineId id);
    void StopCoroutinesOf(const Component& owner);
    std::size_t RunningCoroutines() const;

    // Object-world bookkeeping used by GameObject and Component.
    void Register(Component* c);
    void Unregister(Component* c);
    void QueueStart(Component* c);
    void QueueDestroy(Object* o);
    void TearDown(GameObject& object); // OnDisable/OnDestroy for a whole subtree
    void TearDown(Component& component);

    void SuspendRunning(std::coroutine_handle<> leaf, WaitCondition condition);

private:
    struct DelayedCall {
        Handle<Component> Target;
        std::string Method;
        double Due;
        std::uint64_t Sequence;
    };
    struct Routine {
        CoroutineId Id;
        Handle<Component> Owner;
        Coroutine::HandleType Root;
        std::coroutine_handle<> Leaf;
        WaitCondition Wait;
        long long SuspendedFrame = 0;
        bool Running = false;
        bool Cancelled = false;
    };
    static World& ContextWorld();
    static inline World* CurrentWorld = nullptr;
    World* PreviousWorld;
    void ResumeRoutine(Routine& r);
    void DestroyUnit(ObjectId id);

    std::unique_ptr<Scene> Active;
    std::unique_ptr<Scene> Kept;
    static inline std::atomic<std::uint64_t> MembershipChanges{0};
    std::vector<Component*> AllComponents;
    // The components the update and late-update passes call, in AllComponents' order: only
    // those whose type overrides the callback (null slots for destroyed ones, compacted too).
    std::vector<Component*> Updaters, LateUpdaters;
    std::size_t UpdaterNullSlots = 0, LateUpdaterNullSlots = 0;
    std::vector<Handle<Component>> PendingStarts;
    std::vector<ObjectId> PendingDestroy;
    std::vector<DelayedCall> DelayedCalls;
    std::uint64_t CallSequence = 0;
    std::vector<std::unique_ptr<Routine>> Routines;
    Routine* RunningRoutine = nullptr;
    CoroutineId NextRoutineId = 0;
    std::size_t NullSlots = 0;
    int PassDepth = 0; // > 0 while an update pass walks AllComponents
};

} // namespace engine
