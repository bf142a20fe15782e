#pragma once
// Frames the duel for any screen shape. The camera's animator moves it between shots and
// carries each shot's size in the object's scale: x is the half height to show, y the half
// width the shot needs, so a narrow (portrait) screen widens the view instead of cutting
// a fighter off.
#include "engine/object/Component.h"

class DuelCamera : public engine::Component {
    SD_COMPONENT(DuelCamera)
public:
    void LateUpdate() override;
    // The orthographic half height for a shot on a screen of this aspect (width / height).
    static float HalfHeightFor(float halfHeight, float halfWidth, float aspect);
};
