// Whole duels of the real game with SDL's software renderer, as the headless game draws
// them, at 1280x720, 720x1280 (a phone held upright) and 1920x1080: the splash, the main
// menu's play control, then duels played by the autoplay bot with a person's timing, every
// end dialog answered as a player answers it (the rating prompt waved off, "Next" after a
// win, "Retry" after a loss). In the second duel the player is down to one health point,
// so every run draws a loss and its dialog as well as wins. Each measured frame is one engine frame (update and draw,
// presented). The SDL calls of that frame are recorded as it draws and, right after it,
// issued again straight to SDL, so the engine's cost on top of SDL's is measured on exactly
// the frames the player sees (the recording itself counts as the engine's).
// Targets: median under 4 ms and p95 under 8 ms in every phase, engine within 1.3x of SDL.
//
// Counters: the median and p95 of the whole run and of each phase (counter: the start
// counter; aiming: the slap control is up, camera moves included; slap: the player's slap on
// its way; answer: the opponent's; fall: a fighter down, the camera following, before the
// dialog; win and loss: their dialogs; ad: the interstitial between levels) with the
// straight-to-SDL median of each, phases_unseen (phases that had no frame: their figures read
// 0 and say nothing), the whole run's straight-to-SDL median and the ratio, textures
// and text textures made per measured frame, how often the steady stage layer was
// composited, and the duels played.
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
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/ShownControls.h"
#include "game/level/LMC_GamePlay.h"

#include "BenchProcess.h"
#include "BenchStats.h"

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
using slapduel::ClickIfShown;
using slapduel::FindShown;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

using benchsupport::Median;
using benchsupport::Percentile;

class DuelRun {
public:
    enum class Phase { Other, Counter, Aiming, Slap, Answer, Fall, Win, Loss, Ad, Count };
    static constexpr const char* PhaseNames[] = {"other", "counter", "aiming", "slap", "answer", "fall", "win", "loss", "ad"};

    DuelRun(int width, int height) {
        engine::Log::SetConsole(false);
        fs::create_directories(Dir);
        engine::EngineConfig config;
        config.Headless = true;
        config.DataDir = Dir.string();
        config.ResourcesDir = SLAPDUEL_RESOURCES_DIR;
        config.Width = width;
        config.Height = height;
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
        if (!Eng->Services.Scenes.LoadSceneNow(slapduel::SplashSceneName)) std::abort();
        auto* holder = engine::GameObject::Create("DuelFrameBenchBot");
        engine::GameObject::DontDestroyOnLoad(holder);
        auto& bot = holder->AddComponent<slapduel::AutoplayBot>();
        bot.Skill = slapduel::BotSkill::Human;
        bot.Seed(7);
        bot.OnDuelEnd = [this](const slapduel::DuelReport&) { ++Duels; };
        // The splash and the way to the menu are not measured.
        for (int i = 0; i < 60 * 20 && CurrentPhase() == Phase::Other; ++i) {
            Answer();
            Eng->Frame();
        }
    }
    ~DuelRun() {
        Eng.reset();
        slapduel::ShutDownGame();
        fs::remove_all(Dir);
        engine::Log::SetConsole(true);
    }

    static bool Shown(const engine::Handle<engine::GameObject>& h) {
        auto* o = h.Get();
        return o && o->ActiveInHierarchy();
    }

    Phase CurrentPhase() const {
        auto* level = Eng->Services.Objects.FindObjectOfType<Halcyra::Loomcraft::GamePlay::LMC_GamePlay>();
        if (!level || !level->Owner().ActiveInHierarchy()) return Phase::Other;
        if (engine::GameObject::FindByPath("AdOverlay/Interstitial", false)) return Phase::Ad;
        if (Shown(level->GameWinDialogue)) return Phase::Win;
        if (Shown(level->GameLooseDialogue)) return Phase::Loss;
        if (Shown(level->StartCounterObject)) return Phase::Counter;
        auto* player = Eng->Services.Objects.FindObjectOfType<PlayerControllers>();
        auto* ai = Eng->Services.Objects.FindObjectOfType<AiController>();
        if (!player || !ai) return Phase::Other;
        if (player->HasFallen() || ai->HasFallen()) return Phase::Fall;
        if (ai->IsAnswerPending()) return Phase::Answer;
        if (player->IsSlapPending()) return Phase::Slap;
        auto* button = player->SlapBtn.Get();
        if (button && button->ActiveInHierarchy()) return Phase::Aiming;
        return Phase::Other;
    }

    // The player's part between frames that the bot does not play: the menu's play control,
    // the interstitial ad's close control, the rating prompt, and the end dialogs once they have been on screen for a second.
    void Answer() {
        ClickIfShown(engine::GameObject::FindByPath("MainMenu/PlayButton", false));
        ClickIfShown(FindShown(engine::GameObject::FindByPath("NativeDialogs", false), "NotNow"));
        // The desktop network's interstitial between levels: closed once its close control
        // unlocks, as a player closes it.
        ClickIfShown(engine::GameObject::FindByPath("AdOverlay/Interstitial/Close", false));
        const Phase phase = CurrentPhase();
        // In the second duel the player's fighter is down to one health point from its first
        // aim on, so that duel ends in a loss and the loss dialog is drawn and measured as the
        // win's is.
        if (Duels == 1 && !Weakened && phase == Phase::Aiming)
            if (auto* player = Eng->Services.Objects.FindObjectOfType<PlayerControllers>()) {
                player->playerhealth = 1.f;
                Weakened = true;
            }
        DialogFrames = (phase == Phase::Win || phase == Phase::Loss) ? DialogFrames + 1 : 0;
        if (DialogFrames > 60) {
            ClickIfShown(engine::GameObject::FindByPath("LevelPanel/LevelCanvas/GameWinDialogue/Window/NextButton", false));
            ClickIfShown(
                engine::GameObject::FindByPath("LevelPanel/LevelCanvas/GameLooseDialogue/Window/RetryButton", false));
            DialogFrames = 0;
            ++Answered;
        }
    }

