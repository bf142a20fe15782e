#pragma once
// A tappable button: pressed while the pointer is down on it, clicks when released inside.
// Its look is the Image on the same object: the pressed sprite (or a darker tint) while held,
// a faded tint when not interactable.
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/object/Component.h"

#include <string>

namespace engine {

class Button : public Component {
    SD_COMPONENT(Button)
public:
    Event<> OnClick;
    bool Interactable = true;
    std::string PressedSprite; // empty: darken the normal tint
    Color PressedTint = Color::Rgba(200, 200, 200);
    Color DisabledTint = Color::Rgba(160, 160, 160, 160);

    // Raises OnClick as a release would (if interactable and active).
    void Click();
    bool IsPressed() const { return Pressed; }
    void SetPressed(bool pressed); // by the UI input

private:
    bool Pressed = false;
};

// A two-state switch.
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
