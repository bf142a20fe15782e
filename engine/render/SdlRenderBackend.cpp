#include "engine/render/SdlRenderBackend.h"

#include "engine/app/Engine.h"
#include "engine/render/LinearStretch.h"
#include "engine/core/Log.h"
#include "engine/scene/Resources.h"
#include "engine/storage/FileSystem.h"
#include "engine/ui/ImageGeometry.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace engine {
namespace {

// True when the machine has a GPU the X or Wayland server can hand to OpenGL.
bool HasGpuRenderNode() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

SDL_Color ToSdl(Color c) { return {c.R, c.G, c.B, c.A}; }

std::string KeyName(SDL_Keycode key) {
    switch (key) {
    case SDLK_SPACE: return "space";
    case SDLK_ESCAPE: return "escape";
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "return";
    case SDLK_BACKSPACE: return "backspace";
    case SDLK_TAB: return "tab";
    case SDLK_LEFT: return "left";
    case SDLK_RIGHT: return "right";
    case SDLK_UP: return "up";
    case SDLK_DOWN: return "down";
    case SDLK_F11: return "f11";
    case SDLK_F12: return "f12";
    default: break;
    }
    if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9)) return std::string(1, char(key));
    std::string name = SDL_GetKeyName(key);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return name;
}

// The game's font: shipped with the resources when present, else Debian's fonts-dejavu-core.
std::string FontFile(bool bold) {
    const char* name = bold ? "DejaVuSans-Bold" : "DejaVuSans";
    const std::string shipped = Resources::FullPath(std::string("Fonts/") + name, ".ttf");
    if (FileSystem::Exists(shipped)) return shipped;
    return std::string("/usr/share/fonts/truetype/dejavu/") + name + ".ttf";
}

} // namespace

SdlRenderBackend::SdlRenderBackend(bool offscreen) : Offscreen(offscreen) {}

