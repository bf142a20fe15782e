#pragma once
// What the renderer needs from a drawing backend: textures (images, text, run-time
// pixels) and a handful of primitives in frame pixels (origin top-left, y down). The SDL
// backend (SdlRenderBackend.h) draws; the null backend draws nothing and needs no SDL.
#include "engine/core/Result.h"
#include "engine/core/Math.h"
#include "engine/render/ColoredText.h"
#include "engine/render/RenderSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Engine;
struct DecodedArt; // ImageDecode.h

using TextureId = int; // 0 is "no texture"

struct Vertex {
    Vec2 Position; // frame pixels
    Color Tint{};
    Vec2 UV; // 0..1 over the texture
};

struct TextStyle {
    bool Bold = true;
    int PixelSize = 32;
    Color Fill{};
    Color Outline = Color::Rgba(0, 0, 0, 0);
    int OutlinePixels = 0;
    int WrapWidth = 0; // 0: one line
    int Align = 1;     // 0 left, 1 centre, 2 right (wrapped lines)
    std::vector<ColorRun> Runs; // stretches in colours of their own (ColoredText.h)
    bool operator==(const TextStyle&) const = default;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Fails with the reason when the backend cannot start.
    virtual Status Init(const RenderSettings& settings) = 0;
    // False for the null backend: nothing is drawn, so the renderer skips the frame.
    virtual bool DrawsFrames() const { return true; }
    virtual void PollEvents(Engine& /*engine*/) {}
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    virtual void BeginFrame(Color clear) = 0;
    virtual void Present() = 0;

    // Textures. An image file (PNG or JPEG); fails with the reason when it cannot be read.
    // A backend that draws nothing hands back 0.
    virtual Result<TextureId> LoadImage(const std::string& file) = 0;
    // The same from an image already decoded (read ahead off the frame); it takes the pixels.
    virtual Result<TextureId> LoadDecoded(DecodedArt&& /*art*/, const std::string& /*file*/) { return TextureId{0}; }
    // Text drawn into a texture; 0 for an empty text or a backend that draws nothing.
    virtual Result<TextureId> CreateText(const std::string& text, const TextStyle& style) = 0;
    // A texture whose RGBA pixels are replaced at run time (video frames).
    virtual TextureId CreatePixelTexture(int width, int height) = 0;
    virtual bool UpdatePixels(TextureId texture, const std::uint8_t* rgba, int pitch) = 0;
    virtual void DestroyTexture(TextureId texture) = 0;
    virtual Vec2 TextureSize(TextureId texture) const = 0;
    // A soft round dot (particles without a sprite).
    virtual TextureId SoftDot() = 0;

    // Draws. `angle` is clockwise degrees on screen around `centre` (relative to dst).
    virtual void DrawTexture(TextureId texture, const Rect* source, const Rect& dest, float angle, Vec2 centre,
                             bool flipX, bool flipY, Color tint) = 0;
    virtual void FillRect(const Rect& dest, Color color) = 0;
    // Triangles; texture 0 draws plain colours.
    virtual void DrawGeometry(TextureId texture, const std::vector<Vertex>& vertices,
                              const std::vector<int>& indices) = 0;
    virtual void SetClip(const Rect* clip) = 0;
    // A nine-sliced image (see ImageGeometry::NineSlice) and a plain rounded rectangle.
    // The defaults draw them piece by piece; a backend may draw them from cached textures.
    virtual void DrawNineSlice(TextureId texture, float border, const Rect& dest, float scale, Color tint);
    virtual void FillRoundedRect(const Rect& dest, float radius, Color color);

    // Writes the current frame as a PNG.
    virtual Status SavePng(const std::string& file) = 0;
    virtual void ToggleFullscreen() {}
    // True when the frame drawn last is still readable after Present (off-screen frames).
    virtual bool KeepsFrame() const { return true; }
    // Bytes held by the backend's own copies of images (resized copies, layers): they share
    // the renderer's image budget with the decoded images.
    virtual long long CopyBytes() const { return 0; }
};

// Draws nothing, needs nothing; the frame size is the configured one.
class NullRenderBackend final : public RenderBackend {
public:
    Status Init(const RenderSettings& settings) override {
        W = settings.Width;
        H = settings.Height;
        return {};
    }
    bool DrawsFrames() const override { return false; }
    int Width() const override { return W; }
    int Height() const override { return H; }
    void BeginFrame(Color) override {}
    void Present() override {}
    Result<TextureId> LoadImage(const std::string&) override { return TextureId{0}; }
    Result<TextureId> CreateText(const std::string&, const TextStyle&) override { return TextureId{0}; }
    TextureId CreatePixelTexture(int, int) override { return 0; }
    bool UpdatePixels(TextureId, const std::uint8_t*, int) override { return false; }
    void DestroyTexture(TextureId) override {}
    Vec2 TextureSize(TextureId) const override { return {}; }
    TextureId SoftDot() override { return 0; }
    void DrawTexture(TextureId, const Rect*, const Rect&, float, Vec2, bool, bool, Color) override {}
    void FillRect(const Rect&, Color) override {}
    void DrawGeometry(TextureId, const std::vector<Vertex>&, const std::vector<int>&) override {}
    void SetClip(const Rect*) override {}
    Status SavePng(const std::string&) override { return Fail("this run draws nothing (--no-render)"); }

private:
    int W = 1280, H = 720;
};

} // namespace engine
