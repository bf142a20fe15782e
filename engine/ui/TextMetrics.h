#pragma once
// How big a label is drawn, measured with the game's font itself (SDL_ttf, the same calls
// the renderer makes, no window or renderer needed), and the size a label takes to fit its
// rectangle. The renderer draws every label at the size Fit chooses, so what layout tests
// measure here is what the player sees.
#include "engine/core/Math.h"

#include <string>

namespace engine {

class Text;

struct FittedText {
    int PixelSize = 0;     // font size drawn at, frame pixels
    int OutlinePixels = 0; // outline drawn at, frame pixels
    int WrapWidth = 0;     // width the lines wrap at, frame pixels; 0: one line
    Vec2 Size;             // the drawn extent, frame pixels, outline included
    bool Shrunk = false;   // smaller than the label's FontSize to fit
    bool Fits = true;      // inside the rectangle (false only when even one pixel is too big)
};

class TextMetrics {
public:
    // The extent of `text` drawn at `pixelSize` with an outline of `outlinePixels` (its
    // surface, outline included), wrapped at `wrapWidth` (0: one line). {0, 0} when the font
    // cannot be opened (the renderer, which opens the same font, says why).
    // `colored`: laid out as text with coloured stretches is (ColoredText.h).
    static Vec2 Measure(const std::string& text, bool bold, int pixelSize, int wrapWidth, int outlinePixels,
                        bool colored = false);
    // The size a label is drawn at inside `rect` (frame pixels), `scale` frame pixels per canvas
    // pixel: FontSize scaled, or the largest smaller size whose extent fits the rectangle.
    static FittedText Fit(const Text& text, Rect rect, float scale);
    // Where a label's pixels land in `rect`: centred vertically, placed by its alignment.
    static Rect Placed(const Text& text, Vec2 size, Rect rect);
};

} // namespace engine
