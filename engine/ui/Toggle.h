#pragma once
// A two-state switch; its checkmark part (handed over by the builder) shows while it is on.
#include "engine/core/Event.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

namespace engine {

class Toggle : public Component {
    SD_COMPONENT(Toggle)
public:
    Event<bool> OnValueChanged;
    bool Interactable = true;
    Handle<GameObject> Checkmark;
    bool IsOn() const { return On; }
    void SetIsOn(bool on); // raises OnValueChanged when it changes
    void SetIsOnWithoutNotify(bool on);
    void Awake() override;

private:
    void UpdateVisuals();
    bool On = false;
};

} // namespace engine
