#include "game/app/GameApp.h"

#include "engine/app/Application.h"
#include "engine/app/CommandLine.h"
#include "engine/app/Engine.h"
#include "engine/app/SimulationSystems.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"
#include "game/app/GameDescription.h"
#include "game/app/Road.h"
#include "game/app/StudioServer.h"
#include "game/ads/FHSettings.h"
#include "game/autoplay/Autoplay.h"
#include "game/config/LMCSettings.h"
#include "game/content/ConsentDialogTemplates.h"
#include "game/content/EngineDemoScene.h"
#include "game/content/FaderTemplates.h"
#include "game/content/GamePlayScene.h"
#include "game/content/SplashScene.h"
#include "game/content/TamselAdsTemplates.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/scenes/BootScene.h"
#include "platform/analytics/Analytics.h"

#include <CLI/CLI.hpp>
#include <algorithm>

namespace slapduel {
namespace {

// Drawing and input first (the UI reads the frame's input after them), then sound: a
// window by default, off-screen software frames with --headless, nothing with --no-render.
bool AddFrontEndSystems(engine::Engine& eng, bool noRender) {
    const auto& cfg = eng.Config();
    engine::RenderSettings video;
    video.Mode = noRender ? engine::RenderMode::None : cfg.Headless ? engine::RenderMode::Headless : engine::RenderMode::Window;
    video.Width = cfg.Width;
    video.Height = cfg.Height;
    video.VSync = !cfg.Headless;
    video.Title = GameDescription().WindowTitle;
    video.FirstArt = SplashArt(cfg.Height > cfg.Width);
    if (auto started = eng.AddSystem<engine::RenderSystem>(video).Init(); !started) {
        engine::Log::Error("cannot start drawing: " + started.Error());
        if (!cfg.Headless) {
            engine::Log::Error("no window can be opened here; run with --headless for an off-screen game");
            return false;
        }
    }
    eng.AddSystem<engine::UISystem>();
    if (!cfg.Headless) (void)engine::AudioSystem::Current().OpenDevice();
    return true;
}

} // namespace

void SetUpGame(engine::Engine& eng) {
    using namespace Halcyra::Loomcraft;
    engine::Application::Describe(GameDescription());
    // The kit log follows the shipped settings from its first line; the project data fetch
    // publishes again once the server has answered.
    LMCSettings::OverrideSharedData();
    // Before the first scene: the game manager builds the fader overlay when it is created.
    Content::RegisterFaderTemplates();
    Halcyra::Fairhaul::Content::RegisterConsentDialogTemplates();
    // The house-ad views, made when the house-ad engine shows an ad.
    Halcyra::TamselAds::Content::RegisterTamselAdsTemplates();
    // The smallest scene that makes the start-up handshake (tests, the boot benchmark).
    eng.Services.Scenes.Register(std::string(BootSceneName), BuildBootScene);
    // The gameplay scene: main menu, character selection and level panels.
    eng.Services.Scenes.Register(std::string(ToString(Scenes::GamePlay)), BuildGamePlayScene);
    RegisterEngineDemoScene(eng.Services.Scenes);
}

void ShutDownGame() {
    using namespace Halcyra::Loomcraft;
    GameManager::DestroyInstance();
    SaveData::Instance.reset();
    LMCSettings::SetInstance(nullptr);
    platform::Analytics::Install(nullptr); // the run's file and requests end with it
    Halcyra::Fairhaul::FHSettings::SetInstance(nullptr);
}

int RunGame(int argc, const char* const* argv) {
    std::string firstScene(SplashSceneName), nativeLog, analyticsLog, server;
    AdsOptions ads;
    bool noRender = false;
    AutoplayOptions autoplay;
    auto parsed = engine::CommandLine::Parse(GameDescription(), argc, argv, [&](CLI::App& app) {
        app.add_option("--scene", firstScene, "Start in this scene");
        app.add_flag("--no-render", noRender, "Pure logic: no drawing, no window, no sound device (bots, tests)");
        app.add_option("--server", server, "The studio server's base address (https, or http on this machine)")
            ->check([](const std::string& url) { return StudioServer::Check(StudioServer::Normalise(url)); });
        app.add_option("--native-log", nativeLog, "Record every native-services call (alerts, share, reminders) to FILE");
        app.add_option("--ads", ads.Fill, "The desktop test ads: fill (always), nofill (never) or fail (load errors)")
            ->check(CLI::IsMember({"fill", "nofill", "fail"}));
        app.add_option("--ads-log", ads.LogFile, "Record every ad-mediation call and event to FILE, one JSON line each");
        app.add_option("--analytics-log", analyticsLog, "Record every analytics call (set-up, level, scene and house-ad events) to FILE");
        AddAutoplayOptions(app, autoplay);
    });
    if (parsed.Exit) return *parsed.Exit;
    if (noRender) parsed.Config.Headless = true;
    const bool botDraws = !noRender && std::any_of(parsed.Config.Script.begin(), parsed.Config.Script.end(),
                                                   [](const engine::ScriptCommand& c) { return c.Verb == "shot"; });
    if (auto code = RunAutoplayModes(parsed, autoplay, [botDraws, nativeLog, server, ads, analyticsLog](engine::Engine& eng) {
            // Headless bot runs draw nothing (they are about the duel's numbers) unless a script
            // takes screenshots; a bot watched in a window is drawn.
            if (!AddFrontEndSystems(eng, eng.IsHeadless() && !botDraws)) return;
            engine::AddSimulationSystems(eng);
            SetUpGame(eng);
            StudioServer::Configure(server);
            SetUpRoad(eng, nativeLog, ads, analyticsLog);
        })) {
        ShutDownGame();
        return *code;
    }

    int code = 2;
    {
        engine::Engine eng(parsed.Config);
        if (!AddFrontEndSystems(eng, noRender)) return 1;
        engine::AddSimulationSystems(eng);
        SetUpGame(eng);
        StudioServer::Configure(server);
        SetUpRoad(eng, nativeLog, ads, analyticsLog);
        // Sent straight to the loading screen, it loads the gameplay scene.
        if (firstScene == "LoadingScreen")
            Halcyra::Loomcraft::GameManager::Instance().NextSceneToLoad = Halcyra::Loomcraft::Scenes::GamePlay;
        if (eng.Services.Scenes.LoadSceneNow(firstScene)) code = eng.Run();
        else if (eng.QuitRequested()) code = eng.ExitCode(); // the scene could not be built
    }
    ShutDownGame();
    return code;
}

} // namespace slapduel
