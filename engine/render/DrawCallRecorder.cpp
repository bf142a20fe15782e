#include "engine/render/DrawCallRecorder.h"

#include "engine/render/SdlWindow.h"
#include "engine/render/SoftwareBlit.h"

#include <algorithm>
#include <cstdint>

namespace engine {

DrawCallRecorder::Own DrawCallRecorder::FillOffscreen(const SdlDrawCall& c, StackedDraw& out, SDL_Surface*& into) const {
    SDL_Surface* surface = Frame.Offscreen();
    if (!surface && Frame.Window() && Frame.Software() && !SDL_GetRenderTarget(Frame.Renderer())) {
        // A window drawn by SDL's software renderer draws into the window's own surface
        // (made again after a resize, which the flush lets the renderer pick up first).
        SDL_RenderFlush(Frame.Renderer());
        surface = SDL_GetWindowSurface(Frame.Window());
    }
    if (!surface || !surface->pixels || SDL_GetRenderTarget(Frame.Renderer())) return Own::No;
    // A window's surface often has no alpha: SDL writes 0 where the alpha would be.
    const Uint32 pixelFormat = surface->format->format;
    if (pixelFormat != SDL_PIXELFORMAT_ARGB8888 && pixelFormat != SDL_PIXELFORMAT_RGB888) return Own::No;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    if (SDL_GetRenderDrawBlendMode(Frame.Renderer(), &mode) != 0 || mode != SDL_BLENDMODE_BLEND) return Own::No;
    // Opaque too: with the blend on, SDL runs an opaque fill through its per-pixel loop as
    // well (a fader at full cover), and the same sums give the colour itself.
    if (c.Tint.a == 0) return Own::No;
    // The rectangle as SDL's software renderer makes it of a float one (truncated, at least
    // a pixel), inside the clip.
    SDL_Rect r{int(c.Dest.x), int(c.Dest.y), std::max(int(c.Dest.w), 1), std::max(int(c.Dest.h), 1)};
    SDL_Rect bounds{0, 0, surface->w, surface->h};
    if (SDL_RenderIsClipEnabled(Frame.Renderer())) {
        SDL_Rect clip{};
        SDL_RenderGetClipRect(Frame.Renderer(), &clip);
        if (!SDL_IntersectRect(&bounds, &clip, &bounds)) return Own::Nothing;
    }
    if (!SDL_IntersectRect(&r, &bounds, &r)) return Own::Nothing;
    out.Type = StackedDraw::Kind::Fill;
    out.Shown = r;
    out.Colour = c.Tint;
    into = surface;
    return Own::Draw;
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

SDL_Rect DrawCallRecorder::FrameClip(const SDL_Surface& surface) const {
    SDL_Rect clip{0, 0, surface.w, surface.h};
    if (SDL_RenderIsClipEnabled(Frame.Renderer())) {
        SDL_Rect set{};
        SDL_RenderGetClipRect(Frame.Renderer(), &set);
        if (!SDL_IntersectRect(&clip, &set, &clip)) clip = {0, 0, 0, 0};
    }
    return clip;
}

bool DrawCallRecorder::BlitCopy(const SdlDrawCall& c) {
    if (!OwnBlits) return false;
    SDL_Surface* surface = SoftwareFrame();
    if (!surface) return false;
    const SDL_Rect clip = FrameClip(*surface);
    SDL_RenderFlush(Frame.Renderer()); // what was drawn before lies beneath
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const bool drawn = BlitCopyLikeSdl(*surface, clip, c);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return drawn;
}

bool DrawCallRecorder::Stackable(const SdlDrawCall& c, StackedDraw& out, SDL_Surface*& into, bool& nothing) const {
    nothing = false;
    if (c.Type == SdlDrawCall::Kind::Fill) {
        const Own own = FillOffscreen(c, out, into);
        nothing = own == Own::Nothing;
        return own == Own::Draw;
    }
    if ((c.Type != SdlDrawCall::Kind::Copy && c.Type != SdlDrawCall::Kind::Clear) || !OwnBlits) return false;
    SDL_Surface* surface = SoftwareFrame();
    if (!surface) return false;
    const Uint32 format = surface->format->format;
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return false;
    if (c.Type == SdlDrawCall::Kind::Clear) {
        // The whole frame, whatever the clip, opaque (a frame without alpha gets 0 in its
        // spare byte, which the draw's own format takes care of).
        out.Type = StackedDraw::Kind::Clear;
        out.Shown = {0, 0, surface->w, surface->h};
        out.Colour = {c.Tint.r, c.Tint.g, c.Tint.b, 255};
    } else if (!StackableCopy(*surface, FrameClip(*surface), c, out)) {
        return false;
    }
    into = surface;
    return true;
}

bool DrawCallRecorder::HoldShape(const SdlDrawCall& c) {
    if (!OwnBlits || !Holding) return false;
    SDL_Surface* surface = SoftwareFrame();
    if (!surface) return false;
    // Triangles blend with the renderer's blend mode, which the backend keeps on.
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    if (SDL_GetRenderDrawBlendMode(Frame.Renderer(), &mode) != 0 || mode != SDL_BLENDMODE_BLEND) return false;
    if (!Held.empty() && surface != HeldOn) Flush();
    if (!StackableShape(*surface, FrameClip(*surface), c, Held)) return false;
    if (!Held.empty()) HeldOn = surface;
    return true;
}

void DrawCallRecorder::Flush() const {
    if (Held.empty()) return;
    SDL_Surface* surface = HeldOn;
    SDL_RenderFlush(Frame.Renderer()); // what SDL drew before lies beneath
    if (!SDL_MUSTLOCK(surface) || SDL_LockSurface(surface) == 0) {
        DrawStack(*surface, Held.data(), int(Held.size()));
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    }
    Held.clear();
    HeldOn = nullptr;
}

void DrawCallRecorder::Emit(const SdlDrawCall& c) {
    // The clears, fills, plain image draws and one-coloured shapes of ours are held back and
    // drawn together, row by row, when a draw comes that is not one of them (or before anything reads or changes
    // what they draw from: Flush). A clip only changes what later draws are worked out to
    // cover, so it goes to SDL without ending the stack.
    StackedDraw draw;
    SDL_Surface* into = nullptr;
    bool nothing = false;
    if (c.Type == SdlDrawCall::Kind::Geometry && HoldShape(c)) {
        // held with the others
    } else if (Stackable(c, draw, into, nothing)) {
        if (!Held.empty() && into != HeldOn) Flush();
        HeldOn = into;
        Held.push_back(draw);
        if (!Holding) Flush();
    } else if (c.Type == SdlDrawCall::Kind::Clip) {
        IssueDrawCall(Frame.Renderer(), c);
    } else if (!nothing) {
        Flush();
        if (!(c.Type == SdlDrawCall::Kind::Copy && BlitCopy(c))) IssueDrawCall(Frame.Renderer(), c);
    }
    if (Recording) Recorded.push_back(c);
}

void DrawCallRecorder::Redraw(const std::vector<SdlDrawCall>& calls) {
    const bool recording = Recording;
    Recording = false;
    for (const auto& c : calls) Emit(c);
    Recording = recording;
    Flush();
    SDL_RenderFlush(Frame.Renderer());
}

void DrawCallRecorder::Replay(const std::vector<SdlDrawCall>& calls) const {
    Flush();
    for (const auto& c : calls) IssueDrawCall(Frame.Renderer(), c);
    SDL_RenderPresent(Frame.Renderer());
}

} // namespace engine
