#pragma once
// The laid-out UI of a frame: every active element under each root canvas with its
// rectangle in frame pixels, in drawing order (canvases by sort order, then creation order;
// parents before children, earlier siblings before later ones). The renderer draws this
// list front to back and the UI input hit-tests it back to front, so both agree on what is
// where.
#include "engine/core/Math.h"

#include <vector>

namespace engine {

class Canvas;
class GameObject;

struct UIElement {
    GameObject* Object = nullptr;
    Canvas* RootCanvas = nullptr;
    Rect ScreenRect;     // frame pixels
    float Scale = 1.f;   // frame pixels per canvas pixel
    float Alpha = 1.f;   // product of the CanvasGroups above (and on) it
    bool Interactable = true;
    bool BlocksRaycasts = true;
};

class UILayout {
public:
    // Root canvases (no canvas above them) that are active and enabled, in drawing order.
    static std::vector<Canvas*> RootCanvases();
    // Appends the elements of one canvas (the canvas object itself first).
    static void Collect(Canvas& canvas, std::vector<UIElement>& out);
    // Every element of every root canvas, in drawing order.
    static void CollectAll(std::vector<UIElement>& out);
};

} // namespace engine
