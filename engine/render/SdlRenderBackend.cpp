#include "engine/render/SdlRenderBackend.h"

#include "engine/app/SdlEventPump.h"
#include "engine/core/Log.h"
#include "engine/render/ImageDecode.h"
#include "engine/render/SdlScreenshot.h"


#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace engine {
namespace {

SDL_Color ToSdl(Color c) { return {c.R, c.G, c.B, c.A}; }

} // namespace

SdlRenderBackend::SdlRenderBackend(bool offscreen)
    : Offscreen(offscreen), Resized(Textures, [this](TextureId copy) { DestroyTexture(copy); }) {}

SdlRenderBackend::~SdlRenderBackend() {
    Recorder.Flush(); // while every texture a held-back draw reads is still there
}

Status SdlRenderBackend::Init(const RenderSettings& settings) {
    if (auto opened = Frame.Open(settings, Offscreen); !opened) return opened;
    RowBands::Shared().UseDefaultFor((long long)settings.Width * settings.Height);
    if (Frame.Window() && Frame.Software()) {
        if (SDL_Surface* pixels = SDL_GetWindowSurface(Frame.Window()); pixels && pixels->pixels) {
#if defined(MADV_POPULATE_WRITE)
            // The kernel maps the pages in without writing to them, so the frames drawn
            // meanwhile need not wait: a page the thread has not reached yet is mapped in by
            // the first write to it, as without the thread.
            const auto at = reinterpret_cast<std::uintptr_t>(pixels->pixels);
            const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
            const std::uintptr_t from = at / page * page, to = at + std::uintptr_t(pixels->pitch) * std::uintptr_t(pixels->h);
            WindowPagesMapped = std::async(std::launch::async, [from, to] {
                (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
            });
#endif
        }
    }
    // SDL_image starts with the first picture read (StartArtDecoding) and SDL_ttf with the
    // first text drawn: a run that draws neither never loads them.
    return {};
}

void SdlRenderBackend::PollEvents(Engine& engine) { PumpSdlEvents(engine, Frame); }

void SdlRenderBackend::BeginFrame(Color clear) {
    Layer.FinishFrame(); // a frame drawn without being presented (screenshots)
    Recorder.Flush();
    if (Frame.Window()) Frame.SyncFrameSize();
    Resized.NextFrame();
    Layer.BeginFrame();
    SdlDrawCall c;
    c.Type = SdlDrawCall::Kind::Clear;
    c.Tint = ToSdl(clear);
    Layer.Submit(std::move(c));
}

void SdlRenderBackend::Present() {
    Layer.FinishFrame();
    Recorder.Flush();
    SDL_RenderPresent(Frame.Renderer());
}

std::vector<std::uint32_t> SdlRenderBackend::FramePixels() const {
    std::vector<std::uint32_t> pixels(std::size_t(std::max(Width(), 0)) * std::size_t(std::max(Height(), 0)));
    Recorder.Flush();
    SDL_RenderFlush(Frame.Renderer());
    if (pixels.empty() ||
        SDL_RenderReadPixels(Frame.Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), Width() * 4) != 0)
        pixels.clear();
    return pixels;
}

Result<TextureId> SdlRenderBackend::LoadImage(const std::string& file) {
    return LoadDecoded(DecodeArtFile(file), file);
}

Result<TextureId> SdlRenderBackend::LoadDecoded(DecodedArt&& art, const std::string& file) {
    if (!art) return Fail(art.Error);
    SDL_Surface* pixels = art.Pixels;
    if (!Frame.Software()) {
        SDL_Texture* texture = SDL_CreateTextureFromSurface(Frame.Renderer(), pixels);
        if (!texture) return Fail(std::string("cannot make a texture of ") + file + ": " + SDL_GetError());
        return Textures.Add(texture);
    }
    // In software the texture is the only copy of the pixels: a streaming texture, read back
    // for resized copies.
    SDL_Texture* texture =
        SDL_CreateTexture(Frame.Renderer(), pixels->format->format, SDL_TEXTUREACCESS_STREAMING, pixels->w, pixels->h);
    if (!texture || SDL_UpdateTexture(texture, nullptr, pixels->pixels, pixels->pitch) != 0) {
        auto failed = Fail(std::string("cannot make a texture of ") + file + ": " + SDL_GetError());
        if (texture) SDL_DestroyTexture(texture);
        return failed;
    }
    const TextureId id = Textures.Add(texture);
    Textures[id].Readable = true;
    Textures[id].Opaque = art.Opaque;
    return id;
}

