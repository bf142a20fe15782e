#pragma once
// Draws the object world every frame, generically: the main camera's view of every
// SpriteRenderer, ShapeRenderer and ParticleSystem in sorting order, then on top the draw
// items handed over by the run's DrawItemSource (the UI), by layer. The backend is SDL2's renderer in a window, SDL's
// software renderer for headless frames (so screenshots work everywhere), or nothing at
// all for pure-logic runs. Textures are made once per image, text textures only when the
// text changes.
#include "engine/core/Result.h"
#include "engine/app/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/ImageDecode.h"

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

enum class RenderMode {
    None,     // nothing drawn, no SDL (unit tests, balance runs)
    Headless, // software renderer into an off-screen frame (screenshots)
    Window,   // a window, accelerated when available
};

struct RenderSettings {
    RenderMode Mode = RenderMode::None;
    int Width = 1280, Height = 720;
    std::string Title{}; // the window's, from the game's description
    bool VSync = true; // windowed only
    // Headless frames are drawn only when a screenshot asks for one (same picture, no cost
    // otherwise); true draws every frame.
    bool DrawEveryHeadlessFrame = false;
    // Most bytes decoded images and their resized copies may hold together. Past it the
    // images drawn least recently (none drawn within the last second) are let go and decoded
    // again when next drawn, so the game's memory is set by this, not by how much art it has.
    // A whole duel's art with its resized copies is about 50 MB at 1280x720, and a change of
    // fighter between duels brings another fighter's art on top. At 40 MiB the faces and
    // effects that show only at a slap, and the fighter just left, are let go and decoded
    // again (about 85 times in three duels against 15 at 48 MiB), which keeps a windowed
    // level of three duels with two fighter changes near 91 MB at 1280x720 (100 MB at
    // 48 MiB) at no measurable cost to the median or p95 frame. Much less would decode them
    // again at every slap.
    long long ImageBudgetBytes = 40ll << 20;
    // Sprites the first frames draw (the first scene's art), read ahead off the frame while
    // the window opens.
    std::vector<std::string> FirstArt{};
};

class RenderBackend; // SDL or null: RenderBackend.h, SdlRenderBackend.h
struct DrawItem;     // DrawItem.h
class Component;    // engine/object
class World;

class RenderSystem : public EngineSystem {
public:
    explicit RenderSystem(RenderSettings settings);
    ~RenderSystem() override;
    // Fails with the reason when the window or renderer cannot be made (the run then draws
    // nothing, as with --no-render).
    Status Init();

    void PollEvents() override; // window events, keys, mouse and touch into Input
    void Render() override;
    // Unseen frames draw nothing; only a run without a picture has no events to pump either.
    bool IdleUntil(IdleHorizon&) const override { return Settings.Mode == RenderMode::None; }

    // Writes the last drawn frame as a PNG.
    Status Screenshot(const std::string& file);
    int FrameWidth() const;
    int FrameHeight() const;
    void ToggleFullscreen();
    RenderMode Mode() const { return Settings.Mode; }
    // Milliseconds spent drawing the last frame (benchmarks).
    double LastFrameMilliseconds() const { return LastFrameMs; }
    static RenderSystem* Get(); // the engine's renderer, or null

    // Draws the frame into the back buffer without presenting it (screenshots, benchmarks).
    void DrawFrame();
    // The texture of a sprite resource path (made once, cached by path); 0 when it cannot be read
    // (logged once per path).
    int SpriteTexture(const std::string& sprite);
    // Reads and decodes these sprites ahead on other threads, so the frame that first draws
    // one only makes its texture (waiting for its decode if that is not done). Sprites held
    // or on their way already are skipped; art read ahead and not drawn within ten seconds is
    // let go. Only runs whose frames are all drawn read ahead.
    void Prefetch(const std::vector<std::string>& sprites);
    // Images whose decode was done ahead, and sprites still on their way (tests, benchmarks).
    int ImagesPrefetched() const { return Prefetched; }
    int PrefetchesPending() const { return int(Ahead.size()); }
    // A texture's size in pixels; {0, 0} for none.
    Vec2 TextureSize(int texture) const;
    // Run-time pixel textures for RawImage (video frames): RGBA rows of `pitch` bytes.
    int CreatePixelTexture(int width, int height);
    bool UpdatePixels(int texture, const std::uint8_t* rgba, int pitch);
    void DestroyTexture(int texture);
    // How many textures text labels have made so far (text is drawn again only when it changes).
    int TextTexturesMade() const { return TextMade; }
    // Bytes of decoded images held, images decoded so far and images let go (tests, benchmarks).
    long long ImageBytes() const { return DecodedBytes; }
    int ImagesDecoded() const { return Decoded; }
    int ImagesReleased() const { return Released; }
    void SetImageBudget(long long bytes) { Settings.ImageBudgetBytes = bytes; }
    RenderBackend* GetBackend() const { return Backend.get(); }

private:
    struct TextCache;
    void DrawWorld();
    // The items over the world, from the run's DrawItemSource when it has one.
    void DrawOverlay();
    void Draw(const DrawItem& item);
    void SweepTextCache();

    RenderSettings Settings;
    std::unique_ptr<RenderBackend> Backend;
    double LastFrameMs = 0;
    struct CachedImage {
        int Texture = 0;
        long long Bytes = 0;
        long long LastFrame = 0; // the frame it was last drawn in
    };
    // Lets go of the least recently drawn images while the budget is passed.
    void TrimImages();
    bool ReadsAhead() const;
    void SweepAhead();
    struct AheadArt {
        std::future<DecodedArt> Art;
        long long Requested = 0; // the frame it was asked for in
    };
    std::unordered_map<std::string, AheadArt> Ahead; // after the backend: goes before it
    int Prefetched = 0;
    std::unordered_map<std::string, CachedImage> SpriteCache;
    long long DecodedBytes = 0;
    int Decoded = 0, Released = 0;
    std::unordered_map<std::uint64_t, std::unique_ptr<TextCache>> TextTextures;
    int TextMade = 0;
    long long FrameNumber = 0;
    std::vector<DrawItem> Items;
    // The world's sprites (0), shapes (1) and particle systems (2) in creation order, as of
    // the world's membership count DrawablesVersion.
    struct Drawable {
        Component* C;
        int Kind;
    };
    std::vector<Drawable> Drawables;
    const World* DrawablesWorld = nullptr;
    std::uint64_t DrawablesVersion = 0;
};

} // namespace engine