    fs::path Dir = fs::temp_directory_path() / ("slapduel-duelframebench-" + std::to_string(::getpid()));
    std::unique_ptr<engine::Engine> Eng;
    engine::RenderSystem* Renderer = nullptr;
    engine::SdlRenderBackend* Sdl = nullptr;
    int DialogFrames = 0, Duels = 0, Answered = 0; // Answered: end dialogs closed
    bool Weakened = false;
};

// Plays `duels` whole duels at width x height (state.range(0), range(1), range(2)), large
// draws shared out over range(3) threads, runs of the backend's own draws held back and drawn
// together unless range(4) is 0.
void BM_DuelFrameSoftware(benchmark::State& state) {
    const int threadsBefore = engine::SdlRenderBackend::DrawThreads();
    engine::SdlRenderBackend::SetDrawThreads(int(state.range(3)));
    DuelRun run(int(state.range(0)), int(state.range(1)));
    run.Sdl->SetHeldDraws(state.range(4) != 0);
    const int duels = int(state.range(2));
    std::vector<double> engineMs, sdlMs;
    std::vector<double> byPhase[int(DuelRun::Phase::Count)], sdlByPhase[int(DuelRun::Phase::Count)];
    const int texturesBefore = run.Sdl->TexturesMade();
    const int textBefore = run.Renderer->TextTexturesMade();
    const int layersBefore = run.Sdl->LayersBuilt();
    long long frames = 0;
    for (auto _ : state) {
        // One iteration is the whole run, timed frame by frame.
        double total = 0;
        // Up to the last duel's end dialog, answered.
        while (run.Answered < duels && frames < 60LL * 60 * duels) {
            run.Answer();
            const auto phase = run.CurrentPhase();
            // The frame's SDL calls are kept as it draws (drawing it twice would warm the
            // backend's caches twice as fast as a running game does), then issued alone.
            run.Sdl->StartRecording();
            const auto t0 = Clock::now();
            run.Eng->Frame();
            const auto t1 = Clock::now();
            const auto calls = run.Sdl->StopRecording();
            const double frameMs = Ms(t0, t1);
            const auto t2 = Clock::now();
            run.Sdl->Replay(calls);
            const auto t3 = Clock::now();
            total += frameMs;
            engineMs.push_back(frameMs);
            sdlMs.push_back(Ms(t2, t3));
            byPhase[int(phase)].push_back(frameMs);
            sdlByPhase[int(phase)].push_back(Ms(t2, t3));
            ++frames;
        }
        state.SetIterationTime(total / 1000.0);
    }
    const double e = Median(engineMs), s = Median(sdlMs);
    state.counters["frame_median_ms"] = e;
    state.counters["frame_p95_ms"] = Percentile(engineMs, 95);
    state.counters["frame_max_ms"] = engineMs.empty() ? 0 : *std::max_element(engineMs.begin(), engineMs.end());
    state.counters["sdl_median_ms"] = s;
    state.counters["ratio"] = s > 0 ? e / s : 0;
    int unseen = 0; // phases with no frame, whose figures read 0
    for (int p = 1; p < int(DuelRun::Phase::Count); ++p) {
        if (byPhase[p].empty()) ++unseen;
        state.counters[std::string(DuelRun::PhaseNames[p]) + "_median_ms"] = Median(byPhase[p]);
        state.counters[std::string(DuelRun::PhaseNames[p]) + "_p95_ms"] = Percentile(byPhase[p], 95);
        state.counters[std::string(DuelRun::PhaseNames[p]) + "_sdl_median_ms"] = Median(sdlByPhase[p]);
    }
    state.counters["phases_unseen"] = unseen;
    state.counters["frames"] = double(frames);
    state.counters["textures_per_frame"] = frames ? double(run.Sdl->TexturesMade() - texturesBefore) / double(frames) : 0;
    state.counters["text_textures_per_frame"] =
        frames ? double(run.Renderer->TextTexturesMade() - textBefore) / double(frames) : 0;
    state.counters["layers_built_per_frame"] = frames ? double(run.Sdl->LayersBuilt() - layersBefore) / double(frames) : 0;
    state.counters["duels"] = run.Duels;
    state.counters["images_decoded"] = run.Renderer->ImagesDecoded();
    state.counters["images_let_go"] = run.Renderer->ImagesReleased();
    state.counters["image_MB"] = double(run.Renderer->ImageBytes() + run.Sdl->CopyBytes()) / double(1 << 20);
    state.counters["draw_threads"] = engine::SdlRenderBackend::DrawThreads();
    state.counters["held_draws"] = double(state.range(4));
    state.counters["load"] = benchsupport::LoadAverage();
    engine::SdlRenderBackend::SetDrawThreads(threadsBefore);
}
BENCHMARK(BM_DuelFrameSoftware)
    ->Args({1280, 720, 3, 1, 1})
    ->Args({1280, 720, 3, 4, 1})
    ->Args({720, 1280, 3, 1, 1})
    ->Args({720, 1280, 3, 4, 1})
    ->Args({1920, 1080, 3, 1, 1})
    ->Args({1920, 1080, 3, 4, 1})
    ->Args({1920, 1080, 3, 4, 0})
    ->Args({1920, 1080, 3, 6, 1})
    ->ArgNames({"w", "h", "duels", "threads", "held"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
