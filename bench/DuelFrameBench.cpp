// A full frame of the real duel at 1280x720 with SDL's software renderer, as the headless
// game draws it: the splash, the main menu's play control, then duels played for ever (the
// player aims for a second and a half and slaps, the opponent answers; a finished duel
// starts again from the main menu). Each measured frame is one engine frame (update and
// draw, presented). The SDL calls of that frame are recorded as it draws and, right after
// it, issued again straight to SDL, so the engine's cost on top of SDL's is measured on
// exactly the frames the player sees (the recording itself counts as the engine's).
// Targets: median under 4 ms, engine within 1.3x of SDL.
//
// Counters: the medians of the whole run and by phase (aiming: the slap control is up,
// camera moves included; slap: the player's slap is on its way; answer: the opponent's),
// the straight-to-SDL median and the ratio (of medians, and the median of per-frame
// ratios), the slow tail, textures and text textures made per measured frame (resized
// copies of animated limbs included), and how often the steady stage layer was composited.
#include "engine/app/Engine.h"
#include "engine/app/InputScript.h"
#include "engine/app/SimulationSystems.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderBackend.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"
#include "game/app/GameApp.h"
#include "game/app/Road.h"
#include "game/content/SplashScene.h"
#include "game/duel/AiController.h"
#include "game/duel/PlayerControllers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double Percentile(std::vector<double> v, int p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * std::size_t(p) / 100)];
}

class DuelRun {
public:
    enum class Phase { Other, Aiming, Slap, Answer };

    DuelRun(int width, int height) {
        engine::Log::SetConsole(false);
        fs::create_directories(Dir);
        engine::EngineConfig config;
        config.Headless = true;
        config.DataDir = Dir.string();
        config.ResourcesDir = SLAPDUEL_RESOURCES_DIR;
        config.Width = width;
        config.Height = height;
        // The first duel starts as a player starts it; later ones from the menu's play control.
        auto script = engine::InputScript::Parse("4.5 tap MainMenu/PlayButton\n", "duel.txt");
        if (!script.Ok()) std::abort();
        config.Script = script.Commands;
        Eng = std::make_unique<engine::Engine>(config);
        // As the headless game sets itself up, drawing every frame.
        engine::RenderSettings video;
        video.Mode = engine::RenderMode::Headless;
        video.Width = width;
        video.Height = height;
        video.VSync = false;
        video.DrawEveryHeadlessFrame = true;
        Renderer = &Eng->AddSystem<engine::RenderSystem>(video);
        if (!Renderer->Init()) std::abort();
        Sdl = dynamic_cast<engine::SdlRenderBackend*>(Renderer->GetBackend());
        if (!Sdl) std::abort();
        Eng->AddSystem<engine::UISystem>();
        Eng->AddSystem<engine::AudioSystem>(false);
        engine::AddSimulationSystems(*Eng);
        slapduel::SetUpGame(*Eng);
        slapduel::SetUpRoad(*Eng);
        if (!Eng->Scenes.LoadSceneNow(slapduel::SplashSceneName)) std::abort();
        Eng->Advance(4.6); // the splash, the main menu and the tap on its play control
        WaitForAim();
    }
    ~DuelRun() {
        Eng.reset();
        slapduel::ShutDownGame();
        fs::remove_all(Dir);
        engine::Log::SetConsole(true);
    }

    // Frames until the player may slap.
    void WaitForAim() {
        ++Duels;
        for (int i = 0; i < 60 * 20 && CurrentPhase() != Phase::Aiming; ++i) Eng->Frame();
        if (CurrentPhase() != Phase::Aiming) {
            engine::Log::Error("DuelFrameBench: the duel never reached the player's aim");
            std::abort();
        }
        AimFrames = 0;
        FallenFrames = 0;
    }

    Phase CurrentPhase() const {
        auto* player = Eng->Objects.FindObjectOfType<PlayerControllers>();
        auto* ai = Eng->Objects.FindObjectOfType<AiController>();
        if (!player || !ai) return Phase::Other;
        if (ai->IsAnswerPending()) return Phase::Answer;
        if (player->IsSlapPending()) return Phase::Slap;
        auto* button = player->SlapBtn.Get();
        if (button && button->ActiveInHierarchy() && !player->HasFallen() && !ai->HasFallen()) return Phase::Aiming;
        return Phase::Other;
    }

