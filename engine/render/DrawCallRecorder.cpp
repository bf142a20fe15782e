#include "engine/render/DrawCallRecorder.h"

#include "engine/render/RowBands.h"
#include "engine/render/SdlWindow.h"
#include "engine/render/SoftwareBlit.h"

#include <algorithm>
#include <cstdint>
#include <emmintrin.h>

namespace engine {

bool DrawCallRecorder::BlendFillOffscreen(const SdlDrawCall& c) {
    SDL_Surface* surface = Frame.Offscreen();
    if (!surface && Frame.Window() && Frame.Software() && !SDL_GetRenderTarget(Frame.Renderer())) {
        // A window drawn by SDL's software renderer draws into the window's own surface
        // (made again after a resize, which the flush lets the renderer pick up first).
        SDL_RenderFlush(Frame.Renderer());
        surface = SDL_GetWindowSurface(Frame.Window());
    }
    if (!surface || SDL_GetRenderTarget(Frame.Renderer())) return false;
    // A window's surface often has no alpha: SDL writes 0 where the alpha would be.
    const Uint32 pixelFormat = surface->format->format;
    if (pixelFormat != SDL_PIXELFORMAT_ARGB8888 && pixelFormat != SDL_PIXELFORMAT_RGB888) return false;
    const bool keepsAlpha = pixelFormat == SDL_PIXELFORMAT_ARGB8888;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    if (SDL_GetRenderDrawBlendMode(Frame.Renderer(), &mode) != 0 || mode != SDL_BLENDMODE_BLEND) return false;
    // Opaque too: with the blend on, SDL runs an opaque fill through its per-pixel loop as
    // well (a fader at full cover), and the same sums give the colour itself.
    const unsigned a = c.Tint.a;
    if (a == 0) return false;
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
    // Channels are spread into 16-bit lanes (B and R in one word, G and A in another) and
    // worked on together: (t + 1 + (t >> 8)) >> 8 is t / 255 exactly for a product of two
    // bytes, no lane overflows into the next, and the sum of the two parts stays a byte.
    auto mul = [](unsigned x, unsigned y) { return x * y / 255u; };
    const std::uint32_t inva = 255u - a;
    constexpr std::uint32_t Lanes = 0x00ff00ffu;
    const std::uint32_t addBR = (mul(c.Tint.r, a) << 16) | mul(c.Tint.b, a);
    const std::uint32_t addGA = ((keepsAlpha ? a : 0u) << 16) | mul(c.Tint.g, a);
    const std::uint32_t keepGA = keepsAlpha ? Lanes : 0x000000ffu; // a window's alpha comes out 0
    auto div255 = [](std::uint32_t t) { return ((t + 0x00010001u + ((t >> 8) & Lanes)) >> 8) & Lanes; };
    // Four pixels at a time the same sums run in eight 16-bit lanes.
    const __m128i zero = _mm_setzero_si128(), inva16 = _mm_set1_epi16(short(inva));
    const __m128i add16 = _mm_set_epi16(short(keepsAlpha ? a : 0u), short(mul(c.Tint.r, a)), short(mul(c.Tint.g, a)),
                                        short(mul(c.Tint.b, a)), short(keepsAlpha ? a : 0u), short(mul(c.Tint.r, a)),
                                        short(mul(c.Tint.g, a)), short(mul(c.Tint.b, a)));
    const __m128i keep = _mm_set1_epi32(keepsAlpha ? -1 : 0x00ffffff);
    auto blendTwo = [&](__m128i p16) {
        const __m128i t = _mm_mullo_epi16(p16, inva16);
        const __m128i q = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_set1_epi16(1)), _mm_srli_epi16(t, 8)), 8);
        return _mm_add_epi16(q, add16);
    };
    RowBands::Shared().Run(r.y, r.y + r.h, (long long)r.w * r.h, [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch) + r.x;
            int x = 0;
            for (; x + 4 <= r.w; x += 4) {
                const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
                const __m128i out = _mm_packus_epi16(blendTwo(_mm_unpacklo_epi8(p, zero)), blendTwo(_mm_unpackhi_epi8(p, zero)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_and_si128(out, keep));
            }
            for (; x < r.w; ++x) {
                const std::uint32_t p = row[x];
                const std::uint32_t br = div255((p & Lanes) * inva) + addBR;
                const std::uint32_t ga = ((div255(((p >> 8) & Lanes) * inva) & keepGA) + addGA) & keepGA;
                row[x] = br | (ga << 8);
            }
        }
    });
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

