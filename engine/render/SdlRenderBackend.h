#pragma once
// SDL2's renderer as a drawing backend, in a window or off-screen (SdlWindow.h). Images come
// through SDL2_image, text through SDL2_ttf (FontCache.h). With the software renderer,
// images drawn at a steady size are drawn from resized copies (ResizedImageCache.h), and
// the bottom of the frame that stays the same is drawn once into a layer
// (LayerCompositor.h). Every call goes out through a recorder (DrawCallRecorder.h), which
// is how the benchmarks measure the engine's own cost on top of SDL's.
#include "engine/render/DrawCallRecorder.h"
#include "engine/render/FontCache.h"
#include "engine/render/LayerCompositor.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/ResizedImageCache.h"
#include "engine/render/RowBands.h"
#include "engine/render/SdlDrawCall.h"
#include "engine/render/SdlTextureTable.h"
#include "engine/render/SdlWindow.h"

#include <SDL.h>

#include <future>
#include <string>
#include <vector>

namespace engine {

class SdlRenderBackend final : public RenderBackend {
public:
    // `offscreen` draws into a surface with the software renderer (headless frames).
    explicit SdlRenderBackend(bool offscreen);
    ~SdlRenderBackend() override;

    Status Init(const RenderSettings& settings) override;
    void PollEvents(Engine& engine) override;
    int Width() const override { return Frame.Width(); }
    int Height() const override { return Frame.Height(); }

    void BeginFrame(Color clear) override;
    void Present() override;

    Result<TextureId> LoadImage(const std::string& file) override;
    Result<TextureId> LoadDecoded(DecodedArt&& art, const std::string& file) override;
    Result<TextureId> CreateText(const std::string& text, const TextStyle& style) override;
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

    Status SavePng(const std::string& file) override;
    void ToggleFullscreen() override;
    bool KeepsFrame() const override { return Offscreen; }
    long long CopyBytes() const override { return Resized.Bytes(); }

    // Recording of the SDL calls (benchmarks): every call after StartRecording is kept.
    void StartRecording() { Recorder.Start(); }
    std::vector<SdlDrawCall> StopRecording() { return Recorder.Stop(); }
    // Issues recorded calls straight to SDL and presents.
    void Replay(const std::vector<SdlDrawCall>& calls) { Recorder.Replay(calls); }
    // Issues recorded calls again the way the backend draws a frame, own blits and all
    // (tests hold it against Replay and against other thread counts).
    void Redraw(const std::vector<SdlDrawCall>& calls) { Recorder.Redraw(calls); }
    // The frame drawn so far, as ARGB8888 rows of Width() pixels (tests).
    std::vector<std::uint32_t> FramePixels() const;

    // SDL's renderer, for callers that use it straight: what the backend has held back is
    // drawn first, so what they read or draw lands on the frame as drawn so far.
    SDL_Renderer* Renderer() const {
        Recorder.Flush();
        return Frame.Renderer();
    }
    // Image draws onto the software frame by the backend itself (on by default; off leaves
    // every one to SDL, to compare).
    void SetOwnBlits(bool on) { Recorder.SetOwnBlits(on); }
    // Runs of the backend's own draws held back and drawn together row by row (on by
    // default; off draws each as it comes, to compare).
    void SetHeldDraws(bool on) { Recorder.SetHolding(on); }
    // Threads that share out the rows of large software draws (RowBands.h; 1 draws every
    // one on the calling thread). The process shares one pool; set it between frames.
    static void SetDrawThreads(int threads) { RowBands::Shared().SetThreads(threads); }
    static int DrawThreads() { return RowBands::Shared().Threads(); }
    // Textures made so far: images, text, resized copies, run-time pixels, layers (benchmarks).
    int TexturesMade() const { return Textures.Made() + Layer.TexturesMade(); }
    // The steady-bottom layer is on by default; off draws every call as it comes (tests).
    void SetLayerCaching(bool on) { Layer.SetEnabled(on); }
    // Resized copies kept, and their bytes (tests, benchmarks).
    int SizedCount() const { return Resized.Count(); }
    long long SizedBytes() const { return Resized.Bytes(); }
    // Most bytes resized copies may hold; the least recently drawn go first (tests).
    void SetSizedBudget(long long bytes) { Resized.SetBudget(bytes); }
    // How often the steady bottom of the frame has been composited into its layer (benchmarks).
    int LayersBuilt() const { return Layer.Builds(); }

private:
    // True when a box in frame pixels lies wholly outside the frame.
    bool OffFrame(float x0, float y0, float x1, float y1) const;
    // The part of an unturned image larger than the frame that reaches the frame: where it is
    // drawn and which source pixels it takes. False when none of it shows.
    bool CropToFrame(TextureId texture, const Rect& dest, bool flipX, bool flipY, Rect& drawn, Rect& source) const;

    bool Offscreen;
    // Declared in the order they need each other; destroyed the other way round, so the
    // renderer outlives every texture.
    SdlWindow Frame;
    DrawCallRecorder Recorder{Frame};
    SdlTextureTable Textures;
    FontCache Fonts;
    LayerCompositor Layer{Frame, Recorder};
    ResizedImageCache Resized;
    TextureId Dot = 0;
    // A software window's pixels are mapped in on first touch (some 900 pages at 1280x720,
    // 4 ms of the first frame's clear): a thread has them mapped in while the game sets up.
    std::future<void> WindowPagesMapped;
};

} // namespace engine
