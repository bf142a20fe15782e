/*
 * Registers EnableObj by name and activates the target object, doing nothing when the handle is
 * empty.
 */
#include "game/duel/ObjectEnabler.h"

#include "engine/object/MethodRegistry.h"

namespace {
const bool Registered = engine::RegisterMethods<ObjectEnabler>({{"EnableObj", &ObjectEnabler::EnableObj}});
}

void ObjectEnabler::EnableObj() {
    if (auto* target = obj.Get()) target->SetActive(true);
}