SDL_Surface* DrawCallRecorder::SoftwareFrame() const {
    if (!Frame.Software() || SDL_GetRenderTarget(Frame.Renderer())) return nullptr;
    SDL_Surface* surface = Frame.Offscreen();
    // In a window the software renderer draws into the window's own surface.
    if (!surface && Frame.Window()) surface = SDL_GetWindowSurface(Frame.Window());
    if (!surface || !surface->pixels) return nullptr;
    SDL_Rect view{};
    SDL_RenderGetViewport(Frame.Renderer(), &view);
    float sx = 0, sy = 0;
    SDL_RenderGetScale(Frame.Renderer(), &sx, &sy);
    if (view.x != 0 || view.y != 0 || view.w != surface->w || view.h != surface->h || sx != 1.f || sy != 1.f) return nullptr;
    return surface;
}

bool DrawCallRecorder::BlitCopy(const SdlDrawCall& c) {
    if (!OwnBlits) return false;
    SDL_Surface* surface = SoftwareFrame();
    if (!surface) return false;
    SDL_Rect clip{0, 0, surface->w, surface->h};
    if (SDL_RenderIsClipEnabled(Frame.Renderer())) {
        SDL_Rect set{};
        SDL_RenderGetClipRect(Frame.Renderer(), &set);
        if (!SDL_IntersectRect(&clip, &set, &clip)) clip = {0, 0, 0, 0};
    }
    SDL_RenderFlush(Frame.Renderer()); // what was drawn before lies beneath
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const bool drawn = BlitCopyLikeSdl(*surface, clip, c);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return drawn;
}

bool DrawCallRecorder::ClearFrame(const SdlDrawCall& c) {
    if (!OwnBlits) return false;
    SDL_Surface* surface = SoftwareFrame();
    if (!surface) return false;
    const Uint32 format = surface->format->format;
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return false;
    SDL_RenderFlush(Frame.Renderer());
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    // The whole frame, whatever the clip, opaque (a frame without alpha gets 0 in its spare byte).
    const std::uint32_t colour = (format == SDL_PIXELFORMAT_ARGB8888 ? 0xff000000u : 0u) | (std::uint32_t(c.Tint.r) << 16) |
                                 (std::uint32_t(c.Tint.g) << 8) | c.Tint.b;
    const int w = surface->w;
    RowBands::Shared().Run(0, surface->h, (long long)w * surface->h, [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + std::ptrdiff_t(y) * surface->pitch);
            std::fill(row, row + w, colour);
        }
    });
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

void DrawCallRecorder::Emit(const SdlDrawCall& c) {
    const bool ours = (c.Type == SdlDrawCall::Kind::Fill && BlendFillOffscreen(c)) ||
                      (c.Type == SdlDrawCall::Kind::Copy && BlitCopy(c)) ||
                      (c.Type == SdlDrawCall::Kind::Clear && ClearFrame(c));
    if (!ours) IssueDrawCall(Frame.Renderer(), c);
    if (Recording) Recorded.push_back(c);
}

void DrawCallRecorder::Redraw(const std::vector<SdlDrawCall>& calls) {
    const bool recording = Recording;
    Recording = false;
    for (const auto& c : calls) Emit(c);
    Recording = recording;
    SDL_RenderFlush(Frame.Renderer());
}

void DrawCallRecorder::Replay(const std::vector<SdlDrawCall>& calls) const {
    for (const auto& c : calls) IssueDrawCall(Frame.Renderer(), c);
    SDL_RenderPresent(Frame.Renderer());
}

} // namespace engine