void SdlRenderBackend::DrawNineSlice(TextureId texture, float border, const Rect& dest, float scale, Color tint) {
    if (Frame.Software() && Textures.Get(texture) && Textures[texture].Readable) {
        const int x0 = int(std::lround(dest.X)), y0 = int(std::lround(dest.Y));
        const int w = int(std::lround(dest.X + dest.W)) - x0, h = int(std::lround(dest.Y + dest.H)) - y0;
        const int drawnBorder = int(std::lround(border * scale));
        if (TextureId copy = Resized.Get(Frame.Renderer(), {texture, w, h, drawnBorder, border, {}})) {
            DrawTexture(copy, nullptr, {float(x0), float(y0), float(w), float(h)}, 0.f, {}, false, false, tint);
            return;
        }
    }
    RenderBackend::DrawNineSlice(texture, border, dest, scale, tint);
}

void SdlRenderBackend::FillRoundedRect(const Rect& dest, float radius, Color color) {
    if (Frame.Software()) {
        const int x0 = int(std::lround(dest.X)), y0 = int(std::lround(dest.Y));
        const int w = int(std::lround(dest.X + dest.W)) - x0, h = int(std::lround(dest.Y + dest.H)) - y0;
        if (TextureId mask = Resized.Get(Frame.Renderer(), {0, w, h, -2, std::round(radius * 4.f) / 4.f, {}})) {
            DrawTexture(mask, nullptr, {float(x0), float(y0), float(w), float(h)}, 0.f, {}, false, false, color);
            return;
        }
    }
    RenderBackend::FillRoundedRect(dest, radius, color);
}

TextureId SdlRenderBackend::CreatePixelTexture(int width, int height) {
    SDL_Texture* t = SDL_CreateTexture(Frame.Renderer(), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (t) Layer.AddPixelTexture(t);
    return t ? Textures.Add(t) : 0;
}

bool SdlRenderBackend::UpdatePixels(TextureId texture, const std::uint8_t* rgba, int pitch) {
    SDL_Texture* t = Textures.Get(texture);
    Recorder.Flush(); // a draw held back may be of the old pixels
    return t && SDL_UpdateTexture(t, nullptr, rgba, pitch) == 0;
}

TextureId SdlRenderBackend::SoftDot() {
    if (Dot) return Dot;
    const int n = 32;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return 0;
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float dx = (float(x) + 0.5f) / n * 2.f - 1.f, dy = (float(y) + 0.5f) / n * 2.f - 1.f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float a = Clamp01(1.f - d);
            const Uint8 alpha = Uint8(std::round(std::min(1.f, a * 1.6f) * 255.f));
            px[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, 255, 255, 255, alpha);
        }
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(Frame.Renderer(), s);
    SDL_FreeSurface(s);
    Dot = t ? Textures.Add(t) : 0;
    return Dot;
}

bool SdlRenderBackend::CropToFrame(TextureId texture, const Rect& dest, bool flipX, bool flipY, Rect& drawn,
                                   Rect& source) const {
    // SDL's software renderer scales an image that passes the frame's edge into a scratch
    // image of its whole drawn size first: a backdrop zoomed to four times the frame costs
    // tens of milliseconds a frame. Drawing only the source pixels that reach the frame keeps
    // the scaled area near the frame's own.
    const auto& slot = Textures[texture];
    if (slot.W <= 0 || slot.H <= 0 || dest.W <= 0 || dest.H <= 0) return false;
    auto axis = [](float at, float size, int frame, int pixels, bool flip, float& outAt, float& outSize, float& from,
                   float& count) {
        const float u0 = std::clamp((0.f - at) / size, 0.f, 1.f), u1 = std::clamp((float(frame) - at) / size, 0.f, 1.f);
        const float a = flip ? 1.f - u1 : u0, b = flip ? 1.f - u0 : u1;
        const int s0 = std::clamp(int(std::floor(a * float(pixels))), 0, pixels);
        const int s1 = std::clamp(int(std::ceil(b * float(pixels))), 0, pixels);
        if (s1 <= s0) return false;
        const float scale = size / float(pixels);
        outAt = flip ? at + (float(pixels) - float(s1)) * scale : at + float(s0) * scale;
        outSize = float(s1 - s0) * scale;
        from = float(s0);
        count = float(s1 - s0);
        return true;
    };
    Rect d{}, src{};
    if (!axis(dest.X, dest.W, Frame.Width(), slot.W, flipX, d.X, d.W, src.X, src.W)) return false;
    if (!axis(dest.Y, dest.H, Frame.Height(), slot.H, flipY, d.Y, d.H, src.Y, src.H)) return false;
    drawn = d;
    source = src;
    return true;
}

