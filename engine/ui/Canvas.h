#pragma once
// A root of UI: its children are laid out in a virtual canvas whose size follows the
// frame, scaled from a reference resolution (landscape or portrait one).
#include "engine/core/Math.h"
#include "engine/object/Component.h"

namespace engine {

class Canvas : public Component {
    SD_COMPONENT(Canvas)
public:
    Vec2 ReferenceLandscape{1280.f, 720.f};
    Vec2 ReferencePortrait{720.f, 1280.f};
    // 0 matches width, 1 matches height, between blends (logarithmically).
    float MatchWidthOrHeight = 0.5f;
    int SortOrder = 0; // higher draws on top and takes taps first

    // Frame pixels per canvas pixel for the current frame size.
    float ScaleFactor() const;
    // The canvas size in canvas pixels for the current frame.
    Vec2 CanvasSize() const;
};

// Multiplies the alpha of everything below it; can make a subtree ignore taps.
class CanvasGroup : public Component {
    SD_COMPONENT(CanvasGroup)
public:
    float Alpha = 1.f;
    bool Interactable = true;
    bool BlocksRaycasts = true;
};

} // namespace engine
