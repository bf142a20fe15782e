/*
 * Drives the life of objects and components: starts, update passes, delayed calls, coroutines and
 * destruction. Register puts a component in flat lists that the passes walk by index, and
 * Unregister only blanks its entries, leaving FlushDestroyed to close the gaps when no pass is
 * running. Destruction first runs the callbacks through TearDown and then releases the owning
 * pointer. Callbacks may re-enter much of this code, so queues are moved out before they are run,
 * and objects are looked up again by id or handle after a callback.
 */
#include "engine/object/World.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/object/MethodRegistry.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace engine {

World::World()
    : PreviousWorld(CurrentWorld), Active(std::make_unique<Scene>("Untitled")),
      Kept(std::make_unique<Scene>("DontDestroyOnLoad", true)) {
    CurrentWorld = this;
}

// Clear must come first, as it needs this world to be the current one; then the enclosing world
// takes over again.
World::~World() {
    Clear();
    CurrentWorld = PreviousWorld;
}

void World::Clear() {
    // Tear down everything while the world is still current, so OnDestroy handlers may use it.
    // By index: a handler may create or destroy objects while the scene is torn down.
    for (auto* scene : {Active.get(), Kept.get()}) {
        for (std::size_t i = 0; i < scene->RootList.size(); ++i) TearDown(*scene->RootList[i]);
    }
    // Coroutine frames go before the objects are freed, so locals in a frame are destroyed while
    // the objects they may refer to still exist.
    for (auto& r : Routines)
        if (r->Root) r->Root.destroy(); // stopped sequences are already gone
    Routines.clear();
    Active->RootList.clear();
    Kept->RootList.clear();
}

// Without a run: stops the program, naming the missing context.
World& World::ContextWorld() { return Context::Current().Objects; }

Scene& World::ReplaceActiveScene(std::string name) {
    // OnDisable and OnDestroy run here with the old scene still active. The new scene is in place
    // before the old objects are freed, and the persistent scene is not touched.
    for (std::size_t i = 0; i < Active->RootList.size(); ++i) TearDown(*Active->RootList[i]);
    auto old = std::move(Active);
    Active = std::make_unique<Scene>(std::move(name));
    old->RootList.clear();
    return *Active;
}

// Prefers the first active and enabled match; failing that, returns the first match that is
// inactive or disabled.
Component* World::FindComponentByTypeName(std::string_view typeName) const {
    Component* inactive = nullptr;
    for (auto* c : AllComponents) {
        if (!c || c->IsDestroyed() || c->TypeName() != typeName) continue;
        if (c->IsActiveAndEnabled()) return c;
        if (!inactive) inactive = c;
    }
    return inactive;
}

std::size_t World::ComponentCount() const { return AllComponents.size() - NullSlots; }

void World::Register(Component* c) {
    // Unregister raises this count too; ComponentsOfType compares it to decide whether its cached
    // list is out of date.
    MembershipChanges.fetch_add(1, std::memory_order_relaxed);
    // The component remembers its position in each list, so Unregister can blank the entry without
    // searching.
    c->WorldSlot = AllComponents.size();
    AllComponents.push_back(c);
    if (!c->NoUpdate) {
        c->UpdateSlot = Updaters.size();
        Updaters.push_back(c);
    }
    if (!c->NoLateUpdate) {
        c->LateUpdateSlot = LateUpdaters.size();
        LateUpdaters.push_back(c);
    }
}

namespace {
void ClearSlot(std::vector<Component*>& list, std::size_t slot, const Component* c, std::size_t& nulls) {
    // A component that was never put in a list still carries a slot number for it, so the entry is
    // compared before it is cleared.
    if (slot < list.size() && list[slot] == c) {
        list[slot] = nullptr;
        ++nulls;
    }
}

// Stable, so the passes keep calling components in the order they were added.
template <typename SlotOf>
void Compact(std::vector<Component*>& list, std::size_t& nulls, SlotOf slotOf) {
    std::erase(list, nullptr);
    for (std::size_t i = 0; i < list.size(); ++i) slotOf(*list[i]) = i;
    nulls = 0;
}
} // namespace

void World::Unregister(Component* c) {
    MembershipChanges.fetch_add(1, std::memory_order_relaxed);
    ClearSlot(AllComponents, c->WorldSlot, c, NullSlots);
    ClearSlot(Updaters, c->UpdateSlot, c, UpdaterNullSlots);
    ClearSlot(LateUpdaters, c->LateUpdateSlot, c, LateUpdaterNullSlots);
    StopCoroutinesOf(*c);
}

