#pragma once
// The road from the engine's creation to the main menu's first interactive frame, as the road
// and project fetch benchmarks take it: drawing into off-screen frames (or a window, with the
// sound device opened as the game opens it), the splash's authored WaitTime set to 0, then
// some frames more.
#include "engine/app/Engine.h"
#include "engine/app/SimulationSystems.h"
#include "engine/audio/AudioSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"
#include "game/app/GameApp.h"
#include "game/app/Road.h"
#include "game/content/SplashScene.h"
#include "game/scenes/LMC_SplashScreen.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace benchsupport {

struct RoadTimes {
    int Frames = 0;            // frames up to the menu's first interactive one
    bool ReachedMenu = false;  // the play control took a tap within 600 frames
    double FirstMenuMs = 0;    // from the engine's creation to that frame (or to the 600th)
    double WorstAfterMs = 0;   // the slowest of the frames after it
    double SetUpMs = 0;        // from the engine's creation to the first frame (window, sound, game, splash scene)
    std::vector<double> FrameMs; // each frame of the road, in order
};

// One road with its data in `dir`, then `framesAfter` more frames at 1/60 s. `beforeRoad`
// runs once the game is set up, before the road is (to point it at a server, say).
inline RoadTimes RunRoad(const std::string& dir, engine::RenderMode mode, int framesAfter,
                         const std::function<void()>& beforeRoad = {}) {
    RoadTimes times;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    {
        engine::EngineConfig config;
        config.Headless = mode != engine::RenderMode::Window;
        config.DataDir = dir;
        config.ResourcesDir = SLAPDUEL_RESOURCES_DIR;
        engine::Engine eng(config);
        engine::RenderSettings video;
        video.Mode = mode;
        video.VSync = false;
        video.FirstArt = slapduel::SplashArt(false);
        if (!eng.AddSystem<engine::RenderSystem>(video).Init()) return times;
        eng.AddSystem<engine::UISystem>();
        if (mode == engine::RenderMode::Window) (void)engine::AudioSystem::Current().OpenDevice();
        engine::AddSimulationSystems(eng);
        slapduel::SetUpGame(eng);
        if (beforeRoad) beforeRoad();
        slapduel::SetUpRoad(eng);
        eng.Services.Scenes.LoadSceneNow(slapduel::SplashSceneName);
        if (auto* splash = engine::World::Current().FindObjectOfType<Halcyra::Loomcraft::LMC_SplashScreen>())
            splash->WaitTime = 0.f;
        engine::Vec2 pixel;
        times.SetUpMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        times.FrameMs.reserve(64);
        for (; times.Frames < 600; ++times.Frames) {
            const auto before = Clock::now();
            eng.Frame();
            times.FrameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
            auto* play = engine::GameObject::FindByPath("MainMenu/PlayButton", false);
            if (play && play->ActiveInHierarchy() && engine::UISystem::ScreenCenter(*play, pixel) &&
                engine::UISystem::HitTest(pixel) == play) {
                times.ReachedMenu = true;
                break;
            }
        }
        times.FirstMenuMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        for (int i = 0; i < framesAfter; ++i) {
            const auto before = Clock::now();
            eng.Frame(1.f / 60);
            times.WorstAfterMs =
                std::max(times.WorstAfterMs, std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        }
    }
    slapduel::ShutDownGame();
    return times;
}

} // namespace benchsupport