SdlRenderBackend::~SdlRenderBackend() {
    for (auto& slot : Textures)
        if (slot.Texture) SDL_DestroyTexture(slot.Texture);
    for (auto& [key, font] : Fonts) TTF_CloseFont(font);
    if (Layer) SDL_DestroyTexture(Layer);
    if (Sdl) SDL_DestroyRenderer(Sdl);
    if (Surface) SDL_FreeSurface(Surface);
    if (Window) SDL_DestroyWindow(Window);
    if (TtfStarted) TTF_Quit();
    if (ImgStarted) IMG_Quit();
    if (VideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlRenderBackend::Init(const RenderSettings& settings, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (Offscreen) {
        Surface = SDL_CreateRGBSurfaceWithFormat(0, settings.Width, settings.Height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!Surface) return fail(std::string("cannot make the off-screen frame: ") + SDL_GetError());
        Sdl = SDL_CreateSoftwareRenderer(Surface);
        if (!Sdl) return fail(std::string("cannot make the software renderer: ") + SDL_GetError());
        Software = true;
    } else {
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // touches arrive once, as touches
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        if (!HasGpuRenderNode()) {
            // Without a GPU every OpenGL is Mesa's software rasteriser, which loads LLVM (some
            // 70 MB and 200 ms at start) to draw slower than SDL's own software renderer. The
            // environment (SDL_RENDER_DRIVER, SDL_FRAMEBUFFER_ACCELERATION) still decides.
            SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
            SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            return fail(std::string("cannot start SDL video: ") + SDL_GetError());
        VideoStarted = true;
        Window = SDL_CreateWindow(settings.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.Width,
                                  settings.Height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
        if (!Window) return fail(std::string("cannot open a window: ") + SDL_GetError());
        Uint32 flags = SDL_RENDERER_ACCELERATED | (settings.VSync ? SDL_RENDERER_PRESENTVSYNC : 0);
        Sdl = SDL_CreateRenderer(Window, -1, flags);
        if (!Sdl) Sdl = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
        if (!Sdl) return fail(std::string("cannot make a renderer for the window: ") + SDL_GetError());
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(Sdl, &info);
        Software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        Log::Info(std::string("drawing with SDL's ") + (info.name ? info.name : "?") + " renderer");
    }
    SDL_SetRenderDrawBlendMode(Sdl, SDL_BLENDMODE_BLEND);
    if (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) == 0) Log::Warning(std::string("SDL_image: ") + IMG_GetError());
    ImgStarted = true;
    if (TTF_Init() != 0) FontError = std::string("SDL_ttf cannot start: ") + TTF_GetError();
    else TtfStarted = true;
    SyncFrameSize();
    return true;
}

void SdlRenderBackend::SyncFrameSize() {
    if (Surface) {
        FrameW = Surface->w;
        FrameH = Surface->h;
    } else if (Sdl) {
        SDL_GetRendererOutputSize(Sdl, &FrameW, &FrameH);
    }
}

void SdlRenderBackend::PollEvents(Engine& engine) {
    if (!Window) return;
    int winW = 1, winH = 1;
    SDL_GetWindowSize(Window, &winW, &winH);
    SyncFrameSize();
    // Mouse positions come in window points; the frame is in pixels (high-DPI screens).
    const float sx = float(FrameW) / float(std::max(1, winW)), sy = float(FrameH) / float(std::max(1, winH));
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
        case SDL_QUIT: engine.Quit(0); break;
        case SDL_KEYDOWN: {
            if (ev.key.repeat) break;
            const std::string name = KeyName(ev.key.keysym.sym);
            if (name == "f11") ToggleFullscreen();
            engine.InputState.PressKey(name);
            engine.RecordKey(name);
            break;
        }
        case SDL_KEYUP: engine.InputState.ReleaseKey(KeyName(ev.key.keysym.sym)); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.button != SDL_BUTTON_LEFT || ev.button.which == SDL_TOUCH_MOUSEID) break;
            const Vec2 p{float(ev.button.x) * sx, float(ev.button.y) * sy};
            const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            engine.InputState.Pointer({down ? PointerEvent::Kind::Down : PointerEvent::Kind::Up, p});
            if (down) engine.RecordClick(p);
            break;
        }
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            engine.InputState.Pointer({PointerEvent::Kind::Move, {float(ev.motion.x) * sx, float(ev.motion.y) * sy}});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            const Vec2 p{ev.tfinger.x * float(FrameW), ev.tfinger.y * float(FrameH)};
            auto kind = ev.type == SDL_FINGERDOWN ? PointerEvent::Kind::Down
                        : ev.type == SDL_FINGERUP ? PointerEvent::Kind::Up
                                                  : PointerEvent::Kind::Move;
            engine.InputState.Pointer({kind, p});
            if (kind == PointerEvent::Kind::Down) engine.RecordClick(p);
            break;
        }
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SyncFrameSize();
            break;
        default: break;
        }
    }
}

