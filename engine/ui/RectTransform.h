#pragma once
// The rectangle of a UI element in its parent's rectangle (canvas pixels, origin top-left,
// y down), placed by anchors the way phone UIs are: anchors are fractions of the parent,
// the pivot a fraction of the element. Each element may carry a second layout used while
// the screen is portrait (taller than wide), so every panel has both orientations.
#include "engine/core/Math.h"
#include "engine/object/Component.h"

#include <optional>

namespace engine {

struct RectLayout {
    Vec2 AnchorMin{0.5f, 0.5f};
    Vec2 AnchorMax{0.5f, 0.5f};
    Vec2 Pivot{0.5f, 0.5f};
    Vec2 Position{0.f, 0.f}; // pivot's offset from the anchor point, pixels
    Vec2 Size{100.f, 100.f}; // added to the span between the anchors, pixels

    // Helpers for authoring.
    static RectLayout Stretch(float inset = 0.f); // fill the parent, inset on every side
    static RectLayout At(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f});

    // This layout's rectangle inside a parent rectangle (same units as the parent).
    Rect Resolve(Rect parent) const;
};

// True while the screen is taller than wide (or reports a portrait orientation).
bool IsPortraitScreen();

class RectTransform : public Component {
    SD_COMPONENT(RectTransform)
public:
    RectLayout Layout;
    std::optional<RectLayout> PortraitLayout;

    // The layout in force for the current screen orientation.
    const RectLayout& Current() const;
    // This element's rectangle in canvas pixels (parents resolved).
    Rect CanvasRect() const;
    // The same in frame pixels (canvas scale applied).
    Rect ScreenRect() const;
};

} // namespace engine
