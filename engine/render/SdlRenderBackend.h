#pragma once
// SDL2's renderer as a drawing backend: in a window (accelerated when the machine has it,
// SDL's software renderer otherwise) or, for headless frames, SDL's software renderer
// drawing into an off-screen surface, which needs no display at all. Images come through
// SDL2_image, text through SDL2_ttf with DejaVu Sans.
//
// The calls a frame makes can be recorded and issued again straight to SDL, which is how
// the benchmark measures the engine's own cost on top of SDL's.
#include "engine/render/RenderBackend.h"

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

// One SDL call of a frame, as the backend issued it.
struct SdlDrawCall {
    enum class Kind { Clear, Copy, Fill, Geometry, Clip } Type = Kind::Copy;
    SDL_Texture* Texture = nullptr;
    bool HasSource = false;
    SDL_Rect Source{};
    SDL_FRect Dest{};
    double Angle = 0;
    SDL_FPoint Centre{};
    SDL_RendererFlip Flip = SDL_FLIP_NONE;
    SDL_Color Tint{255, 255, 255, 255};
    std::vector<SDL_Vertex> Vertices;
    std::vector<int> Indices;
    bool HasClip = false;
    SDL_Rect ClipRect{};
};

class SdlRenderBackend final : public RenderBackend {
public:
    // `offscreen` draws into a surface with the software renderer (headless frames).
    explicit SdlRenderBackend(bool offscreen);
    ~SdlRenderBackend() override;

    bool Init(const RenderSettings& settings, std::string* error) override;
    void PollEvents(Engine& engine) override;
    int Width() const override { return FrameW; }
    int Height() const override { return FrameH; }

    void BeginFrame(Color clear) override;
    void Present() override;

    TextureId LoadImage(const std::string& file, std::string* error) override;
    TextureId CreateText(const std::string& text, const TextStyle& style, std::string* error) override;
    TextureId CreatePixelTexture(int width, int height) override;
    bool UpdatePixels(TextureId texture, const std::uint8_t* rgba, int pitch) override;
    void DestroyTexture(TextureId texture) override;
    Vec2 TextureSize(TextureId texture) const override;
    TextureId SoftDot() override;

    void DrawTexture(TextureId texture, const Rect* source, const Rect& dest, float angle, Vec2 centre, bool flipX,
                     bool flipY, Color tint) override;
    void FillRect(const Rect& dest, Color color) override;
    void DrawGeometry(TextureId texture, const std::vector<Vertex>& vertices, const std::vector<int>& indices) override;
    void SetClip(const Rect* clip) override;

    std::string SavePng(const std::string& file) override;
    void ToggleFullscreen() override;
    bool KeepsFrame() const override { return Offscreen; }

    // Recording of the SDL calls (benchmarks): every call after StartRecording is kept.
    void StartRecording() { Recording = true; Recorded.clear(); }
    std::vector<SdlDrawCall> StopRecording() { Recording = false; return std::move(Recorded); }
    // Issues recorded calls straight to SDL and presents.
    void Replay(const std::vector<SdlDrawCall>& calls);

    SDL_Renderer* Renderer() const { return Sdl; }
    bool IsSoftware() const { return Software; }

private:
    struct TextureSlot {
        SDL_Texture* Texture = nullptr;
        int W = 0, H = 0;
    };
    TTF_Font* Font(bool bold, int pixelSize, std::string* error);
    TextureId AddTexture(SDL_Texture* texture);
    SDL_Texture* Get(TextureId id) const;
    void SyncFrameSize();
    void Issue(const SdlDrawCall& call);

    bool Offscreen;
    bool Software = false;
    bool TtfStarted = false, ImgStarted = false, VideoStarted = false;
    SDL_Window* Window = nullptr;
    SDL_Surface* Surface = nullptr;
    SDL_Renderer* Sdl = nullptr;
    int FrameW = 0, FrameH = 0;
    std::vector<TextureSlot> Textures{TextureSlot{}}; // slot 0 is "none"
    std::vector<TextureId> FreeSlots;
    std::map<std::pair<bool, int>, TTF_Font*> Fonts;
    std::string FontError;
    TextureId Dot = 0;
    bool Recording = false;
    std::vector<SdlDrawCall> Recorded;
};

} // namespace engine
