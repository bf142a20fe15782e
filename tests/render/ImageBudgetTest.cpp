// Decoded images and their resized copies share the renderer's budget: walking through more
// art than fits (a stage per duel, a fighter per choice) keeps memory at the budget, the
// image drawn least recently goes first, nothing drawn lately is let go, and an image let go
// comes back when it is drawn again.
#include "engine/app/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

TEST(ImageBudget, ArtBeyondTheBudgetIsLetGoLeastRecentlyDrawnFirst) {
    EngineConfig cfg;
    cfg.Headless = true;
    cfg.ResourcesDir = SLAPDUEL_SOURCE_DIR "/resources";
    Engine eng(cfg);
    RenderSettings video;
    video.Mode = RenderMode::Headless;
    video.Width = 320;
    video.Height = 180;
    video.DrawEveryHeadlessFrame = true;
    video.ImageBudgetBytes = 3ll << 20; // about two of the images below with their copies
    auto& renderer = eng.AddSystem<RenderSystem>(video);
    ASSERT_TRUE(renderer.Init());
    eng.Services.Scenes.Register("Stage", [](Scene&) {});
    ASSERT_TRUE(eng.Services.Scenes.LoadSceneNow("Stage"));
    GameObject::Create("Camera")->AddComponent<Camera>().OrthographicSize = 5.f;
    auto* shown = GameObject::Create("Shown");
    auto& sprite = shown->AddComponent<SpriteRenderer>();
    sprite.Size = {2.f, 2.f};
    // Five images of about 1.3 MiB decoded each, each on screen for two seconds in turn.
    const std::vector<std::string> art{"Art/UI/panel", "Art/Icon", "Art/UI/logo", "Art/Stages/stage_0_table",
                                       "Art/Stages/stage_1_table"};
    long long peak = 0;
    for (const auto& a : art) {
        sprite.Sprite = a;
        for (int frame = 0; frame < 120; ++frame) {
            renderer.DrawFrame();
            peak = std::max(peak, renderer.ImageBytes() + renderer.GetBackend()->CopyBytes());
        }
    }
    EXPECT_EQ(renderer.ImagesDecoded(), int(art.size()));
    EXPECT_GT(renderer.ImagesReleased(), 0);
    EXPECT_LE(peak, video.ImageBudgetBytes + (3ll << 20)) << "at most the image just drawn and its copy past the budget";
    // The last one drawn is still held: drawing it again decodes nothing.
    renderer.DrawFrame();
    EXPECT_EQ(renderer.ImagesDecoded(), int(art.size()));
    // The first one was let go; drawn again, it is decoded again.
    sprite.Sprite = art.front();
    renderer.DrawFrame();
    EXPECT_EQ(renderer.ImagesDecoded(), int(art.size()) + 1);
}

} // namespace
