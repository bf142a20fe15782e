#pragma once
// Draws the object world every frame, generically: the main camera's view of every
// SpriteRenderer, ShapeRenderer and ParticleSystem in sorting order, then every Canvas
// (UI widgets) in its sort order on top. The backend is SDL2's renderer in a window, SDL's
// software renderer for headless frames (so screenshots work everywhere), or nothing at
// all for pure-logic runs. Textures are made once per image, text textures only when the
// text changes.
#include "engine/app/Engine.h"
#include "engine/core/Math.h"

#include <memory>
#include <string>

namespace engine {

enum class RenderMode {
    None,     // nothing drawn, no SDL (unit tests, balance runs)
    Headless, // software renderer into an off-screen frame (screenshots)
    Window,   // a window, accelerated when available
};

struct RenderSettings {
    RenderMode Mode = RenderMode::None;
    int Width = 1280, Height = 720;
    std::string Title = "Slap Duel";
    bool VSync = true; // windowed only
};

class RenderBackend; // SDL or null; see the .cpp files

class RenderSystem : public EngineSystem {
public:
    explicit RenderSystem(RenderSettings settings);
    ~RenderSystem() override;
    // False with the reason when the window or renderer cannot be made.
    [[nodiscard]] bool Init(std::string* error = nullptr);

    void PollEvents() override; // window events, keys, mouse and touch into Input
    void Render() override;

    // Writes the last drawn frame as a PNG; an error text, or "" on success.
    std::string Screenshot(const std::string& file);
    int FrameWidth() const;
    int FrameHeight() const;
    void ToggleFullscreen();
    RenderMode Mode() const { return Settings.Mode; }
    // Milliseconds spent drawing the last frame (benchmarks).
    double LastFrameMilliseconds() const { return LastFrameMs; }

private:
    RenderSettings Settings;
    std::unique_ptr<RenderBackend> Backend;
    double LastFrameMs = 0;
};

} // namespace engine
