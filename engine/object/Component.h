#pragma once
// A behaviour attached to a GameObject. Override the lifecycle callbacks you need; see
// the lifecycle table in GameObject.h for when each one runs.
#include "engine/object/Object.h"
#include "engine/time/Coroutine.h"

#include <cstddef>
#include <string_view>

namespace engine {

class GameObject;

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
    bool IsActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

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
    GameObject* OwnerObject = nullptr;
    bool IsEnabled = true;
    bool Awoken = false;
    bool Started = false;
    bool EnabledCalled = false; // OnEnable ran without a matching OnDisable yet
    // The type keeps the base's empty Update or LateUpdate: the world's passes leave it out,
    // so a scene of mostly static widgets costs nothing per frame for them. Set on adding.
    bool NoUpdate = false, NoLateUpdate = false;
    std::size_t WorldSlot = 0, UpdateSlot = 0, LateUpdateSlot = 0;
};

} // namespace engine

// Declares a component's type name inside its class body.
#define SD_COMPONENT(Type)                                                                        \
public:                                                                                           \
    static constexpr std::string_view StaticTypeName = #Type;                                     \
    std::string_view TypeName() const override { return StaticTypeName; }