void SdlRenderBackend::DrawTexture(TextureId texture, const Rect* source, const Rect& dest, float angle, Vec2 centre,
                                   bool flipX, bool flipY, Color tint) {
    SDL_Texture* t = Textures.Get(texture);
    if (!t) return;
    {
        // Images wholly off the frame (turned about `centre`: their bounding circle) draw nothing.
        const float cx = dest.X + centre.X, cy = dest.Y + centre.Y;
        const float rx = std::max(std::fabs(centre.X), std::fabs(dest.W - centre.X));
        const float ry = std::max(std::fabs(centre.Y), std::fabs(dest.H - centre.Y));
        const bool turned = std::fmod(std::fabs(angle), 360.f) > 1e-3f;
        if (turned) {
            const float r = std::sqrt(rx * rx + ry * ry);
            if (OffFrame(cx - r, cy - r, cx + r, cy + r)) return;
        } else if (OffFrame(dest.X, dest.Y, dest.X + dest.W, dest.Y + dest.H)) {
            return;
        }
    }
    Rect d = dest;
    Rect cropped;
    const Rect* croppedSource = nullptr;
    if (Frame.Software() && !source && Textures[texture].Readable) {
        const int x0 = int(std::lround(dest.X)), y0 = int(std::lround(dest.Y));
        const int w = int(std::lround(dest.X + dest.W)) - x0, h = int(std::lround(dest.Y + dest.H)) - y0;
        if ((w != Textures[texture].W || h != Textures[texture].H)) {
            // A copy never holds more than the frame: one larger than it (a stage zoomed in on)
            // keeps just the part on the frame; turned, SDL resizes it as it draws.
            SDL_Rect part{0, 0, w, h}; // in the copy, unmirrored
            SDL_Rect shown{0, 0, w, h}; // in the image as drawn
            const bool straight = std::fmod(std::fabs(angle), 360.f) <= 1e-3f;
            const bool larger = (long long)w * h > (long long)Frame.Width() * Frame.Height();
            if (larger && straight) {
                // Cut only across the sides longer than the frame's, so an image that bobs or
                // sways along its shorter side keeps one copy.
                const bool cutX = w > Frame.Width(), cutY = h > Frame.Height();
                const int sx0 = cutX ? std::clamp(-x0, 0, w) : 0, sy0 = cutY ? std::clamp(-y0, 0, h) : 0;
                const int sx1 = cutX ? std::clamp(Frame.Width() - x0, 0, w) : w, sy1 = cutY ? std::clamp(Frame.Height() - y0, 0, h) : h;
                shown = {sx0, sy0, sx1 - sx0, sy1 - sy0};
                part = {flipX ? w - sx1 : sx0, flipY ? h - sy1 : sy0, shown.w, shown.h};
            }
            bool copied = false;
            if (part.w > 0 && part.h > 0 && (!larger || straight)) {
                if (TextureId copy = Resized.Get(Frame.Renderer(), {texture, w, h, -1, 0.f, part})) {
                    t = Textures[copy].Texture;
                    d = {float(x0 + shown.x), float(y0 + shown.y), float(shown.w), float(shown.h)};
                    centre = {centre.X * float(w) / std::max(1e-3f, dest.W) - float(shown.x),
                              centre.Y * float(h) / std::max(1e-3f, dest.H) - float(shown.y)};
                    copied = true;
                }
            }
            if (!copied && larger && straight && CropToFrame(texture, dest, flipX, flipY, d, cropped)) croppedSource = &cropped;
        }
    }
    SdlDrawCall c;
    c.Type = SdlDrawCall::Kind::Copy;
    c.Texture = t;
    const bool rotated = std::fmod(std::fabs(angle), 360.f) > 1e-3f;
    if (Textures[texture].Opaque && tint.A == 255 && !rotated) c.Blend = SDL_BLENDMODE_NONE;
    if (!source) source = croppedSource;
    if (source) {
        c.HasSource = true;
        c.Source = {int(std::lround(source->X)), int(std::lround(source->Y)), int(std::lround(source->W)),
                    int(std::lround(source->H))};
    }
    c.Dest = {d.X, d.Y, d.W, d.H};
    c.Angle = angle;
    c.Centre = {centre.X, centre.Y};
    c.Flip = SDL_RendererFlip((flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0));
    c.Tint = ToSdl(tint);
    Layer.Submit(std::move(c));
}

