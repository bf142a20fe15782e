/*
 * Turns anchor layouts into rectangles, on demand and with nothing cached. CanvasRect climbs to
 * the nearest laid-out ancestor or canvas, resolves that first, then applies its own layout for
 * the current orientation. ScreenRect scales the result to frame pixels.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Context.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

RectLayout RectLayout::Stretch(float inset) {
    RectLayout l;
    l.AnchorMin = {0.f, 0.f};
    l.AnchorMax = {1.f, 1.f};
    // Size adds to the anchor span, so an inset is negative: 10 in a 200 wide parent gives 180,
    // starting at 10.
    l.Size = {-2.f * inset, -2.f * inset};
    return l;
}

RectLayout RectLayout::At(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot) {
    RectLayout l;
    l.AnchorMin = anchor;
    // Equal anchors leave no span, so Size is the element's actual size.
    l.AnchorMax = anchor;
    l.Position = position;
    l.Size = size;
    l.Pivot = pivot;
    return l;
}

Rect RectLayout::Resolve(Rect parent) const {
    const float w = (AnchorMax.X - AnchorMin.X) * parent.W + Size.X;
    const float h = (AnchorMax.Y - AnchorMin.Y) * parent.H + Size.Y;
    // The anchor reference point sits between the anchors where the pivot is.
    const float ax = parent.X + parent.W * Lerp(AnchorMin.X, AnchorMax.X, Pivot.X);
    const float ay = parent.Y + parent.H * Lerp(AnchorMin.Y, AnchorMax.Y, Pivot.Y);
    const float px = ax + Position.X, py = ay + Position.Y;
    // Example across: parent width 400, anchors 0 to 1, pivot 0.5 and Size -60 give w = 340, ax =
    // 200 and x = 200 - 170 = 30.
    return {px - Pivot.X * w, py - Pivot.Y * h, w, h};
}

bool IsPortraitScreen() {
    auto o = Context::Current().Screen.Orientation();
    return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
}

const RectLayout& RectTransform::Current() const {
    // An element without a portrait layout uses Layout in both orientations.
    if (PortraitLayout && IsPortraitScreen()) return *PortraitLayout;
    return Layout;
}

Rect RectTransform::CanvasRect() const {
    const GameObject* parent = Owner().Parent();
    Rect parentRect{};
    // Walk up to the nearest laid-out ancestor; the canvas itself spans the whole canvas.
    while (parent) {
        // Tested before RectTransform, so an object with both counts as the canvas.
        if (auto* canvas = parent->GetComponent<Canvas>()) {
            Vec2 size = canvas->CanvasSize();
            parentRect = {0.f, 0.f, size.X, size.Y};
            break;
        }
        if (auto* rt = parent->GetComponent<RectTransform>()) {
            parentRect = rt->CanvasRect();
            break;
        }
        parent = parent->Parent();
    }
    // No ancestor gave a rectangle: use the whole frame in pixels, which matches the scale of 1 in
    // ScreenRect when there is no canvas.
    if (!parent) {
        const auto& screen = Context::Current().Screen;
        parentRect = {0, 0, float(screen.Width), float(screen.Height)};
    }
    return Current().Resolve(parentRect);
}

Rect RectTransform::ScreenRect() const {
    Rect r = CanvasRect();
    float scale = 1.f;
    if (auto* canvas = Owner().GetComponentInParent<Canvas>()) scale = canvas->ScaleFactor();
    return {r.X * scale, r.Y * scale, r.W * scale, r.H * scale};
}

} // namespace engine