void World::QueueStart(Component* c) { PendingStarts.emplace_back(c); }

// Stores the id and not the pointer, as the object may be freed along with its parent before the
// queue is flushed.
void World::QueueDestroy(Object* o) { PendingDestroy.push_back(o->Id()); }

void World::RunStarts() {
    // Taken out first, so anything queued by a Start waits for the next call.
    auto pending = std::move(PendingStarts);
    PendingStarts.clear();
    for (auto& h : pending) {
        Component* c = h.Get();
        // A component disabled and enabled again before its Start is queued twice; the Started
        // flag drops the second entry.
        if (!c || c->Started || c->IsDestroyed()) continue;
        if (!c->IsActiveAndEnabled()) continue; // queued again when it becomes active
        c->Started = true;
        c->Start();
    }
}

void World::RunUpdates() {
    // Components added during the pass land beyond n and wait for the next one.
    const std::size_t n = Updaters.size();
    // Holds off compaction in FlushDestroyed, which would shift entries under this loop.
    ++PassDepth;
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = Updaters[i];
        if (!c || !c->Started || c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        c->Update();
    }
    --PassDepth;
}

void World::RunLateUpdates() {
    const std::size_t n = LateUpdaters.size();
    ++PassDepth;
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = LateUpdaters[i];
        if (!c || !c->Started || c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        c->LateUpdate();
    }
    --PassDepth;
}

