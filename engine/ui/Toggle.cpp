/*
 * Keeps a switch's state and its checkmark's active flag in step; listeners hear of a change only
 * after both are updated, and not when the value stays the same.
 */
#include "engine/ui/Toggle.h"

#include "engine/object/GameObject.h"

namespace engine {

void Toggle::Awake() { UpdateVisuals(); }

void Toggle::SetIsOn(bool on) {
    if (On == on) return;
    SetIsOnWithoutNotify(on);
    OnValueChanged.Raise(On);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    On = on;
    UpdateVisuals();
}

void Toggle::UpdateVisuals() {
    if (!gameObject()) return;
    if (auto* mark = Checkmark.Get()) mark->SetActive(On);
}

} // namespace engine
