#pragma once
// The camera that frames the world: its object's position is the centre of the view and
// OrthographicSize is half the visible height in world units. An animator may move it.
#include "engine/core/Math.h"
#include "engine/object/Component.h"

namespace engine {

class Camera : public Component {
    SD_COMPONENT(Camera)
public:
    float OrthographicSize = 5.f;
    Color Background = Color::Hex(0x202830);

    // The first enabled camera of the world, or null.
    static Camera* Main();
    // Pixel (origin top-left) of a world point for a frame of the given size, and back.
    Vec2 WorldToScreen(Vec2 world, int frameWidth, int frameHeight) const;
    Vec2 ScreenToWorld(Vec2 pixel, int frameWidth, int frameHeight) const;
    // World units per pixel.
    float UnitsPerPixel(int frameHeight) const { return 2.f * OrthographicSize / static_cast<float>(frameHeight); }
};

} // namespace engine
