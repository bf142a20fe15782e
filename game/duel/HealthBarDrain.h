#pragma once
// Makes a health bar's loss readable: the part a slap just took stays lit for a moment,
// then drains away towards the new value, and the bar gives a short shudder. Sits on the
// bar's object beside its Slider and watches the value; it never sets it. The lit part is
// drawn inside the bar's "Fill" child (so under the bar's heart and caption).
#include "engine/core/Math.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

#include <string>

namespace engine {
class Image;
class Slider;
} // namespace engine

class HealthBarDrain : public engine::Component {
    SD_COMPONENT(HealthBarDrain)
public:
    float Hold = 0.35f;                               // seconds the lost part stays lit before it drains
    float DrainSpeed = 0.55f;                         // share of the bar per second
    float ShakeTime = 0.3f;                           // seconds of the shudder
    float ShakePixels = 7.f;                          // canvas pixels either way
    std::string LitSprite = "Art/UI/bar_fill_yellow"; // empty: a plain rounded bar of Lit
    engine::Color Lit = engine::Color::Hex(0xffffff);

    // The lit part's extent, as shares of the bar (for tests and the drawing).
    float Ghost() const { return Shown; }

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void Place();
    engine::Slider* Bar() const;
    engine::Handle<engine::GameObject> DrainObject;
    bool FromEnd = false;
    float Shown = -1.f; // the lit part reaches from the value to here
    float Last = -1.f;  // the value seen last frame
    float HoldLeft = 0.f;
    float ShakeLeft = 0.f;
    engine::Vec2 BaseLandscape{}, BasePortrait{};
    bool HasBase = false;
    bool Synced = false;
};
