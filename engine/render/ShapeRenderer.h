#pragma once
// Draws a filled shape with an optional outline at its object's world transform
// (world units). Used for simple props, shadows, zone debug views and effects.
#include "engine/core/Math.h"
#include "engine/object/Component.h"

namespace engine {

enum class ShapeKind { Rectangle, RoundedRectangle, Ellipse };

class ShapeRenderer : public Component {
    SD_COMPONENT(ShapeRenderer)
public:
    ShapeKind Shape = ShapeKind::Rectangle;
    Vec2 Size{1.f, 1.f};
    Vec2 Pivot{0.5f, 0.5f};
    float CornerRadius = 0.1f; // world units, rounded rectangles
    Color Fill{};
    Color Outline = Color::Rgba(0, 0, 0, 0);
    float OutlineWidth = 0.f; // world units
    int SortingOrder = 0;
};

} // namespace engine
