// The software renderer's steady-bottom layer: frames drawn through it are the same, pixel
// for pixel, as frames drawn call by call, while the stage holds still, while a shape off the
// frame wobbles by rounding errors, and after the camera moves.
#include "engine/app/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderBackend.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/SpriteRenderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;

struct LayerRun {
    std::vector<std::vector<Uint32>> Frames; // every frame's pixels
    int LayersBuilt = 0;
    std::vector<std::size_t> CallsPerFrame;
};

// A stage (backdrop, mirrored crowd strip, table, shadows, a band far off the frame) and a
// fighter's limb swinging in front of it; the camera moves once, at frame 9.
LayerRun Play(bool layer) {
    EngineConfig cfg;
    cfg.Headless = true;
    cfg.ResourcesDir = SLAPDUEL_SOURCE_DIR "/resources";
    Engine eng(cfg);
    RenderSettings video;
    video.Mode = RenderMode::Headless;
    video.DrawEveryHeadlessFrame = true;
    auto& renderer = eng.AddSystem<RenderSystem>(video);
    EXPECT_TRUE(renderer.Init());
    auto* sdl = dynamic_cast<SdlRenderBackend*>(renderer.GetBackend());
    EXPECT_NE(sdl, nullptr);
    if (!sdl) return {};
    sdl->SetLayerCaching(layer);
    eng.Services.Scenes.Register("Stage", [](Scene&) {});
    EXPECT_TRUE(eng.Services.Scenes.LoadSceneNow("Stage"));

    auto* camObj = GameObject::Create("Camera");
    camObj->AddComponent<Camera>().OrthographicSize = 5.f;
    auto sprite = [](const char* name, const char* art, Vec2 at, Vec2 size, int order, bool flip = false) {
        auto* o = GameObject::Create(name);
        o->Local.LocalPosition = at;
        auto& s = o->AddComponent<SpriteRenderer>();
        s.Sprite = art;
        s.Size = size;
        s.SortingOrder = order;
        s.FlipX = flip;
        return o;
    };
    sprite("Backdrop", "Art/Stages/stage_0_background", {0, 0}, {17.78f * 1.2f, 10.f * 1.2f}, -100);
    sprite("Crowd", "Art/Stages/stage_0_crowd", {4.f, -1.f}, {9.f, 2.f}, -60, true);
    sprite("Table", "Art/Stages/stage_0_table", {0, -3.f}, {6.f, 2.f}, -20);
    auto* far = GameObject::Create("FarBand");
    far->Local.LocalPosition = {0.f, 30.f};
    auto& band = far->AddComponent<ShapeRenderer>();
    band.Size = {60.f, 10.f};
    band.SortingOrder = -120;
    auto* shadow = GameObject::Create("Shadow");
    shadow->Local.LocalPosition = {-2.f, -3.5f};
    auto& ellipse = shadow->AddComponent<ShapeRenderer>();
    ellipse.Shape = ShapeKind::Ellipse;
    ellipse.Size = {1.9f, 0.3f};
    ellipse.Fill = Color::Rgba(0, 0, 0, 70);
    ellipse.SortingOrder = -10;
    auto* limb = sprite("Limb", "Art/Stages/crowd_person_0", {-2.f, 0.f}, {1.f, 2.5f}, 10);

    LayerRun run;
    const int before = sdl->LayersBuilt();
    for (int frame = 0; frame < 14; ++frame) {
        limb->Local.LocalRotation = float(frame) * 7.f;
        far->Local.LocalPosition.X = (frame % 2) ? 1e-5f : 0.f;
        if (frame == 9) camObj->Local.LocalPosition = {0.3f, 0.1f};
        sdl->StartRecording();
        eng.Frame();
        run.CallsPerFrame.push_back(sdl->StopRecording().size());
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, renderer.FrameWidth(), renderer.FrameHeight(), 32,
                                                           SDL_PIXELFORMAT_ARGB8888);
        EXPECT_EQ(SDL_RenderReadPixels(sdl->Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch), 0);
        std::vector<Uint32> pixels(std::size_t(shot->w) * std::size_t(shot->h));
        for (int y = 0; y < shot->h; ++y)
            std::memcpy(pixels.data() + std::size_t(y) * std::size_t(shot->w),
                        static_cast<const Uint8*>(shot->pixels) + y * shot->pitch, std::size_t(shot->w) * 4);
        SDL_FreeSurface(shot);
        run.Frames.push_back(std::move(pixels));
    }
    run.LayersBuilt = sdl->LayersBuilt() - before;
    eng.Services.Objects.ReplaceActiveScene("Empty");
    return run;
}

TEST(FrameLayer, FramesThroughTheLayerMatchFramesDrawnCallByCall) {
    const LayerRun layered = Play(true), direct = Play(false);
    ASSERT_EQ(layered.Frames.size(), direct.Frames.size());
    EXPECT_EQ(direct.LayersBuilt, 0);
    // Built once the stage has held for three frames, and again after the camera moved.
    EXPECT_EQ(layered.LayersBuilt, 2);
    for (std::size_t f = 0; f < layered.Frames.size(); ++f) {
        std::size_t differing = 0;
        for (std::size_t i = 0; i < layered.Frames[f].size(); ++i) differing += layered.Frames[f][i] != direct.Frames[f][i];
        EXPECT_EQ(differing, 0u) << "frame " << f;
    }
    // Frames after the first build issue the layer instead of the stage's calls.
    EXPECT_LT(layered.CallsPerFrame[5], direct.CallsPerFrame[5]);
    EXPECT_LT(layered.CallsPerFrame[13], direct.CallsPerFrame[13]);
}

} // namespace
