/*
 * Turns a component on and off, running the lifecycle callbacks that go with the change, and
 * passes its delayed calls and timed sequences on to the current World under this component as
 * their owner.
 */
#include "engine/object/Component.h"

#include "engine/object/GameObject.h"
#include "engine/object/MethodRegistry.h"
#include "engine/object/World.h"


namespace engine {

Component::~Component() {
    // The derived part is already destroyed here, so unregistering must not rely on the type's
    // overrides, TypeName included.
    World::Current().Unregister(this);
}

void Component::SetEnabled(bool enabled) {
    if (IsEnabled == enabled) return;
    IsEnabled = enabled;
    // The new flag stays recorded even when no callback may run now, as on an inactive object.
    if (!OwnerObject || !OwnerObject->ActiveInHierarchy() || IsDestroyed()) return;
    if (enabled && !EnabledCalled) {
        if (!Awoken) {
            Awoken = true;
            Awake();
        }
        // Set before OnEnable, so a SetEnabled(false) made inside it still gets its OnDisable.
        EnabledCalled = true;
        OnEnable();
        if (!Started) World::Current().QueueStart(this);
    } else if (!enabled && EnabledCalled) {
        EnabledCalled = false;
        OnDisable();
    }
}

void Component::Invoke(std::string_view method, float delay) { World::Current().Invoke(*this, method, delay); }
void Component::CancelInvoke() { World::Current().CancelInvokes(*this); }
void Component::CancelInvoke(std::string_view method) { World::Current().CancelInvokes(*this, method); }
bool Component::IsInvoking(std::string_view method) const { return World::Current().IsInvoking(*this, method); }

bool Component::CallMethod(std::string_view method) {
    const auto* fn = MethodRegistry::Find(TypeName(), method);
    if (!fn) return false;
    (*fn)(*this);
    return true;
}

CoroutineId Component::StartCoroutine(Coroutine routine) {
    return World::Current().StartCoroutine(*this, std::move(routine));
}
void Component::StopCoroutine(CoroutineId id) { World::Current().StopCoroutine(id); }
void Component::StopAllCoroutines() { World::Current().StopCoroutinesOf(*this); }

} // namespace engine
