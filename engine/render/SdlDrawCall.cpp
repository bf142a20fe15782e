/*
 * Carries out stored calls on an SDL renderer and tells whether two of them match. Clip and target
 * calls change state that lasts, so a list of calls has to be issued in its order.
 */
#include "engine/render/SdlDrawCall.h"

#include <cstddef>

namespace engine {

void IssueDrawCall(SDL_Renderer* sdl, const SdlDrawCall& c) {
    switch (c.Type) {
    case SdlDrawCall::Kind::Clear:
        // Alpha is fixed at 255 here, though SameAs still compares Tint.a.
        SDL_SetRenderDrawColor(sdl, c.Tint.r, c.Tint.g, c.Tint.b, 255);
        SDL_RenderClear(sdl);
        break;
    case SdlDrawCall::Kind::Copy:
        // Tint and blend mode stay on the texture between draws, so each copy sets them again;
        // otherwise it would take on those of the last draw.
        SDL_SetTextureColorMod(c.Texture, c.Tint.r, c.Tint.g, c.Tint.b);
        SDL_SetTextureAlphaMod(c.Texture, c.Tint.a);
        SDL_SetTextureBlendMode(c.Texture, c.Blend);
        // The plain copy has no use for Centre. An angle of 360 still takes the longer call.
        if (c.Angle == 0 && c.Flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(sdl, c.Texture, c.HasSource ? &c.Source : nullptr, &c.Dest);
        else
            SDL_RenderCopyExF(sdl, c.Texture, c.HasSource ? &c.Source : nullptr, &c.Dest, c.Angle, &c.Centre, c.Flip);
        break;
    case SdlDrawCall::Kind::Fill:
        SDL_SetRenderDrawColor(sdl, c.Tint.r, c.Tint.g, c.Tint.b, c.Tint.a);
        SDL_RenderFillRectF(sdl, &c.Dest);
        break;
    case SdlDrawCall::Kind::Geometry:
        // Each vertex brings its own colour, so the texture's goes back to neutral; its blend mode
        // stays as last set.
        if (c.Texture) {
            SDL_SetTextureColorMod(c.Texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(c.Texture, 255);
        }
        // Without indices SDL takes the vertices in threes: six make two triangles.
        SDL_RenderGeometry(sdl, c.Texture, c.Vertices.data(), int(c.Vertices.size()),
                           c.Indices.empty() ? nullptr : c.Indices.data(), int(c.Indices.size()));
        break;
    case SdlDrawCall::Kind::Clip: SDL_RenderSetClipRect(sdl, c.HasClip ? &c.ClipRect : nullptr); break;
    case SdlDrawCall::Kind::Target: SDL_SetRenderTarget(sdl, c.Texture); break;
    }
}

// Numbers are compared exactly, so a Dest.x of 10 and one of 10.001 differ.
bool SdlDrawCall::SameAs(const SdlDrawCall& o) const {
    auto sameRect = [](const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; };
    auto sameColor = [](SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    if (Type != o.Type || Texture != o.Texture || HasSource != o.HasSource || HasClip != o.HasClip || Flip != o.Flip ||
        Blend != o.Blend || Angle != o.Angle || !sameColor(Tint, o.Tint))
        return false;
    // HasSource is known to be equal on both sides here; when it is off, a leftover Source doesn't
    // count.
    if (HasSource && !sameRect(Source, o.Source)) return false;
    if (HasClip && !sameRect(ClipRect, o.ClipRect)) return false;
    if (Dest.x != o.Dest.x || Dest.y != o.Dest.y || Dest.w != o.Dest.w || Dest.h != o.Dest.h) return false;
    if (Centre.x != o.Centre.x || Centre.y != o.Centre.y) return false;
    // The loop below indexes both lists with one counter, so the sizes must match first.
    if (Vertices.size() != o.Vertices.size() || Indices != o.Indices) return false;
    for (std::size_t i = 0; i < Vertices.size(); ++i) {
        const SDL_Vertex &a = Vertices[i], &b = o.Vertices[i];
        if (a.position.x != b.position.x || a.position.y != b.position.y || !sameColor(a.color, b.color) ||
            a.tex_coord.x != b.tex_coord.x || a.tex_coord.y != b.tex_coord.y)
            return false;
    }
    return true;
}

} // namespace engine
