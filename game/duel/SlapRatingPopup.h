#pragma once
// The slap's rating word ("PERFECT!", "GOOD!", "WEAK", "GRAZE") that pops up over the rival
// at contact: it scales in with a little overshoot, floats up and fades. Sits on an object
// with a SpriteRenderer, which it switches on while the word shows. Runs on game time, so
// it holds still while the game is paused.
#include "engine/core/Math.h"
#include "engine/object/Component.h"

#include <string>
#include <string_view>

class SlapRatingPopup : public engine::Component {
    SD_COMPONENT(SlapRatingPopup)
public:
    float Width = 2.6f;     // world units; the art's own aspect gives the height
    float Lifetime = 1.15f; // seconds from the pop to the end of the fade
    float Rise = 0.45f;     // world units it floats up over its life
    float Tilt = 6.f;       // degrees, a jaunty slant

    // The art for a zone name, by the first zone word the name contains (the same order the
    // slap's damage is rated in): "Perfect" -> PERFECT!, "Medium" -> GOOD!, "Bad" -> WEAK,
    // "Missed" -> GRAZE (the outer ring still deals damage). Empty for a name that rates nothing.
    static std::string_view ArtFor(std::string_view zone);

    // Pops the word for this zone from the popup's resting place; false (nothing shown)
    // when the zone rates nothing.
    bool Show(std::string_view zone);
    bool IsShowing() const { return Showing; }
    // The art last shown ("Art/Effects/slap_text_perfect"), empty before any.
    const std::string& CurrentArt() const { return Art; }

    void Start() override;
    void Update() override;
    // The word's animation moves only its own object: skipped frames play it through here.
    bool IdleUntil(engine::IdleHorizon&) const override { return true; }
    void SkipFrames(float dt, float unscaledDt, int frames) override;

private:
    void Apply();
    void Hide(); // the word's life is over: back to rest, not drawn
    engine::Vec2 Rest{};
    bool RestKnown = false;
    bool Showing = false;
    float Age = 0.f;
    std::string Art;
};
