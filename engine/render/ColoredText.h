#pragma once
// Text whose stretches carry colours of their own (a brand name in its colour inside a
// sentence). SDL_ttf draws one colour per call, so such text is laid out here: lines broken at
// spaces to fit the wrap width, as SDL_ttf breaks them, and each line drawn piece by piece.
// Measuring and drawing use the same layout, so a fitted label draws at the size it measured.
#include "engine/core/Math.h"

#include <string>
#include <string_view>
#include <vector>

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace engine {

// Bytes [Begin, End) of the drawn text are in Fill instead of the label's colour.
struct ColorRun {
    int Begin = 0, End = 0;
    Color Fill{};
    bool operator==(const ColorRun&) const = default;
};

class ColoredText {
public:
    // The lines `text` breaks into at `wrapWidth` pixels (0: only at line breaks), as byte ranges.
    static std::vector<std::pair<int, int>> Lines(TTF_Font* font, std::string_view text, int wrapWidth);
    // The laid-out extent: as wide as the wrap width when the text breaks into lines (as
    // SDL_ttf's wrapped text is), else as its one line; a line's height per line.
    static Vec2 Size(TTF_Font* font, std::string_view text, int wrapWidth);
    // The text in `fill`, its runs in theirs, each line placed by `align` (0 left, 1 centre,
    // 2 right). A new surface (free it with SDL_FreeSurface), or null.
    static SDL_Surface* Render(TTF_Font* font, std::string_view text, int wrapWidth, int align, Color fill,
                               const std::vector<ColorRun>& runs);
};

} // namespace engine
