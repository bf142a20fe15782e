#pragma once
// A horizontal slider over a value range, dragged or tapped.
#include "engine/core/Event.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

namespace engine {

// Its fill part (an Image) shows the value as fill amount and its
// handle part moves along; dragging or tapping sets the value along the track (the
// slider's own rectangle unless a track part is given). The builder hands the parts over.
class Slider : public Component {
    SD_COMPONENT(Slider)
public:
    Event<float> OnValueChanged;
    bool Interactable = true;
    float MinValue = 0.f;
    float MaxValue = 1.f;
    bool WholeNumbers = false;
    Handle<GameObject> FillPart;
    Handle<GameObject> HandlePart;
    Handle<GameObject> TrackPart;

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
