#include "engine/render/ResizedImageCache.h"

#include "engine/core/Math.h"
#include "engine/render/LinearStretch.h"
#include "engine/render/ImageGeometry.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace engine {

void ResizedImageCache::NextFrame() {
    if (++FrameCount % 120 == 0) Sweep();
}

TextureId ResizedImageCache::Get(SDL_Renderer* renderer, const Key& key) {
    // A plain resize keeps only its part, so the limit is on the part: a backdrop zoomed far
    // past the frame still gets a copy of what shows (scaling the whole of it every frame is
    // what the copy saves).
    const int outW = key.Border == -1 ? key.Part.w : key.W, outH = key.Border == -1 ? key.Part.h : key.H;
    if (key.W <= 0 || key.H <= 0 || outW <= 0 || outH <= 0 || outW > 4096 || outH > 4096) return 0;
    if (key.W > 32768 || key.H > 32768) return 0;
    auto& entry = Copies[key];
    const bool lastFrameToo = entry.LastFrame == FrameCount - 1;
    entry.LastFrame = FrameCount;
    if (entry.Texture) return entry.Texture;
    // Only sizes asked for again are worth a copy (an image being resized every frame is not).
    // A large copy costs milliseconds: it waits for the size to hold two frames running, so
    // a camera zooming out through the sizes it zoomed in through does not make one a frame.
    constexpr long long LargeCopyPixels = 512 * 512;
    if (++entry.Requests < 2) return 0;
    if ((long long)outW * outH > LargeCopyPixels && !lastFrameToo) return 0;
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, outW, outH);
    if (!t) return 0;
    void* pixels = nullptr;
    int pitch = 0;
    SDL_Surface* out = nullptr;
    if (SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
        out = SDL_CreateRGBSurfaceWithFormatFrom(pixels, outW, outH, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
        const bool ok = out && Fill(key, *out);
        SDL_UnlockTexture(t);
        if (out) SDL_FreeSurface(out);
        if (!ok) out = nullptr;
    }
    if (!out) {
        SDL_DestroyTexture(t);
        return 0;
    }
    entry.Texture = Textures.Add(t);
    entry.Bytes = (long long)outW * outH * 4;
    Total += entry.Bytes;
    Textures[entry.Texture].Opaque = key.Texture != 0 && key.Border < 0 && Textures[key.Texture].Opaque;
    const TextureId copy = entry.Texture;
    Trim();
    return copy;
}

bool ResizedImageCache::Fill(const Key& key, SDL_Surface& out) const {
    if (key.Texture == 0) {
        // A white rounded-rectangle mask with soft edges, tinted when drawn.
        ImageGeometry::RoundedMask(key.W, key.H, key.Radius, static_cast<Uint32*>(out.pixels), out.pitch / 4);
        return true;
    }
    SDL_Surface* src = Textures.ReadPixels(key.Texture);
    if (!src) return false;
    bool ok = true;
    if (key.Border < 0) {
        ok = StretchLinearPart(*src, key.W, key.H, key.Part, static_cast<Uint32*>(out.pixels), out.pitch);
    } else {
        // Nine-slice pieces are blitted and stretched by SDL, which wants the copy's format.
        SDL_Surface* argb = src->format->format == SDL_PIXELFORMAT_ARGB8888
                                ? src
                                : SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
        ok = argb != nullptr;
        SDL_FillRect(&out, nullptr, 0);
        const float border = float(key.Border);
        // Source border chosen so the drawn border is key.Border pixels at this scale.
        const auto pieces = argb ? ImageGeometry::NineSlice({float(argb->w), float(argb->h)}, key.Radius,
                                                            {0, 0, float(key.W), float(key.H)},
                                                            border / std::max(1e-3f, key.Radius))
                                 : decltype(ImageGeometry::NineSlice({}, 0, {}, 0)){};
        for (const auto& p : pieces) {
            SDL_Rect sr{int(std::lround(p.Source.X)), int(std::lround(p.Source.Y)), int(std::lround(p.Source.W)),
                        int(std::lround(p.Source.H))};
            const int x0 = int(std::lround(p.Dest.X)), y0 = int(std::lround(p.Dest.Y));
            SDL_Rect dr{x0, y0, int(std::lround(p.Dest.X + p.Dest.W)) - x0, int(std::lround(p.Dest.Y + p.Dest.H)) - y0};
            if (sr.w <= 0 || sr.h <= 0 || dr.w <= 0 || dr.h <= 0) continue;
            if (sr.w == dr.w && sr.h == dr.h) {
                SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_NONE);
                ok = SDL_BlitSurface(argb, &sr, &out, &dr) == 0 && ok;
            } else {
                ok = SDL_SoftStretchLinear(argb, &sr, &out, &dr) == 0 && ok;
            }
        }
        if (argb && argb != src) SDL_FreeSurface(argb);
    }
    SDL_FreeSurface(src);
    return ok;
}

void ResizedImageCache::Drop(std::map<Key, Copy>::iterator it) {
    if (it->second.Texture) Destroy(it->second.Texture);
    Total -= it->second.Bytes;
    Copies.erase(it);
}

void ResizedImageCache::DropCopiesOf(TextureId texture) {
    for (auto it = Copies.begin(); it != Copies.end();) {
        auto next = std::next(it);
        if (it->first.Texture == texture) Drop(it);
        it = next;
    }
}

void ResizedImageCache::Sweep() {
    for (auto it = Copies.begin(); it != Copies.end();) {
        auto next = std::next(it);
        if (FrameCount - it->second.LastFrame > 120) Drop(it);
        it = next;
    }
}

void ResizedImageCache::Trim() {
    while (Total > BudgetBytes) {
        auto oldest = Copies.end();
        for (auto it = Copies.begin(); it != Copies.end(); ++it)
            if (it->second.Texture && it->second.LastFrame < FrameCount &&
                (oldest == Copies.end() || it->second.LastFrame < oldest->second.LastFrame))
                oldest = it;
        if (oldest == Copies.end()) return; // all drawn this frame
        Drop(oldest);
    }
}

int ResizedImageCache::Count() const {
    int n = 0;
    for (const auto& [key, entry] : Copies) n += entry.Texture != 0;
    return n;
}

} // namespace engine
