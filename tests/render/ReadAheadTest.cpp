// Art is read ahead off the frame: sprites asked for ahead decode on other threads, and the
// frame that first draws one only makes its texture; art of a set size within a frame of the
// view (the next stage's backdrop as the camera heads there) is read ahead by itself; art
// that is not there reports its error once it is drawn, as art read on the frame does.
#include "engine/app/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

struct ArtRun {
    Engine Eng;
    RenderSystem* Renderer = nullptr;
    explicit ArtRun(bool everyFrame) : Eng(Config()) {
        RenderSettings video;
        video.Mode = RenderMode::Headless;
        video.Width = 320;
        video.Height = 180;
        video.DrawEveryHeadlessFrame = everyFrame;
        Renderer = &Eng.AddSystem<RenderSystem>(video);
        EXPECT_TRUE(Renderer->Init());
        Eng.Services.Scenes.Register("Stage", [](Scene&) {});
        EXPECT_TRUE(Eng.Services.Scenes.LoadSceneNow("Stage"));
        GameObject::Create("Camera")->AddComponent<Camera>().OrthographicSize = 5.f; // 17.8 x 10 units
    }
    static EngineConfig Config() {
        EngineConfig cfg;
        cfg.Headless = true;
        cfg.ResourcesDir = SLAPDUEL_SOURCE_DIR "/resources";
        return cfg;
    }
    SpriteRenderer& Sprite(const char* art, Vec2 at) {
        auto* object = GameObject::Create(art);
        object->Local.LocalPosition = at;
        auto& sprite = object->AddComponent<SpriteRenderer>();
        sprite.Sprite = art;
        sprite.Size = {2.f, 2.f};
        return sprite;
    }
};

TEST(ReadAhead, ArtAskedForAheadIsOnlyUploadedWhenDrawn) {
    ArtRun run(true);
    run.Renderer->Prefetch({"Art/UI/panel", "Art/UI/logo", "Art/UI/panel"});
    EXPECT_EQ(run.Renderer->PrefetchesPending(), 2) << "each sprite is read once";
    run.Sprite("Art/UI/panel", {0, 0});
    run.Renderer->DrawFrame();
    EXPECT_EQ(run.Renderer->ImagesDecoded(), 1);
    EXPECT_EQ(run.Renderer->ImagesPrefetched(), 1);
    EXPECT_EQ(run.Renderer->PrefetchesPending(), 1) << "the logo waits until it is drawn";
    run.Renderer->Prefetch({"Art/UI/panel"}); // held already: nothing to read
    EXPECT_EQ(run.Renderer->PrefetchesPending(), 1);

    // A sprite whose file is missing is reported when drawn, like one read on the frame.
    run.Renderer->Prefetch({"Art/UI/no_such_picture"});
    run.Sprite("Art/UI/no_such_picture", {3, 0});
    run.Renderer->DrawFrame();
    EXPECT_EQ(run.Renderer->ImagesDecoded(), 1);
    EXPECT_EQ(run.Renderer->ImagesPrefetched(), 1);
    EXPECT_EQ(run.Renderer->PrefetchesPending(), 1);
}

TEST(ReadAhead, ArtJustOffTheFrameIsReadAheadAndArtFarAwayIsNot) {
    ArtRun run(true);
    auto& next = run.Sprite("Art/Stages/stage_1_table", {14.f, 0}); // right of the frame, within one frame of it
    run.Sprite("Art/Stages/stage_0_table", {80.f, 0});               // far away
    run.Renderer->DrawFrame();
    EXPECT_EQ(run.Renderer->ImagesDecoded(), 0);
    EXPECT_EQ(run.Renderer->PrefetchesPending(), 1);
    // The camera arrives: the table was decoded ahead, only its texture is made now.
    next.Owner().Local.LocalPosition = {2.f, 0};
    run.Renderer->DrawFrame();
    EXPECT_EQ(run.Renderer->ImagesDecoded(), 1);
    EXPECT_EQ(run.Renderer->ImagesPrefetched(), 1);
    EXPECT_EQ(run.Renderer->PrefetchesPending(), 0);
}

TEST(ReadAhead, RunsThatDrawOnlyForScreenshotsReadNothingAhead) {
    ArtRun run(false);
    run.Renderer->Prefetch({"Art/UI/panel"});
    EXPECT_EQ(run.Renderer->PrefetchesPending(), 0);
}

} // namespace
