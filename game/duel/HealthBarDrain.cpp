#include "game/duel/HealthBarDrain.h"

#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

engine::Slider* HealthBarDrain::Bar() const {
    return Owner().GetComponent<engine::Slider>();
}

void HealthBarDrain::Start() {
    auto* fill = Owner().FindChild("Fill");
    if (!fill || !Bar()) return;
    if (auto* image = fill->GetComponent<engine::Image>()) FromEnd = image->FillFromEnd;
    auto* drain = engine::GameObject::Create("Drain", fill);
    auto& rect = drain->AddComponent<engine::RectTransform>();
    rect.Layout = engine::RectLayout::Stretch();
    auto& lit = drain->AddComponent<engine::Image>();
    // The bar's own fill art in a lighter colour, so the lost part reads as part of the bar.
    lit.Sprite = LitSprite;
    lit.SliceBorder = 18.f;
    lit.Tint = Lit;
    lit.CornerRadius = 6.f;
    lit.RaycastTarget = false;
    DrainObject = drain;
    if (auto* own = Owner().GetComponent<engine::RectTransform>()) {
        BaseLandscape = own->Layout.Position;
        BasePortrait = own->PortraitLayout ? own->PortraitLayout->Position : engine::Vec2{};
        HasBase = true;
    }
    Last = Shown = Bar()->NormalizedValue();
    Place();
}

void HealthBarDrain::LateUpdate() {
    auto* bar = Bar();
    if (!bar || !DrainObject.Get()) return;
    const float dt = engine::Time::DeltaTime();
    const float value = bar->NormalizedValue();
    if (!Synced) {
        // The fighters set their bars as the duel starts: that is no slap.
        Synced = true;
        Last = Shown = value;
    }
    if (value < Last - 1e-4f) {
        // A slap landed: light up what it took (on top of any part still draining).
        Shown = std::max(Shown, Last);
        HoldLeft = Hold;
        ShakeLeft = ShakeTime;
    } else if (value > Shown) {
        Shown = value; // refilled (a new duel): nothing to drain
    }
    Last = value;
    if (HoldLeft > 0.f)
        HoldLeft -= dt;
    else
        Shown = std::max(value, Shown - DrainSpeed * dt);

    if (auto* own = Owner().GetComponent<engine::RectTransform>(); own && HasBase) {
        engine::Vec2 offset{};
        if (ShakeLeft > 0.f) {
            ShakeLeft = std::max(0.f, ShakeLeft - dt);
            const float k = ShakeLeft / ShakeTime;
            offset = {ShakePixels * k * std::sin(ShakeLeft * 90.f),
                      0.5f * ShakePixels * k * std::cos(ShakeLeft * 70.f)};
        }
        own->Layout.Position = BaseLandscape + offset;
        if (own->PortraitLayout) own->PortraitLayout->Position = BasePortrait + offset;
    }
    Place();
}

void HealthBarDrain::OnDisable() {
    Synced = false;
    // Leave the bar where its layout put it.
    if (auto* own = Owner().GetComponent<engine::RectTransform>(); own && HasBase) {
        own->Layout.Position = BaseLandscape;
        if (own->PortraitLayout) own->PortraitLayout->Position = BasePortrait;
    }
    ShakeLeft = 0.f;
}

void HealthBarDrain::Place() {
    auto* drain = DrainObject.Get();
    if (!drain) return;
    auto* bar = Bar();
    const float value = bar ? bar->NormalizedValue() : 0.f;
    const bool visible = Shown > value + 1e-3f;
    if (auto* image = drain->GetComponent<engine::Image>()) {
        image->SetEnabled(visible);
        // Bright while held, paler as it drains.
        image->Tint = Lit.WithAlpha(HoldLeft > 0.f ? 1.f : 0.85f);
    }
    if (!visible) return;
    if (auto* rect = drain->GetComponent<engine::RectTransform>()) {
        const float a = FromEnd ? 1.f - Shown : value, b = FromEnd ? 1.f - value : Shown;
        rect->Layout.AnchorMin = {a, 0.f};
        rect->Layout.AnchorMax = {b, 1.f};
        rect->Layout.Size = {0.f, 0.f};
        rect->Layout.Position = {0.f, 0.f};
    }
}
