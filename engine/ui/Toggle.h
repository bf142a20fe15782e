#pragma once
// A two-state switch; the child named "Checkmark" shows while it is on.
#include "engine/core/Event.h"
#include "engine/object/Component.h"

namespace engine {

class Toggle : public Component {
    SD_COMPONENT(Toggle)
public:
    Event<bool> OnValueChanged;
    bool Interactable = true;
    bool IsOn() const { return On; }
    void SetIsOn(bool on); // raises OnValueChanged when it changes
    void SetIsOnWithoutNotify(bool on);
    // The child named "Checkmark" is shown while on.
    void Awake() override;

private:
    void UpdateVisuals();
    bool On = false;
};

} // namespace engine