void SdlRenderBackend::FillRect(const Rect& dest, Color color) {
    SdlDrawCall c;
    c.Type = SdlDrawCall::Kind::Fill;
    c.Dest = {dest.X, dest.Y, dest.W, dest.H};
    c.Tint = ToSdl(color);
    Layer.Submit(std::move(c));
}

void SdlRenderBackend::DrawGeometry(TextureId texture, const std::vector<Vertex>& vertices,
                                    const std::vector<int>& indices) {
    if (vertices.empty()) return;
    // Shapes wholly off the frame draw nothing; skipping them keeps the steady bottom of the
    // frame steady when a camera at rest moves such a shape by a rounding error.
    float x0 = vertices[0].Position.X, x1 = x0, y0 = vertices[0].Position.Y, y1 = y0;
    for (const auto& v : vertices) {
        x0 = std::min(x0, v.Position.X);
        x1 = std::max(x1, v.Position.X);
        y0 = std::min(y0, v.Position.Y);
        y1 = std::max(y1, v.Position.Y);
    }
    if (OffFrame(x0, y0, x1, y1)) return;
    SdlDrawCall c;
    c.Type = SdlDrawCall::Kind::Geometry;
    c.Texture = Textures.Get(texture);
    c.Vertices.reserve(vertices.size());
    for (const auto& v : vertices)
        c.Vertices.push_back({{v.Position.X, v.Position.Y}, ToSdl(v.Tint), {v.UV.X, v.UV.Y}});
    c.Indices = indices;
    Layer.Submit(std::move(c));
}

void SdlRenderBackend::SetClip(const Rect* clip) {
    SdlDrawCall c;
    c.Type = SdlDrawCall::Kind::Clip;
    if (clip) {
        c.HasClip = true;
        const int x0 = int(std::floor(clip->X)), y0 = int(std::floor(clip->Y));
        const int x1 = int(std::ceil(clip->X + clip->W)), y1 = int(std::ceil(clip->Y + clip->H));
        c.ClipRect = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    Layer.Submit(std::move(c));
}

bool SdlRenderBackend::OffFrame(float x0, float y0, float x1, float y1) const {
    // Two pixels to spare: what touches the frame's edge is drawn.
    constexpr float Margin = 2.f;
    return x1 < -Margin || y1 < -Margin || x0 > float(Frame.Width()) + Margin || y0 > float(Frame.Height()) + Margin;
}


Result<TextureId> SdlRenderBackend::CreateText(const std::string& text, const TextStyle& style) {
    if (text.empty()) return TextureId{0};
    auto rendered = Fonts.RenderText(text, style);
    if (!rendered) return Fail(rendered.Error());
    SDL_Surface* fill = *rendered;
    SDL_Texture* texture = nullptr;
    if (Frame.Software() && fill->format->format == SDL_PIXELFORMAT_ARGB8888) {
        // The same pixels in a streaming texture, which the backend blends itself
        // (SoftwareBlit.h) rather than through SDL's per-pixel loop.
        texture = SDL_CreateTexture(Frame.Renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, fill->w, fill->h);
        if (texture && SDL_UpdateTexture(texture, nullptr, fill->pixels, fill->pitch) != 0) {
            SDL_DestroyTexture(texture);
            texture = nullptr;
        }
    }
    if (!texture) texture = SDL_CreateTextureFromSurface(Frame.Renderer(), fill);
    SDL_FreeSurface(fill);
    if (!texture) return Fail(std::string("cannot make a text texture: ") + SDL_GetError());
    return Textures.Add(texture);
}

void SdlRenderBackend::DestroyTexture(TextureId texture) {
    if (SDL_Texture* t = Textures.Get(texture)) {
        Layer.Forget(t);
        Recorder.Flush(); // a draw held back may be of it
        if (Textures[texture].Readable) Resized.DropCopiesOf(texture); // its resized copies go with it
        Textures.Release(texture);
        if (texture == Dot) Dot = 0;
    }
}

Vec2 SdlRenderBackend::TextureSize(TextureId texture) const {
    if (!Textures.Get(texture)) return {};
    return {float(Textures[texture].W), float(Textures[texture].H)};
}

Status SdlRenderBackend::SavePng(const std::string& file) {
    Layer.FinishFrame();
    Recorder.Flush();
    return SaveFramePng(Frame, file);
}

void SdlRenderBackend::ToggleFullscreen() {
    Recorder.Flush();
    Frame.ToggleFullscreen();
}

} // namespace engine
