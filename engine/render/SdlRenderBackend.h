#pragma once
// SDL2's renderer as a drawing backend: in a window (accelerated when the machine has it,
// SDL's software renderer otherwise) or, for headless frames, SDL's software renderer
// drawing into an off-screen surface, which needs no display at all. Images come through
// SDL2_image, text through SDL2_ttf with DejaVu Sans.
//
// With the software renderer, the bottom of the frame that stays the same frame after frame
// (a stage backdrop, its crowd and table while the camera holds still) is drawn once into a
// layer and the layer copied without blending after that: see SubmitCall.
//
// The calls a frame makes can be recorded and issued again straight to SDL, which is how
// the benchmark measures the engine's own cost on top of SDL's.
#include "engine/render/RenderBackend.h"

#include <SDL.h>

#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

// One SDL call of a frame, as the backend issued it.
struct SdlDrawCall {
    // Target: draw into Texture from now on (null: the frame).
    enum class Kind { Clear, Copy, Fill, Geometry, Clip, Target } Type = Kind::Copy;
    SDL_Texture* Texture = nullptr;
    bool HasSource = false;
    SDL_Rect Source{};
    SDL_FRect Dest{};
    double Angle = 0;
    SDL_FPoint Centre{};
    SDL_RendererFlip Flip = SDL_FLIP_NONE;
    SDL_Color Tint{255, 255, 255, 255};
    SDL_BlendMode Blend = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> Vertices;
    std::vector<int> Indices;
    bool HasClip = false;
    SDL_Rect ClipRect{};
    // Same call, same pixels (given the same texture contents).
    bool SameAs(const SdlDrawCall& o) const;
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
    void DrawNineSlice(TextureId texture, float border, const Rect& dest, float scale, Color tint) override;
    void FillRoundedRect(const Rect& dest, float radius, Color color) override;

    std::string SavePng(const std::string& file) override;
    void ToggleFullscreen() override;
    bool KeepsFrame() const override { return Offscreen; }

    // Recording of the SDL calls (benchmarks): every call after StartRecording is kept.
    void StartRecording() { Recording = true; Recorded.clear(); }
    std::vector<SdlDrawCall> StopRecording() { Recording = false; return std::move(Recorded); }
    // Issues recorded calls straight to SDL and presents.
    void Replay(const std::vector<SdlDrawCall>& calls);

    SDL_Renderer* Renderer() const { return Sdl; }
    // Textures made so far: images, text, resized copies, run-time pixels (benchmarks).
    int TexturesMade() const { return Made; }
    // The steady-bottom layer is on by default; off draws every call as it comes (tests).
    void SetLayerCaching(bool on) {
        LayerOn = on;
        if (!on) DropLayer();
    }
    // Resized copies kept, and their bytes (tests, benchmarks).
    int SizedCount() const;
    long long SizedBytes() const { return SizedTotal; }
    // Most bytes resized copies may hold; the least recently drawn go first (tests).
    void SetSizedBudget(long long bytes) { SizedBudgetBytes = bytes; }
    // How often the steady bottom of the frame has been composited into its layer (benchmarks).
    int LayersBuilt() const { return LayerBuilds; }
    bool IsSoftware() const { return Software; }

private:
    struct TextureSlot {
        SDL_Texture* Texture = nullptr;
        int W = 0, H = 0;
        // Images whose pixels can be read back for resized copies (software rendering only:
        // a streaming texture is a plain surface there, so no second copy is kept).
        bool Readable = false;
        bool Opaque = false; // no transparent pixel: copied without blending
    };
    // SDL's software renderer blends unscaled images much faster than it scales them while
    // blending, so images drawn at the same size frame after frame get a copy at that size.
    // A copy larger than the frame (a stage zoomed in on) keeps only the part on the frame.
    struct SizedKey {
        TextureId Texture;
        int W, H, Border; // Border: nine-slice border in frame pixels, -1 for a plain resize
        float Radius;     // rounded-rectangle masks (Texture 0)
        SDL_Rect Part{};  // plain resizes: the part of the W x H copy kept (all of it: 0,0,W,H)
        bool operator<(const SizedKey& o) const {
            return std::tie(Texture, W, H, Border, Radius, Part.x, Part.y, Part.w, Part.h) <
                   std::tie(o.Texture, o.W, o.H, o.Border, o.Radius, o.Part.x, o.Part.y, o.Part.w, o.Part.h);
        }
    };
    struct SizedCopy {
        TextureId Copy = 0;
        long long Bytes = 0;
        long long LastFrame = 0;
        int Requests = 0;
    };
    TextureId Sized(const SizedKey& key);
    bool FillSized(const SizedKey& key, SDL_Surface& out);
    void SweepSized();
    // Drops the least recently drawn copies (none drawn this frame) while copies hold more
    // than SizedBudgetBytes.
    void TrimSized();
    void DropSized(std::map<SizedKey, SizedCopy>::iterator it);
    // The pixels of a readable image as a surface over the texture's own memory (free it
    // with SDL_FreeSurface; the pixels stay the texture's); null when unreadable.
    SDL_Surface* ReadPixels(TextureId texture);
    TTF_Font* Font(bool bold, int pixelSize, std::string* error);
    TextureId AddTexture(SDL_Texture* texture);
    SDL_Texture* Get(TextureId id) const;
    void SyncFrameSize();
    void Issue(const SdlDrawCall& call);
    // Issues a call (and keeps it when recording).
    void Emit(const SdlDrawCall& call);
    // Every draw of a frame comes through here: held back while it repeats the cached
    // layer's calls, issued otherwise.
    void SubmitCall(SdlDrawCall&& call);
    // Ends the frame's layer work: issues calls still held back, and composites a bottom
    // that has been the same for a few frames into the layer.
    void FinishFrame();
    void DropLayer();
    void ForgetTexture(SDL_Texture* texture); // destroyed or changed: no call using it may match
    bool Layerable(const SdlDrawCall& call) const;
    // True when a box in frame pixels lies wholly outside the frame.
    bool OffFrame(float x0, float y0, float x1, float y1) const;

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
    std::map<SizedKey, SizedCopy> SizedCopies;
    long long SizedTotal = 0;
    // Copies of the stage, its crowd swaying between two or three sizes, the fighters' limbs
    // and the panels fit with room to spare; more is what a camera move leaves behind.
    long long SizedBudgetBytes = 24ll << 20;
    long long FrameCount = 0;
    int Made = 0;
    // The layer: its texture, the calls composited into it, and this and the last frame's
    // first calls (compared to find the bottom that stays the same).
    static constexpr int MaxLayerCalls = 48;
    static constexpr int MinLayerCalls = 3; // the clear and at least two draws
    SDL_Texture* Layer = nullptr;
    int LayerW = 0, LayerH = 0;
    std::vector<SdlDrawCall> LayerCalls;
    int LayerCount = 0;      // calls in the layer; 0: none
    std::vector<SdlDrawCall> ThisFrame, LastFrame;
    int ThisCount = 0, LastCount = 0;
    int Matched = 0;         // calls of this frame that repeat the layer's so far (held back)
    bool Matching = false;   // this frame may still start with the layer
    bool InFrame = false;
    bool ThisBroken = false; // a call that cannot go into a layer ended this frame's candidates
    int StablePrefix = 0, StableFrames = 0;
    std::vector<SDL_Texture*> PixelTextures; // replaced at run time: never in a layer
    int LayerBuilds = 0;
    bool LayerOn = true;
    bool Recording = false;
    std::vector<SdlDrawCall> Recorded;
};

} // namespace engine
