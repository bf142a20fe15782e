#pragma once
// A behaviour attached to a GameObject. Override the lifecycle callbacks you need; see
// the lifecycle table in GameObject.h for when each one runs.
#include "engine/object/Object.h"
#include "engine/time/Coroutine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class GameObject;

// The first clocks at which a run's frames may stop being empty (see Engine::SkipIdleFrames):
// a frame whose game or real time, after its step, comes within 1e-9 s of these is played.
struct IdleHorizon {
    double GameTime = std::numeric_limits<double>::infinity();
    double RealTime = std::numeric_limits<double>::infinity();
    void GameAt(double t) { GameTime = std::min(GameTime, t); }
    void RealAt(double t) { RealTime = std::min(RealTime, t); }
    // Whether a frame that ends with these clocks must be played.
    bool Reached(double game, double real) const {
        return game + 1e-9 >= GameTime || real + 1e-9 >= RealTime;
    }
};

class Component : public Object {
public:
    ~Component() override;

    GameObject& Owner() const { return *OwnerObject; }
    GameObject* gameObject() const { return OwnerObject; }
    // The registered type name, used by call-by-name (delayed calls, input-script `send`,
    // animation events). Declared by SD_COMPONENT.
    virtual std::string_view TypeName() const = 0;

    bool Enabled() const { return IsEnabled; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const { return IsEnabled && OwnerActive && *OwnerActive; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Whether Update does nothing in the coming frames, as long as nothing else in the world
    // changes meanwhile; a type that overrides Update and can say so overrides this, lowering
    // `horizon` to the clocks at which its Update may act again. The default, false, keeps
    // every frame played while this component updates.
    virtual bool IdleUntil(IdleHorizon& /*horizon*/) const { return false; }
    // Called instead of `frames` updates that were skipped, for a component that declared
    // itself idle because it can bring a simulation of its own (one that reads and changes
    // nothing else) through them here, exactly as that many updates of `dt` game seconds would.
    virtual void SkipFrames(float /*dt*/, float /*unscaledDt*/, int /*frames*/) {}

    // Calls this component's registered method `method` after `delay` game seconds.
    void Invoke(std::string_view method, float delay);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;
    // Calls the registered method now; false when this type has no such method.
    bool CallMethod(std::string_view method);

    // Runs a timed sequence owned by this component; it stops when the component is
    // destroyed or its object leaves the active hierarchy.
    CoroutineId StartCoroutine(Coroutine routine);
    void StopCoroutine(CoroutineId id);
    void StopAllCoroutines();

private:
    friend class GameObject;
    friend class World;
    template <typename T>
    friend T* ComponentCast(Component* c);
    GameObject* OwnerObject = nullptr;
    const bool* OwnerActive = nullptr; // the owner's active-in-hierarchy flag
    // The exact type's number (see ComponentCast), given on adding; 0 for none.
    std::uint32_t Kind = 0;
    bool IsEnabled = true;
    bool Awoken = false;
    bool Started = false;
    bool EnabledCalled = false; // OnEnable ran without a matching OnDisable yet
    // The type keeps the base's empty Update or LateUpdate: the world's passes leave it out,
    // so a scene of mostly static widgets costs nothing per frame for them. Set on adding.
    bool NoUpdate = false, NoLateUpdate = false;
    // Whether a timed sequence or a delayed call was ever started for it: teardown stops
    // and cancels them only for those that had any.
    bool MayOwnRoutines = false, MayBeInvoked = false;
    std::size_t WorldSlot = 0, UpdateSlot = 0, LateUpdateSlot = 0;
};

// dynamic_cast<T*>(c), without walking the type tree each time: what a cast from a given
// exact type to T gives (nothing, or the same shift of the address, since an exact type's
// layout is fixed) is worked out once per pair of types. Looking components up by type
// (GetComponent, FindObjectsOfType) goes through here, and does so hundreds of times a frame.
template <typename T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_base_of_v<std::remove_cv_t<T>, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        const std::uint32_t kind = c->Kind;
        if (kind == 0) return dynamic_cast<T*>(c);
        // Per thread: a worker that looks things up never races the game's thread.
        static thread_local std::vector<std::ptrdiff_t> shifts;
        constexpr std::ptrdiff_t unknown = std::numeric_limits<std::ptrdiff_t>::min();
        constexpr std::ptrdiff_t none = unknown + 1;
        if (kind >= shifts.size()) shifts.resize(kind + 1, unknown);
        std::ptrdiff_t& shift = shifts[kind];
        if (shift == unknown) {
            T* cast = dynamic_cast<T*>(c);
            shift = cast ? reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(c) : none;
            return cast;
        }
        if (shift == none) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + shift);
    }
}
template <typename T>
const T* ComponentCast(const Component* c) {
    return ComponentCast<const T>(const_cast<Component*>(c));
}

} // namespace engine

// Declares a component's type name inside its class body.
#define SD_COMPONENT(Type)                                                                        \
public:                                                                                           \
    static constexpr std::string_view StaticTypeName = #Type;                                     \
    std::string_view TypeName() const override { return StaticTypeName; }
