/*
 * Keeps a value within its range and mirrors it onto the fill and handle parts. Every change goes
 * through SetValueWithoutNotify, which stores and redraws; SetValue adds the event.
 */
#include "engine/ui/Slider.h"

#include "engine/core/Math.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Slider::Awake() { UpdateVisuals(); }

void Slider::SetValue(float value) {
    const float before = CurrentValue;
    SetValueWithoutNotify(value);
    // Compares the stored result, not the request: asking for 2 on a 0 to 1 slider already at 1
    // raises nothing.
    if (CurrentValue != before) OnValueChanged.Raise(CurrentValue);
}

void Slider::SetValueWithoutNotify(float value) {
    // The range may run backwards, and std::clamp needs its bounds in order.
    const float lo = std::min(MinValue, MaxValue), hi = std::max(MinValue, MaxValue);
    // NaN would pass through the clamp and compare as changed each time.
    if (std::isnan(value)) value = lo;
    value = std::clamp(value, lo, hi);
    if (WholeNumbers) value = std::round(value);
    CurrentValue = value;
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    if (MaxValue == MinValue) return 0.f;
    // Works for a reversed range too: 2.5 from 10 to 0 is -7.5 / -10 = 0.75.
    return Clamp01((CurrentValue - MinValue) / (MaxValue - MinValue));
}

void Slider::SetNormalizedValue(float t) { SetValue(Lerp(MinValue, MaxValue, Clamp01(t))); }

void Slider::UpdateVisuals() {
    // The value can be set before the slider is on an object; only the drawing is skipped.
    if (!gameObject()) return;
    const float t = NormalizedValue();
    if (auto* fill = FillPart.Get()) {
        auto* image = fill->GetComponent<Image>();
        if (image && image->Fill != FillMethod::None) {
            image->FillAmount = t;
        } else if (auto* rt = fill->GetComponent<RectTransform>()) {
            // A plain fill stretches from the left edge to the value.
            rt->Layout.AnchorMax.X = rt->Layout.AnchorMin.X + (1.f - rt->Layout.AnchorMin.X) * t;
            // Both layouts are kept in step, so rotating needs no refresh.
            if (rt->PortraitLayout) rt->PortraitLayout->AnchorMax.X = rt->PortraitLayout->AnchorMin.X + (1.f - rt->PortraitLayout->AnchorMin.X) * t;
        }
    }
    if (auto* handle = HandlePart.Get()) {
        if (auto* rt = handle->GetComponent<RectTransform>()) {
            // Equal anchors move the handle without changing its width.
            rt->Layout.AnchorMin.X = rt->Layout.AnchorMax.X = t;
            if (rt->PortraitLayout) rt->PortraitLayout->AnchorMin.X = rt->PortraitLayout->AnchorMax.X = t;
        }
    }
}

} // namespace engine
