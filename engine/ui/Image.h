#pragma once
// A UI image: a sprite (resource path without extension) or a plain colour, optionally
// nine-sliced, optionally filled partially (health bars, progress bars, countdown rings).
#include "engine/core/Math.h"
#include "engine/object/Component.h"

#include <string>

namespace engine {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Component {
    SD_COMPONENT(Image)
public:
    std::string Sprite; // empty: a plain rectangle of Tint
    Color Tint{};
    FillMethod Fill = FillMethod::None;
    float FillAmount = 1.f; // 0..1
    bool FillFromEnd = false; // horizontal: from the right; vertical: from the top
    float SliceBorder = 0.f;  // source pixels kept unscaled at each edge (nine-slice), 0 = stretch
    float CornerRadius = 0.f; // plain rectangles only, canvas pixels
    bool PreserveAspect = false; // the whole image inside the rectangle, aspect kept
    // The rectangle filled with the image, aspect kept, what overflows cropped evenly on both
    // sides: full-screen pictures that must never stretch.
    bool Cover = false;
    // Shown instead of Sprite while the screen is portrait (taller than wide); empty: Sprite.
    std::string PortraitSprite;
    bool RaycastTarget = true; // takes taps (and blocks what is under it)
};

// Shows a texture made at run time (video frames).
class RawImage : public Component {
    SD_COMPONENT(RawImage)
public:
    int TextureId = 0; // a texture registered with the renderer; 0 shows Tint
    Color Tint{};
    // The rectangle filled with the texture, aspect kept, what overflows cropped evenly (a
    // landscape picture behind a portrait screen); otherwise the texture is stretched to it.
    bool Cover = false;
    bool RaycastTarget = true;
};

} // namespace engine
