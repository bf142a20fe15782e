#pragma once
// A horizontal slider over a value range.
#include "engine/core/Event.h"
#include "engine/object/Component.h"

namespace engine {

// A horizontal slider. Its child named "Fill" (an Image) shows the value as fill amount and
// its child named "Handle" moves along; dragging or tapping sets the value.
class Slider : public Component {
    SD_COMPONENT(Slider)
public:
    Event<float> OnValueChanged;
    bool Interactable = true;
    float MinValue = 0.f;
    float MaxValue = 1.f;
    bool WholeNumbers = false;

    float Value() const { return CurrentValue; }
    void SetValue(float value); // clamped (and rounded for whole numbers); notifies on change
    void SetValueWithoutNotify(float value);
    float NormalizedValue() const;
    void SetNormalizedValue(float t);
    void Awake() override;

private:
    void UpdateVisuals();
    float CurrentValue = 0.f;
};

} // namespace engine
