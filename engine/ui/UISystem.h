#pragma once
// The UI's system: hands the laid-out widgets to the renderer as draw items (UIDrawing) and
// takes UI input: turns pointer events into presses, clicks and slider drags on the topmost
// tappable widget under the pointer (canvases by sort order, children over parents, later
// siblings over earlier ones). Also answers input-script `tap PATH` by tapping the centre
// of the named object where it is drawn.
#include "engine/app/Engine.h"
#include "engine/core/Math.h"
#include "engine/ui/UIDrawing.h"

#include <string>

namespace engine {

class GameObject;

class UISystem : public EngineSystem {
public:
    UISystem();
    ~UISystem() override;
    void PollEvents() override; // runs after the frame's input has been gathered
    // Nothing to do in a frame without pointer input unless a pressed control went away.
    bool IdleUntil(IdleHorizon& horizon) const override;

    // The topmost object under a frame pixel that takes taps, or null.
    static GameObject* HitTest(Vec2 pixel);
    // Frame-pixel centre of an object's rectangle; false when it is not laid out or not active.
    static bool ScreenCenter(const GameObject& object, Vec2& pixel);

private:
    UIDrawing Drawing;
    Handle<Component> PressedWidget;
};

} // namespace engine