void SdlRenderBackend::Issue(const SdlDrawCall& c) {
    switch (c.Type) {
    case SdlDrawCall::Kind::Clear:
        SDL_SetRenderDrawColor(Sdl, c.Tint.r, c.Tint.g, c.Tint.b, 255);
        SDL_RenderClear(Sdl);
        break;
    case SdlDrawCall::Kind::Copy:
        SDL_SetTextureColorMod(c.Texture, c.Tint.r, c.Tint.g, c.Tint.b);
        SDL_SetTextureAlphaMod(c.Texture, c.Tint.a);
        SDL_SetTextureBlendMode(c.Texture, c.Blend);
        if (c.Angle == 0 && c.Flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(Sdl, c.Texture, c.HasSource ? &c.Source : nullptr, &c.Dest);
        else
            SDL_RenderCopyExF(Sdl, c.Texture, c.HasSource ? &c.Source : nullptr, &c.Dest, c.Angle, &c.Centre, c.Flip);
        break;
    case SdlDrawCall::Kind::Fill:
        SDL_SetRenderDrawColor(Sdl, c.Tint.r, c.Tint.g, c.Tint.b, c.Tint.a);
        SDL_RenderFillRectF(Sdl, &c.Dest);
        break;
    case SdlDrawCall::Kind::Geometry:
        if (c.Texture) {
            SDL_SetTextureColorMod(c.Texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(c.Texture, 255);
        }
        SDL_RenderGeometry(Sdl, c.Texture, c.Vertices.data(), int(c.Vertices.size()),
                           c.Indices.empty() ? nullptr : c.Indices.data(), int(c.Indices.size()));
        break;
    case SdlDrawCall::Kind::Clip: SDL_RenderSetClipRect(Sdl, c.HasClip ? &c.ClipRect : nullptr); break;
    case SdlDrawCall::Kind::Target: SDL_SetRenderTarget(Sdl, c.Texture); break;
    }
}

bool SdlDrawCall::SameAs(const SdlDrawCall& o) const {
    auto sameRect = [](const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; };
    auto sameColor = [](SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    if (Type != o.Type || Texture != o.Texture || HasSource != o.HasSource || HasClip != o.HasClip || Flip != o.Flip ||
        Blend != o.Blend || Angle != o.Angle || !sameColor(Tint, o.Tint))
        return false;
    if (HasSource && !sameRect(Source, o.Source)) return false;
    if (HasClip && !sameRect(ClipRect, o.ClipRect)) return false;
    if (Dest.x != o.Dest.x || Dest.y != o.Dest.y || Dest.w != o.Dest.w || Dest.h != o.Dest.h) return false;
    if (Centre.x != o.Centre.x || Centre.y != o.Centre.y) return false;
    if (Vertices.size() != o.Vertices.size() || Indices != o.Indices) return false;
    for (std::size_t i = 0; i < Vertices.size(); ++i) {
        const SDL_Vertex &a = Vertices[i], &b = o.Vertices[i];
        if (a.position.x != b.position.x || a.position.y != b.position.y || !sameColor(a.color, b.color) ||
            a.tex_coord.x != b.tex_coord.x || a.tex_coord.y != b.tex_coord.y)
            return false;
    }
    return true;
}

void SdlRenderBackend::Emit(const SdlDrawCall& c) {
    Issue(c);
    if (Recording) Recorded.push_back(c);
}

bool SdlRenderBackend::Layerable(const SdlDrawCall& c) const {
    if (c.Type == SdlDrawCall::Kind::Clip || c.Type == SdlDrawCall::Kind::Target) return false;
    if (c.Texture && (c.Texture == Layer ||
                      std::find(PixelTextures.begin(), PixelTextures.end(), c.Texture) != PixelTextures.end()))
        return false;
    return true;
}

// A frame's calls are compared with the cached layer's as they come. While they repeat it
// they are held back; once all of the layer's calls have come, the layer is copied instead
// (it starts with the frame's clear, so it covers the frame). A call that differs first
// sends the held-back calls out as they are: the frame is drawn exactly as without a layer.
void SdlRenderBackend::SubmitCall(SdlDrawCall&& c) {
    if (!InFrame || !Software || !LayerOn) {
        Emit(c);
        return;
    }
    const bool kept = !ThisBroken && ThisCount < MaxLayerCalls && Layerable(c);
    if (kept) {
        if (int(ThisFrame.size()) <= ThisCount) ThisFrame.emplace_back();
        ThisFrame[ThisCount++] = c; // assignment keeps the vectors' storage from frame to frame
    } else {
        ThisBroken = true;
    }
    if (Matching) {
        if (kept && Matched < LayerCount && c.SameAs(LayerCalls[Matched])) {
            if (++Matched == LayerCount) {
                SdlDrawCall copy;
                copy.Type = SdlDrawCall::Kind::Copy;
                copy.Texture = Layer;
                copy.Blend = SDL_BLENDMODE_NONE;
                copy.Dest = {0.f, 0.f, float(LayerW), float(LayerH)};
                Emit(copy);
                Matching = false;
            }
            return;
        }
        Matching = false;
        for (int i = 0; i < Matched; ++i) Emit(ThisFrame[i]);
    }
    Emit(c);
}

void SdlRenderBackend::FinishFrame() {
    if (!InFrame) return;
    InFrame = false;
    if (Matching) {
        // The frame ended inside the layer's calls: what it drew goes out as it is.
        for (int i = 0; i < Matched; ++i) Emit(ThisFrame[i]);
        Matching = false;
    }
    const bool usedLayer = LayerCount > 0 && Matched == LayerCount;
    // The calls this frame begins with that the last frame began with too.
    int same = 0;
    while (same < ThisCount && same < LastCount && ThisFrame[same].SameAs(LastFrame[same])) ++same;
    if (same >= MinLayerCalls && same == StablePrefix) {
        ++StableFrames;
    } else {
        StablePrefix = same;
        StableFrames = 0;
    }
    // The same bottom three frames running (a camera at rest), and not what the layer holds:
    // composite it, for the frames to come.
    if (StableFrames >= 1 && !(usedLayer && LayerCount == same)) {
        if (Layer && (LayerW != FrameW || LayerH != FrameH)) {
            SDL_DestroyTexture(Layer);
            Layer = nullptr;
        }
        if (!Layer) {
            const Uint32 format = Surface ? Surface->format->format : SDL_GetWindowPixelFormat(Window);
            Layer = SDL_CreateTexture(Sdl, format, SDL_TEXTUREACCESS_TARGET, FrameW, FrameH);
            if (Layer) {
                ++Made;
                LayerW = FrameW;
                LayerH = FrameH;
            }
        }
        if (Layer) {
            SdlDrawCall target;
            target.Type = SdlDrawCall::Kind::Target;
            target.Texture = Layer;
            Emit(target);
            for (int i = 0; i < same; ++i) Emit(ThisFrame[i]);
            target.Texture = nullptr;
            Emit(target);
            if (int(LayerCalls.size()) < same) LayerCalls.resize(std::size_t(same));
            for (int i = 0; i < same; ++i) LayerCalls[i] = ThisFrame[i];
            LayerCount = same;
            ++LayerBuilds;
        }
        StableFrames = 0;
    }
    std::swap(ThisFrame, LastFrame);
    LastCount = ThisCount;
    ThisCount = 0;
    ThisBroken = false;
}

bool SdlRenderBackend::OffFrame(float x0, float y0, float x1, float y1) const {
    // Two pixels to spare: what touches the frame's edge is drawn.
    constexpr float Margin = 2.f;
    return x1 < -Margin || y1 < -Margin || x0 > float(FrameW) + Margin || y0 > float(FrameH) + Margin;
}

void SdlRenderBackend::DropLayer() {
    LayerCount = 0;
    Matching = false;
}

void SdlRenderBackend::ForgetTexture(SDL_Texture* texture) {
    if (!texture) return;
    auto uses = [texture](const std::vector<SdlDrawCall>& calls, int count) {
        for (int i = 0; i < count; ++i)
            if (calls[i].Texture == texture) return i;
        return -1;
    };
    if (Matching) {
        // Held-back calls may use it: send them out now, while it still exists.
        for (int i = 0; i < Matched; ++i) Emit(ThisFrame[i]);
        Matching = false;
    }
    if (uses(LayerCalls, LayerCount) >= 0) DropLayer();
    if (int at = uses(LastFrame, LastCount); at >= 0) LastCount = at;
    if (int at = uses(ThisFrame, ThisCount); at >= 0) {
        ThisCount = at;
        ThisBroken = true;
    }
}

void SdlRenderBackend::Replay(const std::vector<SdlDrawCall>& calls) {
    for (const auto& c : calls) Issue(c);
    SDL_RenderPresent(Sdl);
}

void SdlRenderBackend::BeginFrame(Color clear) {
    FinishFrame(); // a frame drawn without being presented (screenshots)
    if (Window) SyncFrameSize();
    if (++FrameCount % 120 == 0) SweepSized();
    if (LayerCount > 0 && (LayerW != FrameW || LayerH != FrameH)) DropLayer();
    InFrame = true;
    Matched = 0;
    Matching = Software && LayerCount > 0;
    SdlDrawCall c;
    c.Type = SdlDrawCall::Kind::Clear;
    c.Tint = ToSdl(clear);
    SubmitCall(std::move(c));
}

void SdlRenderBackend::Present() {
    FinishFrame();
    SDL_RenderPresent(Sdl);
}

TextureId SdlRenderBackend::AddTexture(SDL_Texture* texture) {
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    ++Made;
    TextureId id;
    if (!FreeSlots.empty()) {
        id = FreeSlots.back();
        FreeSlots.pop_back();
    } else {
        id = TextureId(Textures.size());
        Textures.emplace_back();
    }
    Textures[id] = {texture, w, h};
    return id;
}

SDL_Texture* SdlRenderBackend::Get(TextureId id) const {
    return id > 0 && id < TextureId(Textures.size()) ? Textures[id].Texture : nullptr;
}

TextureId SdlRenderBackend::LoadImage(const std::string& file, std::string* error) {
    SDL_Surface* surface = IMG_Load(file.c_str());
    if (!surface) {
        if (error) *error = std::string("cannot read image ") + file + ": " + IMG_GetError();
        return 0;
    }
    if (!Software) {
        SDL_Texture* texture = SDL_CreateTextureFromSurface(Sdl, surface);
        SDL_FreeSurface(surface);
        if (!texture) {
            if (error) *error = std::string("cannot make a texture of ") + file + ": " + SDL_GetError();
            return 0;
        }
        return AddTexture(texture);
    }
    // In software the texture is the only copy of the pixels: a streaming texture, read back
    // for resized copies. Images without alpha stay without it, as SDL would make them.
    const bool hasAlpha = surface->format->Amask != 0 || SDL_HasColorKey(surface) || surface->format->palette;
    const Uint32 format = hasAlpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888;
    SDL_Surface* pixels = surface->format->format == format ? surface : SDL_ConvertSurfaceFormat(surface, format, 0);
    SDL_Texture* texture =
        pixels ? SDL_CreateTexture(Sdl, format, SDL_TEXTUREACCESS_STREAMING, pixels->w, pixels->h) : nullptr;
    bool ok = texture && SDL_UpdateTexture(texture, nullptr, pixels->pixels, pixels->pitch) == 0;
    bool opaque = true;
    if (ok && hasAlpha) {
        // Opaque images (stage backgrounds) are copied, not blended: much cheaper in software.
        for (int y = 0; y < pixels->h && opaque; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels->pixels) + y * pixels->pitch);
            for (int x = 0; x < pixels->w; ++x)
                if ((row[x] >> 24) != 0xff) {
                    opaque = false;
                    break;
                }
        }
    }
    if (pixels && pixels != surface) SDL_FreeSurface(pixels);
    SDL_FreeSurface(surface);
    if (!ok) {
        if (error) *error = std::string("cannot make a texture of ") + file + ": " + SDL_GetError();
        if (texture) SDL_DestroyTexture(texture);
        return 0;
    }
    const TextureId id = AddTexture(texture);
    Textures[id].Readable = true;
    Textures[id].Opaque = opaque;
    return id;
}

SDL_Surface* SdlRenderBackend::ReadPixels(TextureId texture) {
    SDL_Texture* t = Get(texture);
    if (!t || !Textures[texture].Readable) return nullptr;
    Uint32 format = 0;
    int w = 0, h = 0;
    SDL_QueryTexture(t, &format, nullptr, &w, &h);
    void* pixels = nullptr;
    int pitch = 0;
    // The software renderer hands out the texture's own surface and keeps nothing locked.
    if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return nullptr;
    SDL_UnlockTexture(t);
    return SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, format);
}

