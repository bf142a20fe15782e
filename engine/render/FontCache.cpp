/*
 * Turns text into SDL surfaces, starting SDL_ttf at the first request and keeping each opened font
 * until the cache is destroyed. RenderText gets its font from Font, which calls Start, and a
 * failure in either comes back as a Result with the reason. The fonts are shared between calls, so
 * their alignment is set before each draw and their outline is put back to 0 after use.
 */
#include "engine/render/FontCache.h"

#include "engine/render/ColoredText.h"
#include "engine/render/FontFile.h"

#include <SDL_ttf.h>

#include <algorithm>

namespace engine {

FontCache::~FontCache() {
    // Fonts have to be closed while SDL_ttf is still running, so TTF_Quit comes after them.
    for (auto& [key, font] : Fonts) TTF_CloseFont(font);
    if (Started) TTF_Quit();
}

void FontCache::Start() {
    // A failed start is remembered and not tried again: later requests get the same StartError.
    if (Started || !StartError.empty()) return;
    if (TTF_Init() != 0) StartError = std::string("SDL_ttf cannot start: ") + TTF_GetError();
    else Started = true;
}

Result<TTF_Font*> FontCache::Font(bool bold, int pixelSize) {
    Start();
    if (!Started) return Fail(StartError);
    auto key = std::make_pair(bold, pixelSize);
    if (auto it = Fonts.find(key); it != Fonts.end()) return it->second;
    const std::string file = FontFile(bold);
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    // A failed open is not stored, so the next request for this size tries the file again.
    if (!font)
        return Fail("cannot open the game's font " + file + " (" + TTF_GetError() +
                    "); install fonts-dejavu-core or ship it under resources/Fonts");
    Fonts[key] = font;
    return font;
}

Result<SDL_Surface*> FontCache::RenderText(const std::string& text, const TextStyle& style) {
    auto opened = Font(style.Bold, std::max(1, style.PixelSize));
    if (!opened) return Fail(opened.Error());
    TTF_Font* font = *opened;
    TTF_SetFontWrappedAlign(font, style.Align == 0 ? TTF_WRAPPED_ALIGN_LEFT
                                  : style.Align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                     : TTF_WRAPPED_ALIGN_CENTER);
    auto render = [&](TTF_Font* f, Color c) {
        SDL_Color col{c.R, c.G, c.B, 255};
        if (!style.Runs.empty()) {
            // The edge is one colour all round; only the letters carry the runs' colours.
            static const std::vector<ColorRun> none;
            return ColoredText::Render(f, text, style.WrapWidth, style.Align, c,
                                       TTF_GetFontOutline(f) > 0 ? none : style.Runs);
        }
        return style.WrapWidth > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), col, Uint32(style.WrapWidth))
                                   : TTF_RenderUTF8_Blended(f, text.c_str(), col);
    };
    SDL_Surface* fill = render(font, style.Fill);
    if (!fill) return Fail(std::string("cannot draw text: ") + TTF_GetError());
    if (style.OutlinePixels > 0 && style.Outline.A > 0) {
        TTF_SetFontOutline(font, style.OutlinePixels);
        SDL_Surface* outline = render(font, style.Outline);
        // The cached font would otherwise draw the next text, fill included, with this outline.
        TTF_SetFontOutline(font, 0);
        // The letters go on top of the edge, moved in by its thickness: at (2, 2) for an outline
        // of 2. If the outline cannot be drawn, the plain fill is returned.
        if (outline) {
            SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
            SDL_Rect at{style.OutlinePixels, style.OutlinePixels, fill->w, fill->h};
            SDL_BlitSurface(fill, nullptr, outline, &at);
            SDL_FreeSurface(fill);
            fill = outline;
        }
    }
    return fill;
}

} // namespace engine
