// SDL_ttf, opened the first time text is measured or drawn. It brings FreeType, HarfBuzz,
// GLib and Graphite, none of which a start that shows no text needs.
#include "engine/core/SystemLibrary.h"

#include <SDL_ttf.h>

namespace {

// One library object shared by the calls below. As a function-local static it is constructed on
// the first call to Fonts, not at program start, and that construction is thread-safe.
engine::SystemLibrary& Fonts() {
    static engine::SystemLibrary library("libSDL2_ttf-2.0.so.0", "SDL_ttf");
    return library;
}

} // namespace

// The last argument of each entry has the form of a failed result for that function: -1 or null
// where callers test for failure, 0 for the outline and line-skip getters, and nothing for void
// functions. Callers rely on these values: a -1 from TTF_Init makes FontCache::Start record an
// error, and a non-zero TTF_SizeUTF8 makes ColoredText count the width as 0.
SD_SYSTEM_LIBRARY_CALL(Fonts, int, TTF_Init, (void), (), -1)
SD_SYSTEM_LIBRARY_CALL(Fonts, void, TTF_Quit, (void), (), )
SD_SYSTEM_LIBRARY_CALL(Fonts, TTF_Font*, TTF_OpenFont, (const char* file, int ptsize), (file, ptsize),
                       nullptr)
SD_SYSTEM_LIBRARY_CALL(Fonts, void, TTF_CloseFont, (TTF_Font * font), (font), )
SD_SYSTEM_LIBRARY_CALL(Fonts, int, TTF_SetFontSize, (TTF_Font * font, int ptsize), (font, ptsize), -1)
SD_SYSTEM_LIBRARY_CALL(Fonts, int, TTF_GetFontOutline, (const TTF_Font* font), (font), 0)
SD_SYSTEM_LIBRARY_CALL(Fonts, void, TTF_SetFontOutline, (TTF_Font * font, int outline), (font, outline), )
SD_SYSTEM_LIBRARY_CALL(Fonts, void, TTF_SetFontWrappedAlign, (TTF_Font * font, int align), (font, align), )
SD_SYSTEM_LIBRARY_CALL(Fonts, int, TTF_FontLineSkip, (const TTF_Font* font), (font), 0)
SD_SYSTEM_LIBRARY_CALL(Fonts, int, TTF_SizeUTF8, (TTF_Font * font, const char* text, int* w, int* h),
                       (font, text, w, h), -1)
SD_SYSTEM_LIBRARY_CALL(Fonts, SDL_Surface*, TTF_RenderUTF8_Blended,
                       (TTF_Font * font, const char* text, SDL_Color fg), (font, text, fg), nullptr)
SD_SYSTEM_LIBRARY_CALL(Fonts, SDL_Surface*, TTF_RenderUTF8_Blended_Wrapped,
                       (TTF_Font * font, const char* text, SDL_Color fg, Uint32 wrapLength),
                       (font, text, fg, wrapLength), nullptr)