TextureId SdlRenderBackend::Sized(const SizedKey& key) {
    if (key.W <= 0 || key.H <= 0 || key.W > 4096 || key.H > 4096) return 0;
    auto& entry = SizedCopies[key];
    const bool lastFrameToo = entry.LastFrame == FrameCount - 1;
    entry.LastFrame = FrameCount;
    if (entry.Copy) return entry.Copy;
    // Only sizes asked for again are worth a copy (an image being resized every frame is not).
    // A large copy costs milliseconds: it waits for the size to hold two frames running, so
    // a camera zooming out through the sizes it zoomed in through does not make one a frame.
    constexpr long long LargeCopyPixels = 512 * 512;
    const int outW = key.Border == -1 ? key.Part.w : key.W, outH = key.Border == -1 ? key.Part.h : key.H;
    if (++entry.Requests < 2) return 0;
    if ((long long)outW * outH > LargeCopyPixels && !lastFrameToo) return 0;
    SDL_Texture* t = SDL_CreateTexture(Sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, outW, outH);
    if (!t) return 0;
    void* pixels = nullptr;
    int pitch = 0;
    SDL_Surface* out = nullptr;
    if (SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
        out = SDL_CreateRGBSurfaceWithFormatFrom(pixels, outW, outH, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
        const bool ok = out && FillSized(key, *out);
        SDL_UnlockTexture(t);
        if (out) SDL_FreeSurface(out);
        if (!ok) out = nullptr;
    }
    if (!out) {
        SDL_DestroyTexture(t);
        return 0;
    }
    entry.Copy = AddTexture(t);
    entry.Bytes = (long long)outW * outH * 4;
    SizedTotal += entry.Bytes;
    Textures[entry.Copy].Opaque = key.Texture != 0 && key.Border < 0 && Textures[key.Texture].Opaque;
    const TextureId copy = entry.Copy;
    TrimSized();
    return copy;
}

bool SdlRenderBackend::FillSized(const SizedKey& key, SDL_Surface& out) {
    if (key.Texture == 0) {
        // A white rounded-rectangle mask with soft edges, tinted when drawn.
        auto* px = static_cast<Uint32*>(out.pixels);
        const float hw = key.W / 2.f, hh = key.H / 2.f, r = std::min({key.Radius, hw, hh});
        for (int y = 0; y < key.H; ++y) {
            for (int x = 0; x < key.W; ++x) {
                const float qx = std::fabs(x + 0.5f - hw) - (hw - r), qy = std::fabs(y + 0.5f - hh) - (hh - r);
                const float outside = std::sqrt(std::max(qx, 0.f) * std::max(qx, 0.f) + std::max(qy, 0.f) * std::max(qy, 0.f));
                const float d = outside + std::min(std::max(qx, qy), 0.f) - r;
                const Uint8 a = Uint8(std::lround(Clamp01(0.5f - d) * 255.f));
                px[y * (out.pitch / 4) + x] = (Uint32(a) << 24) | 0xffffffu;
            }
        }
        return true;
    }
    SDL_Surface* src = ReadPixels(key.Texture);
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

void SdlRenderBackend::DropSized(std::map<SizedKey, SizedCopy>::iterator it) {
    if (it->second.Copy) DestroyTexture(it->second.Copy);
    SizedTotal -= it->second.Bytes;
    SizedCopies.erase(it);
}

void SdlRenderBackend::SweepSized() {
    for (auto it = SizedCopies.begin(); it != SizedCopies.end();) {
        auto next = std::next(it);
        if (FrameCount - it->second.LastFrame > 120) DropSized(it);
        it = next;
    }
}

void SdlRenderBackend::TrimSized() {
    while (SizedTotal > SizedBudgetBytes) {
        auto oldest = SizedCopies.end();
        for (auto it = SizedCopies.begin(); it != SizedCopies.end(); ++it)
            if (it->second.Copy && it->second.LastFrame < FrameCount &&
                (oldest == SizedCopies.end() || it->second.LastFrame < oldest->second.LastFrame))
                oldest = it;
        if (oldest == SizedCopies.end()) return; // all drawn this frame
        DropSized(oldest);
    }
}

int SdlRenderBackend::SizedCount() const {
    int n = 0;
    for (const auto& [key, entry] : SizedCopies) n += entry.Copy != 0;
    return n;
}

void SdlRenderBackend::DrawNineSlice(TextureId texture, float border, const Rect& dest, float scale, Color tint) {
    if (Software && Get(texture) && Textures[texture].Readable) {
        const int x0 = int(std::lround(dest.X)), y0 = int(std::lround(dest.Y));
        const int w = int(std::lround(dest.X + dest.W)) - x0, h = int(std::lround(dest.Y + dest.H)) - y0;
        const int drawnBorder = int(std::lround(border * scale));
        if (TextureId copy = Sized({texture, w, h, drawnBorder, border, {}})) {
            DrawTexture(copy, nullptr, {float(x0), float(y0), float(w), float(h)}, 0.f, {}, false, false, tint);
            return;
        }
    }
    RenderBackend::DrawNineSlice(texture, border, dest, scale, tint);
}

void SdlRenderBackend::FillRoundedRect(const Rect& dest, float radius, Color color) {
    if (Software) {
        const int x0 = int(std::lround(dest.X)), y0 = int(std::lround(dest.Y));
        const int w = int(std::lround(dest.X + dest.W)) - x0, h = int(std::lround(dest.Y + dest.H)) - y0;
        if (TextureId mask = Sized({0, w, h, -2, std::round(radius * 4.f) / 4.f, {}})) {
            DrawTexture(mask, nullptr, {float(x0), float(y0), float(w), float(h)}, 0.f, {}, false, false, color);
            return;
        }
    }
    RenderBackend::FillRoundedRect(dest, radius, color);
}

TTF_Font* SdlRenderBackend::Font(bool bold, int pixelSize, std::string* error) {
    if (!TtfStarted) {
        if (error) *error = FontError;
        return nullptr;
    }
    auto key = std::make_pair(bold, pixelSize);
    if (auto it = Fonts.find(key); it != Fonts.end()) return it->second;
    const std::string file = FontFile(bold);
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) {
        if (error)
            *error = "cannot open the game's font " + file + " (" + TTF_GetError() +
                     "); install fonts-dejavu-core or ship it under resources/Fonts";
        return nullptr;
    }
    Fonts[key] = font;
    return font;
}

TextureId SdlRenderBackend::CreateText(const std::string& text, const TextStyle& style, std::string* error) {
    if (text.empty()) return 0;
    TTF_Font* font = Font(style.Bold, std::max(1, style.PixelSize), error);
    if (!font) return 0;
    TTF_SetFontWrappedAlign(font, style.Align == 0 ? TTF_WRAPPED_ALIGN_LEFT
                                  : style.Align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                     : TTF_WRAPPED_ALIGN_CENTER);
    auto render = [&](TTF_Font* f, Color c) {
        SDL_Color col{c.R, c.G, c.B, 255};
        return style.WrapWidth > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), col, Uint32(style.WrapWidth))
                                   : TTF_RenderUTF8_Blended(f, text.c_str(), col);
    };
    SDL_Surface* fill = render(font, style.Fill);
    if (!fill) {
        if (error) *error = std::string("cannot draw text: ") + TTF_GetError();
        return 0;
    }
    if (style.OutlinePixels > 0 && style.Outline.A > 0) {
        TTF_SetFontOutline(font, style.OutlinePixels);
        SDL_Surface* outline = render(font, style.Outline);
        TTF_SetFontOutline(font, 0);
        if (outline) {
            SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
            SDL_Rect at{style.OutlinePixels, style.OutlinePixels, fill->w, fill->h};
            SDL_BlitSurface(fill, nullptr, outline, &at);
            SDL_FreeSurface(fill);
            fill = outline;
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(Sdl, fill);
    SDL_FreeSurface(fill);
    if (!texture) {
        if (error) *error = std::string("cannot make a text texture: ") + SDL_GetError();
        return 0;
    }
    return AddTexture(texture);
}

TextureId SdlRenderBackend::CreatePixelTexture(int width, int height) {
    SDL_Texture* t = SDL_CreateTexture(Sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (t) PixelTextures.push_back(t);
    return t ? AddTexture(t) : 0;
}

bool SdlRenderBackend::UpdatePixels(TextureId texture, const std::uint8_t* rgba, int pitch) {
    SDL_Texture* t = Get(texture);
    return t && SDL_UpdateTexture(t, nullptr, rgba, pitch) == 0;
}

void SdlRenderBackend::DestroyTexture(TextureId texture) {
    if (SDL_Texture* t = Get(texture)) {
        ForgetTexture(t);
        std::erase(PixelTextures, t);
        SDL_DestroyTexture(t);
        if (Textures[texture].Readable) {
            // Its resized copies go with it.
            for (auto it = SizedCopies.begin(); it != SizedCopies.end();) {
                auto next = std::next(it);
                if (it->first.Texture == texture) DropSized(it);
                it = next;
            }
        }
        Textures[texture] = {};
        FreeSlots.push_back(texture);
        if (texture == Dot) Dot = 0;
    }
}

Vec2 SdlRenderBackend::TextureSize(TextureId texture) const {
    if (!Get(texture)) return {};
    return {float(Textures[texture].W), float(Textures[texture].H)};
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
    SDL_Texture* t = SDL_CreateTextureFromSurface(Sdl, s);
    SDL_FreeSurface(s);
    Dot = t ? AddTexture(t) : 0;
    return Dot;
}

void SdlRenderBackend::DrawTexture(TextureId texture, const Rect* source, const Rect& dest, float angle, Vec2 centre,
                                   bool flipX, bool flipY, Color tint) {
    SDL_Texture* t = Get(texture);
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
    if (Software && !source && Textures[texture].Readable) {
        const int x0 = int(std::lround(dest.X)), y0 = int(std::lround(dest.Y));
        const int w = int(std::lround(dest.X + dest.W)) - x0, h = int(std::lround(dest.Y + dest.H)) - y0;
        if ((w != Textures[texture].W || h != Textures[texture].H)) {
            // A copy never holds more than the frame: one larger than it (a stage zoomed in on)
            // keeps just the part on the frame; turned, SDL resizes it as it draws.
            SDL_Rect part{0, 0, w, h}; // in the copy, unmirrored
            SDL_Rect shown{0, 0, w, h}; // in the image as drawn
            const bool straight = std::fmod(std::fabs(angle), 360.f) <= 1e-3f;
            const bool larger = (long long)w * h > (long long)FrameW * FrameH;
            if (larger && straight) {
                // Cut only across the sides longer than the frame's, so an image that bobs or
                // sways along its shorter side keeps one copy.
                const bool cutX = w > FrameW, cutY = h > FrameH;
                const int sx0 = cutX ? std::clamp(-x0, 0, w) : 0, sy0 = cutY ? std::clamp(-y0, 0, h) : 0;
                const int sx1 = cutX ? std::clamp(FrameW - x0, 0, w) : w, sy1 = cutY ? std::clamp(FrameH - y0, 0, h) : h;
                shown = {sx0, sy0, sx1 - sx0, sy1 - sy0};
                part = {flipX ? w - sx1 : sx0, flipY ? h - sy1 : sy0, shown.w, shown.h};
            }
            if (part.w > 0 && part.h > 0 && (!larger || straight)) {
                if (TextureId copy = Sized({texture, w, h, -1, 0.f, part})) {
                    t = Textures[copy].Texture;
                    d = {float(x0 + shown.x), float(y0 + shown.y), float(shown.w), float(shown.h)};
                    centre = {centre.X * float(w) / std::max(1e-3f, dest.W) - float(shown.x),
                              centre.Y * float(h) / std::max(1e-3f, dest.H) - float(shown.y)};
                }
            }
        }
    }
    SdlDrawCall c;
    c.Type = SdlDrawCall::Kind::Copy;
    c.Texture = t;
    const bool rotated = std::fmod(std::fabs(angle), 360.f) > 1e-3f;
    if (Textures[texture].Opaque && tint.A == 255 && !rotated) c.Blend = SDL_BLENDMODE_NONE;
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
    SubmitCall(std::move(c));
}

void SdlRenderBackend::FillRect(const Rect& dest, Color color) {
    SdlDrawCall c;
    c.Type = SdlDrawCall::Kind::Fill;
    c.Dest = {dest.X, dest.Y, dest.W, dest.H};
    c.Tint = ToSdl(color);
    SubmitCall(std::move(c));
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
    c.Texture = Get(texture);
    c.Vertices.reserve(vertices.size());
    for (const auto& v : vertices)
        c.Vertices.push_back({{v.Position.X, v.Position.Y}, ToSdl(v.Tint), {v.UV.X, v.UV.Y}});
    c.Indices = indices;
    SubmitCall(std::move(c));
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
    SubmitCall(std::move(c));
}

std::string SdlRenderBackend::SavePng(const std::string& file) {
    FinishFrame();
    if (auto parent = FileSystem::Parent(file); !parent.empty()) (void)FileSystem::CreateDirectories(parent);
    if (Surface) {
        if (IMG_SavePNG(Surface, file.c_str()) != 0) return "cannot write " + file + ": " + IMG_GetError();
        return "";
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, FrameW, FrameH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return std::string("cannot make a screenshot surface: ") + SDL_GetError();
    std::string error;
    if (SDL_RenderReadPixels(Sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0)
        error = std::string("cannot read the frame: ") + SDL_GetError();
    else if (IMG_SavePNG(s, file.c_str()) != 0)
        error = "cannot write " + file + ": " + IMG_GetError();
    SDL_FreeSurface(s);
    return error;
}

void SdlRenderBackend::ToggleFullscreen() {
    if (!Window) return;
    const bool full = (SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SyncFrameSize();
}

} // namespace engine
