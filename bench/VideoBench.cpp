// The video player at 1280x720 with SDL's software renderer, on a 720p house-ad-like clip
// (30 pictures a second, H.264 with an AAC tone, made here with ffmpeg):
//  - BM_Video720pPlayback: the whole clip played full screen at the fixed 1/60 s step, frames
//    paced at real time and every one drawn; "cpu_per_video_s" is the process's CPU time
//    (main thread and decoder together) per second of video. Target: under 1 (one core).
//  - BM_MenuFrameWithVideo: frames of the game's main menu with the clip playing in a
//    640x360 panel on top of it, each frame updated, drawn and presented, paced at real time
//    on the real clock (as in a window: no frame waits for the decoder). "pictures_shown" is
//    how many pictures reached the screen (180 when the decoder keeps up with 30 a second).
//    Target: median under 6 ms.
#include "support/ProcessTempDir.h"
#include "engine/app/Engine.h"
#include "engine/app/SimulationSystems.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiBuild.h"
#include "engine/video/VideoPlayer.h"
#include "game/app/GameApp.h"
#include "game/app/Road.h"
#include "game/content/SplashScene.h"
#include "game/scenes/LMC_SplashScreen.h"

#include "BenchStats.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double ClipSeconds = 4.0;
// Frames are paced at 60 a second, as the game runs them: the decoder works between frames,
// and a frame waits for it only when it falls behind the clock.
constexpr auto Step = std::chrono::microseconds(16667);

const std::string& Clip720p() {
    static const std::string file = [] {
        static const testsupport::ProcessTempDir dir("sd-videobench");
        const auto out = dir.File("clip720p.mp4");
        const std::string cmd =
            "ffmpeg -y -f lavfi -i testsrc2=size=1280x720:rate=30:duration=" + std::to_string(ClipSeconds) +
            " -f lavfi -i sine=frequency=440:duration=4 -c:v libx264 -preset veryfast -pix_fmt "
            "yuv420p -c:a aac -shortest -movflags +faststart " +
            out + " >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0 ? out : std::string();
    }();
    return file;
}

double CpuSeconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           1e-6 * double(use.ru_utime.tv_usec + use.ru_stime.tv_usec);
}

using benchsupport::Median;
using benchsupport::Percentile;

std::unique_ptr<engine::Engine> DrawingEngine() {
    engine::EngineConfig cfg;
    cfg.Headless = true;
    static const testsupport::ProcessTempDir data("sd-videobench-data");
    cfg.DataDir = data.Path.string();
    cfg.ResourcesDir = SLAPDUEL_RESOURCES_DIR;
    auto eng = std::make_unique<engine::Engine>(cfg);
    engine::RenderSettings video;
    video.Mode = engine::RenderMode::Headless;
    video.DrawEveryHeadlessFrame = true;
    video.VSync = false;
    if (!eng->AddSystem<engine::RenderSystem>(video).Init()) std::abort();
    eng->AddSystem<engine::UISystem>();
    return eng;
}

engine::VideoPlayer& AddVideoPanel(engine::RectLayout layout) {
    auto* canvas = engine::ui::CanvasRoot("VideoCanvas", 100);
    auto* panel = engine::ui::Element("Video", canvas, layout);
    panel->AddComponent<engine::RawImage>().Tint = engine::Color::Rgba(255, 255, 255);
    return panel->AddComponent<engine::VideoPlayer>();
}

void BM_Video720pPlayback(benchmark::State& state) {
    engine::Log::SetConsole(false);
    if (Clip720p().empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    double cpu = 0, video = 0;
    std::vector<double> frames;
    for (auto _ : state) {
        auto eng = DrawingEngine();
        eng->Services.Scenes.Register("Bench", [](engine::Scene&) {});
        eng->Services.Scenes.LoadSceneNow("Bench");
        auto& player = AddVideoPanel(engine::RectLayout::Stretch());
        bool ended = false;
        player.LoopPointReached.Subscribe([&](engine::VideoPlayer&) { ended = true; });
        const double cpu0 = CpuSeconds();
        if (!player.Open(Clip720p())) std::abort();
        (void)player.Play();
        auto due = Clock::now();
        while (!ended && player.LastError().empty()) {
            const auto t0 = Clock::now();
            eng->Frame();
            frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            due += Step;
            std::this_thread::sleep_until(due);
        }
        cpu += CpuSeconds() - cpu0;
        video += player.Time();
    }
    state.counters["cpu_per_video_s"] = video > 0 ? cpu / video : 0;
    state.counters["frame_median_ms"] = Median(frames);
    state.counters["frame_p95_ms"] = Percentile(frames, 95);
}
BENCHMARK(BM_Video720pPlayback)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MenuFrameWithVideo(benchmark::State& state) {
    engine::Log::SetConsole(false);
    if (Clip720p().empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    std::vector<double> frames, plain;
    int shown = 0;
    {
        auto eng = DrawingEngine();
        engine::AddSimulationSystems(*eng);
        slapduel::SetUpGame(*eng);
        slapduel::SetUpRoad(*eng);
        eng->Services.Scenes.LoadSceneNow(slapduel::SplashSceneName);
        if (auto* splash = engine::World::Current().FindObjectOfType<Halcyra::Loomcraft::LMC_SplashScreen>())
            splash->WaitTime = 0.f;
        for (int i = 0; i < 600 && !engine::GameObject::FindByPath("MainMenu/PlayButton", false); ++i)
            eng->Frame();
        for (int i = 0; i < 120; ++i)
            eng->Frame(); // the menu's fades settle
        eng->Services.TimeData.FixedStep = false;
        auto due = Clock::now();
        for (int i = 0; i < 360; ++i) {
            const auto t0 = Clock::now();
            eng->Frame(1.f / 60.f);
            plain.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            due += Step;
            std::this_thread::sleep_until(due);
        }
        auto& player = AddVideoPanel(engine::RectLayout::At({0.5f, 0.5f}, {0, 0}, {640, 360}));
        player.IsLooping = true;
        if (!player.Open(Clip720p())) std::abort();
        (void)player.Play();
        eng->Frame(1.f / 60.f);
        due = Clock::now();
        long long last = player.Frame();
        for (auto _ : state) {
            const auto t0 = Clock::now();
            eng->Frame(1.f / 60.f);
            frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (player.Frame() != last) ++shown;
            last = player.Frame();
            due += Step;
            std::this_thread::sleep_until(due);
        }
        // SLAPDUEL_BENCH_SHOT=file.png keeps a picture of the measured screen, to look at.
        if (const char* shot = std::getenv("SLAPDUEL_BENCH_SHOT"))
            (void)eng->FindSystem<engine::RenderSystem>()->Screenshot(shot);
    }
    slapduel::ShutDownGame();
    state.counters["median_ms"] = Median(frames);
    state.counters["p95_ms"] = Percentile(frames, 95);
    state.counters["menu_alone_median_ms"] = Median(plain);
    state.counters["menu_alone_p95_ms"] = Percentile(plain, 95);
    state.counters["pictures_shown"] = shown;
}
BENCHMARK(BM_MenuFrameWithVideo)->Unit(benchmark::kMillisecond)->Iterations(360);

} // namespace
