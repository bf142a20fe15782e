#include "engine/render/DrawCallRecorder.h"

#include "engine/render/SdlWindow.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace engine {

bool DrawCallRecorder::BlendFillOffscreen(const SdlDrawCall& c) {
    SDL_Surface* surface = Frame.Offscreen();
    if (!surface || SDL_GetRenderTarget(Frame.Renderer()) || surface->format->format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    if (SDL_GetRenderDrawBlendMode(Frame.Renderer(), &mode) != 0 || mode != SDL_BLENDMODE_BLEND) return false;
    const unsigned a = c.Tint.a;
    if (a == 0 || a == 255) return false;
    // The rectangle as SDL's software renderer makes it of a float one (truncated, at least
    // a pixel), inside the clip.
    SDL_Rect r{int(c.Dest.x), int(c.Dest.y), std::max(int(c.Dest.w), 1), std::max(int(c.Dest.h), 1)};
    SDL_Rect bounds{0, 0, surface->w, surface->h};
    if (SDL_RenderIsClipEnabled(Frame.Renderer())) {
        SDL_Rect clip{};
        SDL_RenderGetClipRect(Frame.Renderer(), &clip);
        if (!SDL_IntersectRect(&bounds, &clip, &bounds)) return true;
    }
    if (!SDL_IntersectRect(&r, &bounds, &r)) return true;
    SDL_RenderFlush(Frame.Renderer()); // what was drawn before lies beneath
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    // Per channel: out = in * (255 - a) / 255 + colour * a / 255, in integers, as SDL blends.
    auto mul = [](unsigned x, unsigned y) { return x * y / 255u; };
    const unsigned inva = 255u - a;
    std::array<std::uint32_t, 256> red{}, green{}, blue{}, alpha{};
    const unsigned pr = mul(c.Tint.r, a), pg = mul(c.Tint.g, a), pb = mul(c.Tint.b, a);
    for (unsigned v = 0; v < 256; ++v) {
        red[v] = (mul(inva, v) + pr) << 16;
        green[v] = (mul(inva, v) + pg) << 8;
        blue[v] = mul(inva, v) + pb;
        alpha[v] = (mul(inva, v) + a) << 24;
    }
    for (int y = r.y; y < r.y + r.h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch) + r.x;
        for (int x = 0; x < r.w; ++x) {
            const std::uint32_t p = row[x];
            row[x] = alpha[p >> 24] | red[(p >> 16) & 0xff] | green[(p >> 8) & 0xff] | blue[p & 0xff];
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

void DrawCallRecorder::Emit(const SdlDrawCall& c) {
    if (!(c.Type == SdlDrawCall::Kind::Fill && BlendFillOffscreen(c))) IssueDrawCall(Frame.Renderer(), c);
    if (Recording) Recorded.push_back(c);
}

void DrawCallRecorder::Replay(const std::vector<SdlDrawCall>& calls) const {
    for (const auto& c : calls) IssueDrawCall(Frame.Renderer(), c);
    SDL_RenderPresent(Frame.Renderer());
}

} // namespace engine
