/*
 * Finds the camera that frames the world and converts between world units and frame pixels. The
 * two conversions undo each other for the same frame size and camera, and both flip the vertical
 * axis, since world Y grows upward and pixel Y downward.
 */
#include "engine/render/Camera.h"

#include "engine/object/ComponentsOfType.h"
#include "engine/object/GameObject.h"

namespace engine {

Camera* Camera::Main() {
    // Asked several times a frame; the cameras themselves seldom change.
    thread_local ComponentsOfType<Camera> cameras;
    for (auto* c : cameras.All())
        if (!c->IsDestroyed() && c->Owner().ActiveInHierarchy() && c->Enabled()) return c;
    return nullptr;
}

Vec2 Camera::WorldToScreen(Vec2 world, int frameWidth, int frameHeight) const {
    // With OrthographicSize 5 and a frame 1000 pixels high, 1000 / 10 gives 100 pixels per unit.
    const float ppu = float(frameHeight) / (2.f * OrthographicSize);
    const Vec2 centre = Owner().WorldPosition();
    return {float(frameWidth) / 2.f + (world.X - centre.X) * ppu, float(frameHeight) / 2.f - (world.Y - centre.Y) * ppu};
}

Vec2 Camera::ScreenToWorld(Vec2 pixel, int frameWidth, int frameHeight) const {
    const float upp = UnitsPerPixel(frameHeight);
    const Vec2 centre = Owner().WorldPosition();
    return {centre.X + (pixel.X - float(frameWidth) / 2.f) * upp, centre.Y - (pixel.Y - float(frameHeight) / 2.f) * upp};
}

} // namespace engine
