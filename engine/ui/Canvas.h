#pragma once
// A root of UI: its children are laid out in a virtual canvas whose size follows the
// frame, scaled from a reference resolution (landscape or portrait one).
//
// By default the canvas is never smaller than the reference in either direction (the
// reference fits the frame whole; a wider or taller frame adds room along its long side), so
// a screen laid out for 1280x720 keeps every part on screen and apart from 4:3 to 21:9, and
// one laid out for 720x1280 from 3:4 to 9:21.
#include "engine/core/Math.h"
#include "engine/object/Component.h"

namespace engine {

class Canvas : public Component {
    SD_COMPONENT(Canvas)
public:
    Vec2 ReferenceLandscape{1280.f, 720.f};
    Vec2 ReferencePortrait{720.f, 1280.f};
    enum class ScaleMode {
        Expand,            // the reference fits inside the canvas (the default)
        MatchWidthOrHeight // scale blended between matching width and height
    };
    ScaleMode Mode = ScaleMode::Expand;
    // MatchWidthOrHeight only: 0 matches width, 1 matches height, between blends (logarithmically).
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
