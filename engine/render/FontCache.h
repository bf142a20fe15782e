#pragma once
// The game's font (DejaVu Sans, regular and bold) through SDL2_ttf, opened once per size,
// and text drawn with it.
#include "engine/core/Result.h"
#include "engine/render/RenderBackend.h"

#include <SDL.h>

#include <map>
#include <string>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontCache {
public:
    FontCache() = default;
    ~FontCache(); // closes the fonts and stops SDL_ttf
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The font at a size (the cache keeps it); fails with the reason when it cannot be opened.
    // The first ask starts SDL_ttf (a run that shows no text never loads it); when it cannot
    // start, every text fails with the reason.
    Result<TTF_Font*> Font(bool bold, int pixelSize);
    // Text drawn into a new surface (free it with SDL_FreeSurface).
    Result<SDL_Surface*> RenderText(const std::string& text, const TextStyle& style);

private:
    void Start();

    bool Started = false;
    std::string StartError;
    std::map<std::pair<bool, int>, TTF_Font*> Fonts;
};

} // namespace engine