// Returns false when something may need the very next frame. Otherwise it reports to the horizon
// each time at which a delayed call or a waiting coroutine falls due, on the game or the real
// clock.
bool World::IdleUntil(IdleHorizon& horizon) const {
    if (!PendingStarts.empty() || !PendingDestroy.empty()) return false;
    for (const Component* c : Updaters) {
        if (!c || !c->Started || c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        if (!c->IdleUntil(horizon)) return false;
    }
    for (const auto& d : DelayedCalls)
        horizon.GameAt(d.Due);
    const long long next = Time::FrameCount() + 1;
    for (const auto& r : Routines) {
        if (!r->Root || r->Cancelled || r->SuspendedFrame >= next) continue;
        switch (r->Wait.Type) {
        case WaitCondition::Kind::GameTime:
            horizon.GameAt(r->Wait.Until);
            break;
        case WaitCondition::Kind::RealTime:
            horizon.RealAt(r->Wait.Until);
            break;
        default:
            return false; // the next frame, or a condition nobody can foresee
        }
    }
    return true;
}

// Uses the same filter as RunUpdates, so only components that would have been updated are told of
// the skipped frames.
void World::SkipFrames(float dt, float unscaledDt, int frames) {
    for (Component* c : Updaters)
        if (c && c->Started && !c->IsDestroyed() && c->IsActiveAndEnabled())
            c->SkipFrames(dt, unscaledDt, frames);
}

void World::Invoke(Component& target, std::string_view method, float delay) {
    // Lets CancelInvokes and IsInvoking return at once for components that never had a delayed
    // call. It is not cleared here when the calls have run.
    target.MayBeInvoked = true;
    DelayedCalls.push_back({Handle<Component>(&target), std::string(method), Time::Now() + std::max(0.f, delay),
                            ++CallSequence});
}

void World::CancelInvokes(const Component& target, std::string_view method) {
    if (!target.MayBeInvoked) return;
    // An empty method name matches every pending call of the target.
    std::erase_if(DelayedCalls, [&](const DelayedCall& d) {
        return d.Target.Id() == target.Id() && (method.empty() || d.Method == method);
    });
}

bool World::IsInvoking(const Component& target, std::string_view method) const {
    if (!target.MayBeInvoked) return false;
    return std::any_of(DelayedCalls.begin(), DelayedCalls.end(), [&](const DelayedCall& d) {
        return d.Target.Id() == target.Id() && (method.empty() || d.Method == method);
    });
}

void World::RunDelayedCalls() {
    if (DelayedCalls.empty()) return;
    const double now = Time::Now();
    // Due calls leave the list before the first one runs, so a method may call Invoke freely; even
    // with zero delay, its new call waits for the next pass.
    std::vector<DelayedCall> due;
    std::erase_if(DelayedCalls, [&](DelayedCall& d) {
        // The tolerance absorbs rounding: a call due at 0.1 + 0.2, stored as slightly more than
        // 0.3, still counts as due when the clock reads 0.3.
        if (d.Due > now + 1e-9) return false;
        due.push_back(std::move(d));
        return true;
    });
    // Earliest first, ties in the order of the Invoke calls: due times 2.0 (sequence 3), 2.0
    // (sequence 5) and 1.5 (sequence 7) run as 7, 3, 5.
    std::sort(due.begin(), due.end(), [](const DelayedCall& a, const DelayedCall& b) {
        return a.Due != b.Due ? a.Due < b.Due : a.Sequence < b.Sequence;
    });
    for (auto& d : due) {
        Component* c = d.Target.Get();
        if (!c || c->IsDestroyed()) continue;
        if (!c->CallMethod(d.Method))
            Log::Error("Invoke: " + std::string(c->TypeName()) + " has no method named " + d.Method);
    }
}

// Runs the sequence up to its first wait before returning. The result is 0 when nothing was
// started; real ids begin at 1.
CoroutineId World::StartCoroutine(Component& owner, Coroutine routine) {
    if (!routine.Valid()) return 0;
    if (!owner.Owner().ActiveInHierarchy() || owner.IsDestroyed()) {
        Log::Warning("StartCoroutine: " + std::string(owner.TypeName()) + " on inactive object " +
                     owner.Owner().Name + " cannot run a sequence");
        return 0;
    }
    owner.MayOwnRoutines = true;
    auto r = std::make_unique<Routine>();
    r->Id = ++NextRoutineId;
    r->Owner = Handle<Component>(&owner);
    r->Root = routine.Release();
    r->Leaf = r->Root;
    // The Routine lives on the heap, so this reference holds even if the body starts other
    // sequences and the vector grows.
    Routine& ref = *r;
    Routines.push_back(std::move(r));
    const CoroutineId id = ref.Id;
    ResumeRoutine(ref);
    return id;
}

void World::ResumeRoutine(Routine& r) {
    // Sequences can start one another, so the outer one is put back afterwards; SuspendRunning
    // must find the one that is really executing.
    Routine* outer = RunningRoutine;
    RunningRoutine = &r;
    r.Running = true;
    // Resumes the coroutine that last waited, which may be nested inside the root.
    r.Leaf.resume();
    r.Running = false;
    RunningRoutine = outer;
    // A sequence stopped from within its own body is only flagged, since its frame cannot be
    // destroyed while executing; that happens here once control is back.
    if (r.Root.done() || r.Cancelled) {
        r.Root.destroy();
        r.Root = {};
    }
}

void World::SuspendRunning(std::coroutine_handle<> leaf, WaitCondition condition) {
    if (!RunningRoutine) {
        Log::Error("A timed sequence waited outside StartCoroutine; it will not resume");
        return;
    }
    RunningRoutine->Leaf = leaf;
    RunningRoutine->Wait = std::move(condition);
    // Keeps RunCoroutines from resuming it in the same frame: a sequence that waits in frame 10 is
    // first considered in frame 11.
    RunningRoutine->SuspendedFrame = Time::FrameCount();
}

void World::RunCoroutines() {
    const double game = Time::Now(), real = Time::RealNow();
    const long long frame = Time::FrameCount();
    const std::size_t n = Routines.size();
    // Sequences started during the loop lie beyond n. The second bound covers a list that shrinks
    // while a sequence runs.
    for (std::size_t i = 0; i < n && i < Routines.size(); ++i) {
        Routine* r = Routines[i].get();
        if (!r->Root || r->Cancelled || r->SuspendedFrame >= frame) continue;
        bool ready = false;
        switch (r->Wait.Type) {
        case WaitCondition::Kind::NextFrame: ready = true; break;
        case WaitCondition::Kind::GameTime: ready = game + 1e-9 >= r->Wait.Until; break;
        case WaitCondition::Kind::RealTime: ready = real + 1e-9 >= r->Wait.Until; break;
        // A predicate wait without a function counts as fulfilled.
        case WaitCondition::Kind::Predicate: ready = !r->Wait.Ready || r->Wait.Ready(); break;
        }
        if (ready) ResumeRoutine(*r);
    }
    // Finished entries are dropped only after the loop, so indices stay put during it; a running
    // one is kept because ResumeRoutine still uses it.
    std::erase_if(Routines, [](const std::unique_ptr<Routine>& r) {
        if (r->Running) return false;
        if (r->Cancelled && r->Root) {
            r->Root.destroy();
            r->Root = {};
        }
        return !r->Root;
    });
}

void World::StopCoroutine(CoroutineId id) {
    for (auto& r : Routines) {
        if (r->Id != id || !r->Root) continue;
        // The entry stays in the list with an empty Root until RunCoroutines sweeps it, so this
        // may be called while that loop is under way.
        r->Cancelled = true;
        if (!r->Running) {
            r->Root.destroy();
            r->Root = {};
        }
    }
}

void World::StopCoroutinesOf(const Component& owner) {
    if (!owner.MayOwnRoutines) return;
    for (auto& r : Routines) {
        if (r->Owner.Id() != owner.Id() || !r->Root) continue;
        r->Cancelled = true;
        if (!r->Running) {
            r->Root.destroy();
            r->Root = {};
        }
    }
}

std::size_t World::RunningCoroutines() const {
    return static_cast<std::size_t>(
        std::count_if(Routines.begin(), Routines.end(), [](auto& r) { return r->Root && !r->Cancelled; }));
}

// Each flag is cleared before its callback, so a nested or repeated teardown does not call it
// twice. OnDisable runs only after an OnEnable, and OnDestroy only after an Awake.
void World::TearDown(Component& c) {
    if (c.EnabledCalled) {
        c.EnabledCalled = false;
        c.OnDisable();
    }
    StopCoroutinesOf(c);
    CancelInvokes(c);
    if (c.Awoken) {
        c.Awoken = false;
        c.OnDestroy();
    }
}

// Runs callbacks parent first and frees nothing. The flags are set here as well because scene
// teardown arrives without a prior Destroy.
void World::TearDown(GameObject& object) {
    object.DestroyRequested = true;
    for (std::size_t i = 0; i < object.ComponentList.size(); ++i) {
        auto& c = *object.ComponentList[i];
        c.DestroyRequested = true;
        TearDown(c);
    }
    for (std::size_t i = 0; i < object.ChildList.size(); ++i) TearDown(*object.ChildList[i]);
}

void World::DestroyUnit(ObjectId id) {
    Object* o = ObjectRegistry::Find(id);
    if (!o) return; // already gone with its parent or its scene
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        TearDown(*go);
        // A callback may have freed the object through DestroyImmediate, so the pointer is used
        // again only if the id still leads to it.
        if (ObjectRegistry::Find(id) != o) return;
        auto& siblings = go->ParentObject ? go->ParentObject->ChildList : go->OwnerScene()->RootList;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& p) { return p.get() == go; });
        if (it != siblings.end()) {
            // Taken out of the list before it is deleted at the end of this block, so destructors
            // meet a list that no longer holds it.
            auto owned = std::move(*it);
            siblings.erase(it);
        }
    } else if (auto* c = dynamic_cast<Component*>(o)) {
        TearDown(*c);
        if (ObjectRegistry::Find(id) != o) return;
        auto& list = c->OwnerObject->ComponentList;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
        if (it != list.end()) {
            auto owned = std::move(*it);
            list.erase(it);
        }
    }
}

