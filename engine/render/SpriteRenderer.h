#pragma once
// Draws an image at its object's world transform. Sprite is a resource path without
// extension ("Art/Characters/Brawler/head_idle" -> resources/Art/Characters/Brawler/head_idle.png).
#include "engine/core/Math.h"
#include "engine/object/Component.h"

#include <string>

namespace engine {

class SpriteRenderer : public Component {
    SD_COMPONENT(SpriteRenderer)
public:
    std::string Sprite;
    Color Tint{};
    // World size of the drawn image. Zero height: take it from the image at PixelsPerUnit.
    Vec2 Size{0.f, 0.f};
    float PixelsPerUnit = 100.f;
    // The point of the image at the object's position, 0..1 from the top-left.
    Vec2 Pivot{0.5f, 0.5f};
    bool FlipX = false;
    bool FlipY = false;
    // Higher draws later (on top). Ties: creation order.
    int SortingOrder = 0;
};

} // namespace engine