    // The player's part between frames: aim for a while, slap; a finished duel starts again.
    void Play() {
        auto* player = Eng->Objects.FindObjectOfType<PlayerControllers>();
        auto* ai = Eng->Objects.FindObjectOfType<AiController>();
        if (player && ai && (player->HasFallen() || ai->HasFallen())) {
            // The rag doll falls for two seconds, then the next duel from the main menu.
            if (++FallenFrames > 120) {
                if (!Eng->Scenes.LoadSceneNow("GamePlay")) std::abort();
                Eng->Advance(1.0);
                auto* play = engine::GameObject::FindByPath("MainMenu/PlayButton");
                auto* button = play ? play->GetComponent<engine::Button>() : nullptr;
                if (!button) {
                    engine::Log::Error("DuelFrameBench: no play control on the main menu");
                    std::abort();
                }
                button->Click();
                WaitForAim();
            }
            return;
        }
        if (CurrentPhase() == Phase::Aiming) {
            if (++AimFrames >= AimFramesBeforeSlap) {
                player->Punch();
                AimFrames = 0;
            }
        }
    }

    fs::path Dir = fs::temp_directory_path() / ("slapduel-duelframebench-" + std::to_string(::getpid()));
    std::unique_ptr<engine::Engine> Eng;
    engine::RenderSystem* Renderer = nullptr;
    engine::SdlRenderBackend* Sdl = nullptr;
    // A second and a half from the slap control showing to the tap: the camera's move to the
    // aiming shot, then the marker drifting while the player picks the moment.
    static constexpr int AimFramesBeforeSlap = 90;
    int AimFrames = 0, FallenFrames = 0, Duels = 0;
};

void BM_DuelFrameSoftware1280x720(benchmark::State& state) {
    DuelRun run(1280, 720);
    std::vector<double> engineMs, sdlMs, drawMs, byPhase[4];
    std::vector<double> ratios;
    const int texturesBefore = run.Sdl->TexturesMade();
    const int textBefore = run.Renderer->TextTexturesMade();
    const int layersBefore = run.Sdl->LayersBuilt();
    long long frames = 0;
    for (auto _ : state) {
        run.Play();
        const auto phase = run.CurrentPhase();
        // The frame's SDL calls are kept as it draws (drawing it twice would warm the
        // backend's caches twice as fast as a running game does), then issued alone.
        run.Sdl->StartRecording();
        const auto t0 = Clock::now();
        run.Eng->Frame();
        const auto t1 = Clock::now();
        const auto calls = run.Sdl->StopRecording();
        const double frameMs = Ms(t0, t1);
        state.SetIterationTime(frameMs / 1000.0);
        const auto t2 = Clock::now();
        run.Sdl->Replay(calls);
        const auto t3 = Clock::now();
        engineMs.push_back(frameMs);
        drawMs.push_back(run.Renderer->LastFrameMilliseconds());
        sdlMs.push_back(Ms(t2, t3));
        ratios.push_back(frameMs / std::max(1e-6, Ms(t2, t3)));
        byPhase[int(phase)].push_back(frameMs);
        ++frames;
    }
    const double e = Median(engineMs), s = Median(sdlMs);
    state.counters["frame_median_ms"] = e;
    state.counters["frame_p95_ms"] = Percentile(engineMs, 95);
    state.counters["draw_median_ms"] = Median(drawMs);
    state.counters["sdl_median_ms"] = s;
    state.counters["ratio"] = s > 0 ? e / s : 0;
    state.counters["ratio_median_per_frame"] = Median(ratios);
    state.counters["aiming_median_ms"] = Median(byPhase[int(DuelRun::Phase::Aiming)]);
    state.counters["slap_median_ms"] = Median(byPhase[int(DuelRun::Phase::Slap)]);
    state.counters["answer_median_ms"] = Median(byPhase[int(DuelRun::Phase::Answer)]);
    state.counters["textures_per_frame"] = frames ? double(run.Sdl->TexturesMade() - texturesBefore) / double(frames) : 0;
    state.counters["text_textures_per_frame"] =
        frames ? double(run.Renderer->TextTexturesMade() - textBefore) / double(frames) : 0;
    state.counters["layers_built_per_frame"] = frames ? double(run.Sdl->LayersBuilt() - layersBefore) / double(frames) : 0;
    state.counters["duels"] = run.Duels;
}
BENCHMARK(BM_DuelFrameSoftware1280x720)->Iterations(1500)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
