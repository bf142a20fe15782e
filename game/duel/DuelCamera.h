#pragma once
// Frames the duel for any screen shape. The camera's animator moves it between shots and
// carries each shot's size in the object's scale: x is the half height to show, y the half
// width the shot needs, so a narrow (portrait) screen widens the view instead of cutting
// a fighter off.
//
// On top of the animated shot it adds two things, both on game time (they hold still while
// the game is paused): a shake for a hard slap, and, once KeepFightersInView is set (a fighter
// has fallen), a smooth widening and panning so every body part of the fighters stays on
// screen as a rag doll tumbles away.
#include "engine/core/Math.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

#include <vector>

class DuelCamera : public engine::Component {
    SD_COMPONENT(DuelCamera)
public:
    std::vector<engine::Handle<engine::GameObject>>
        Fighters; // whose body parts the fall framing keeps in view
    bool KeepFightersInView = false;
    float FrameMargin = 0.35f; // world units around the outermost picture of a fighter
    float TopRoom = 1.2f;      // extra world units above them, under the health bars
    float FrameEasing = 5.f;   // how quickly the framing follows, per second

    void LateUpdate() override;
    // The orthographic half height for a shot on a screen of this aspect (width / height).
    static float HalfHeightFor(float halfHeight, float halfWidth, float aspect);

    // Shakes the view by up to `amplitude` world units, dying away over `seconds`.
    void Shake(float amplitude, float seconds);

    struct View {
        engine::Vec2 Center;
        float HalfHeight = 1.f;
    };
    // The smallest change of `view` (on a screen of `aspect`) that shows the box [min, max]:
    // it grows the view only as much as the box needs and pans it just enough.
    static View Fit(View view, float aspect, engine::Vec2 min, engine::Vec2 max);

private:
    bool FighterBounds(engine::Vec2& min, engine::Vec2& max) const;
    engine::Vec2 FitOffset{};
    float FitGrowth = 0.f;
    float ShakeAmplitude = 0.f, ShakeLength = 0.f, ShakeLeft = 0.f;
    bool Holding = false;
    float HeldSpeed = 1.f;
};
