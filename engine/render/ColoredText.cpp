#include "engine/render/ColoredText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace engine {
namespace {

int Width(TTF_Font* font, std::string_view text) {
    if (text.empty()) return 0;
    int w = 0, h = 0;
    const std::string s(text);
    return TTF_SizeUTF8(font, s.c_str(), &w, &h) == 0 ? w : 0;
}

} // namespace

std::vector<std::pair<int, int>> ColoredText::Lines(TTF_Font* font, std::string_view text, int wrapWidth) {
    std::vector<std::pair<int, int>> lines;
    int start = 0;
    const int n = int(text.size());
    while (start <= n) {
        int end = start;
        while (end < n && text[end] != '\n') ++end; // the paragraph
        int from = start;
        // Greedy: as many words as fit, a word longer than the width on a line of its own.
        while (wrapWidth > 0 && Width(font, text.substr(from, end - from)) > wrapWidth) {
            int cut = -1;
            for (int i = from; i < end; ++i)
                if (text[i] == ' ' && Width(font, text.substr(from, i - from)) <= wrapWidth) cut = i;
            if (cut < 0) {
                cut = from;
                while (cut < end && text[cut] != ' ') ++cut;
                if (cut >= end) break;
            }
            lines.emplace_back(from, cut);
            from = cut + 1;
        }
        lines.emplace_back(from, end);
        start = end + 1;
    }
    return lines;
}

Vec2 ColoredText::Size(TTF_Font* font, std::string_view text, int wrapWidth) {
    const auto lines = Lines(font, text, wrapWidth);
    // Text broken into lines is as wide as its wrap width, as SDL_ttf makes it; one line as
    // wide as it is.
    int w = wrapWidth > 0 && lines.size() > 1 ? wrapWidth : 0;
    if (w <= 0)
        for (auto [b, e] : lines) w = std::max(w, Width(font, text.substr(b, e - b)));
    return {float(w), float(TTF_FontLineSkip(font) * int(lines.size()))};
}

SDL_Surface* ColoredText::Render(TTF_Font* font, std::string_view text, int wrapWidth, int align, Color fill,
                                 const std::vector<ColorRun>& runs) {
    const auto lines = Lines(font, text, wrapWidth);
    const Vec2 size = Size(font, text, wrapWidth);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, int(size.X)), std::max(1, int(size.Y)), 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 0, 0, 0, 0));
    const int skip = TTF_FontLineSkip(font);
    auto colourAt = [&](int byte) {
        for (const auto& r : runs)
            if (byte >= r.Begin && byte < r.End) return r.Fill;
        return fill;
    };
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const auto [b, e] = lines[l];
        const int lineWidth = Width(font, text.substr(b, e - b));
        int x = align == 0 ? 0 : align == 2 ? int(size.X) - lineWidth : (int(size.X) - lineWidth) / 2;
        // Pieces of one colour, drawn one after the other along the line.
        for (int from = b; from < e;) {
            const Color c = colourAt(from);
            int to = from + 1;
            while (to < e && colourAt(to) == c) ++to;
            const std::string piece(text.substr(from, to - from));
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, piece.c_str(), SDL_Color{c.R, c.G, c.B, 255})) {
                // Copied, not blended: blending onto the clear surface would darken the letters' edges.
                SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
                SDL_Rect at{x, int(l) * skip, s->w, s->h};
                SDL_BlitSurface(s, nullptr, out, &at);
                SDL_FreeSurface(s);
            }
            x += Width(font, piece);
            from = to;
        }
    }
    return out;
}

} // namespace engine
