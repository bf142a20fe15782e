#include "engine/ui/TextMetrics.h"

#include "engine/core/Result.h"
#include "engine/render/DrawItem.h"
#include "engine/render/FontFile.h"
#include "engine/ui/Text.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace engine {
namespace {

// One face per weight, resized for each measurement. SDL_ttf counts its starts, so this
// holds the library open whatever the renderer does with its own fonts.
class MeasuringFonts {
public:
    ~MeasuringFonts() {
        for (TTF_Font* font : Faces)
            if (font) TTF_CloseFont(font);
        if (Started) TTF_Quit();
    }
    Result<TTF_Font*> Get(bool bold, int pixelSize) {
        if (!Started) {
            if (TTF_Init() != 0) return Fail(std::string("SDL_ttf cannot start: ") + TTF_GetError());
            Started = true;
        }
        TTF_Font*& font = Faces[bold ? 1 : 0];
        if (!font) {
            const std::string file = FontFile(bold);
            font = TTF_OpenFont(file.c_str(), pixelSize);
            if (!font)
                return Fail("cannot open the game's font " + file + " (" + TTF_GetError() +
                            "); install fonts-dejavu-core or ship it under resources/Fonts");
            Sizes[bold ? 1 : 0] = pixelSize;
        }
        int& size = Sizes[bold ? 1 : 0];
        if (size != pixelSize && TTF_SetFontSize(font, pixelSize) == 0) size = pixelSize;
        return size == pixelSize ? font : nullptr;
    }

private:
    bool Started = false;
    TTF_Font* Faces[2] = {nullptr, nullptr};
    int Sizes[2] = {0, 0};
};

MeasuringFonts& Fonts() {
    static MeasuringFonts fonts;
    return fonts;
}

// Labels are fitted again whenever they change; the same few sizes come back every time.
struct MeasureKey {
    std::string Text;
    bool Bold;
    int Size, Wrap, Outline;
    bool Colored;
    bool operator==(const MeasureKey&) const = default;
};
struct MeasureKeyHash {
    std::size_t operator()(const MeasureKey& k) const {
        std::size_t h = std::hash<std::string>{}(k.Text);
        for (int v : {int(k.Bold), k.Size, k.Wrap, k.Outline, int(k.Colored)}) h = h * 1000003u ^ std::hash<int>{}(v);
        return h;
    }
};
std::unordered_map<MeasureKey, Vec2, MeasureKeyHash>& Measured() {
    static std::unordered_map<MeasureKey, Vec2, MeasureKeyHash> cache;
    return cache;
}

} // namespace

Vec2 TextMetrics::Measure(const std::string& text, bool bold, int pixelSize, int wrapWidth, int outlinePixels,
                          bool colored) {
    if (text.empty() || pixelSize <= 0) return {};
    MeasureKey key{text, bold, pixelSize, std::max(0, wrapWidth), std::max(0, outlinePixels), colored};
    auto& cache = Measured();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto opened = Fonts().Get(bold, pixelSize);
    if (!opened) return {};
    TTF_Font* font = *opened;
    // The renderer draws the outline as its own surface and the letters into it, so the
    // outlined surface is the extent; it is measured with the outline set, as it is drawn.
    TTF_SetFontOutline(font, key.Outline);
    Vec2 size;
    if (key.Colored) {
        size = ColoredText::Size(font, text, key.Wrap);
    } else if (key.Wrap > 0) {
        // Wrapped lines: exactly the surface SDL_ttf makes for the renderer.
        if (SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                            Uint32(key.Wrap))) {
            size = {float(s->w), float(s->h)};
            SDL_FreeSurface(s);
        }
    } else {
        int w = 0, h = 0;
        if (TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0) size = {float(w), float(h)};
    }
    TTF_SetFontOutline(font, 0);
    if (cache.size() > 4096) cache.clear();
    cache.emplace(std::move(key), size);
    return size;
}

FittedText TextMetrics::Fit(const Text& text, Rect rect, float scale) {
    FittedText fitted;
    const float base = std::max(1.f, text.FontSize * scale);
    const int full = std::max(1, int(std::lround(base)));
    const bool outlined = text.Outline.A > 0 && text.OutlineWidth > 0.f;
    const float outlineShare = outlined ? text.OutlineWidth * scale / base : 0.f;
    auto outlineAt = [&](int px) { return outlined ? int(std::lround(outlineShare * float(px))) : 0; };
    // Wrapped letters leave room for the outline on both sides of the line.
    auto wrapAt = [&](int px) { return text.Wrap ? std::max(1, int(rect.W) - 2 * outlineAt(px)) : 0; };
    const std::string drawn = text.Drawn();
    const bool colored = !text.ColorRuns().empty();
    auto measure = [&](int px) { return Measure(drawn, text.Bold, px, wrapAt(px), outlineAt(px), colored); };
    // Half a pixel of slack: the rectangle's edges fall between pixels, the drawn extent does not.
    auto fits = [&](Vec2 s) { return s.X <= rect.W + 0.5f && s.Y <= rect.H + 0.5f; };

    int chosen = full;
    Vec2 size = measure(full);
    if (text.Fit == TextFit::Shrink && !text.Content.empty() && !fits(size)) {
        // The largest size that fits: extents grow with the size, so halve the range each step.
        int lo = 1, hi = full - 1;
        chosen = 1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (fits(measure(mid))) {
                chosen = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        size = measure(chosen);
        fitted.Shrunk = true;
    }
    fitted.PixelSize = chosen;
    fitted.OutlinePixels = outlineAt(chosen);
    fitted.WrapWidth = wrapAt(chosen);
    fitted.Size = size;
    fitted.Fits = fits(size);
    return fitted;
}

Rect TextMetrics::Placed(const Text& text, Vec2 size, Rect rect) {
    return PlaceText(size, rect, text.Align == TextAlign::Left ? 0 : text.Align == TextAlign::Right ? 2 : 1);
}

} // namespace engine