void World::FlushDestroyed() {
    // Repeats until nothing is queued, so objects destroyed by an OnDestroy go in the same flush.
    while (!PendingDestroy.empty()) {
        auto batch = std::move(PendingDestroy);
        PendingDestroy.clear();
        for (ObjectId id : batch) DestroyUnit(id);
    }
    // Compacting moves components to other slots, so never while a pass walks them
    // (DestroyImmediate from an Update).
    if (PassDepth > 0) return;
    // Compacts only when there are over 64 gaps and they exceed a quarter of the list: 65 gaps in
    // 200 entries qualify (260 > 200), 65 in 300 do not.
    if (NullSlots > 64 && NullSlots * 4 > AllComponents.size())
        Compact(AllComponents, NullSlots, [](Component& c) -> std::size_t& { return c.WorldSlot; });
    if (UpdaterNullSlots > 64 && UpdaterNullSlots * 4 > Updaters.size())
        Compact(Updaters, UpdaterNullSlots, [](Component& c) -> std::size_t& { return c.UpdateSlot; });
    if (LateUpdaterNullSlots > 64 && LateUpdaterNullSlots * 4 > LateUpdaters.size())
        Compact(LateUpdaters, LateUpdaterNullSlots, [](Component& c) -> std::size_t& { return c.LateUpdateSlot; });
}

namespace detail {
void SuspendCurrent(std::coroutine_handle<> leaf, WaitCondition condition) {
    World::Current().SuspendRunning(leaf, std::move(condition));
}
double GameNow() { return Time::Now(); }
double RealNow() { return Time::RealNow(); }
} // namespace detail

// Logs the error instead of letting it escape through resume(), so one failing sequence does not
// break the pass that resumed it. The rethrow is there to recover the exception's type.
void Coroutine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A timed sequence stopped with an error: ") + e.what());
    } catch (...) {
        Log::Error("A timed sequence stopped with an unknown error");
    }
}

} // namespace engine
