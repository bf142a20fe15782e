#pragma once
// One headless run of the game inside a test: an engine on a temporary data directory,
// set up as the program sets it up, and every run-wide singleton ended afterwards.
#include "support/GameProcess.h"
#include "support/HeadlessDrawing.h"

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "game/app/GameApp.h"
#include "game/config/SharedUtils.h"
#include "platform/attribution/AttributionFrame.h"
#include "platform/attribution/NullAttribution.h"
#include "platform/mediation/AdMediationFrame.h"
#include "platform/mediation/NullAdMediation.h"

#include <memory>
#include <string>

namespace testsupport {

class GameTestRun {
public:
    explicit GameTestRun(std::string resourcesDir = SLAPDUEL_SOURCE_DIR "/resources", int width = 1280,
                         int height = 720) {
        engine::Log::SetConsole(false);
        engine::EngineConfig config;
        config.Headless = true;
        config.DataDir = Data.Str();
        config.ResourcesDir = std::move(resourcesDir);
        config.Width = width;
        config.Height = height;
        Engine = std::make_unique<engine::Engine>(config);
        // An ad SDK that serves nothing; a test that looks at ads plugs its own over it.
        Engine->AddSystem<platform::AdMediationFrame>(std::make_unique<platform::NullAdMediation>());
        Engine->AddSystem<platform::AttributionFrame>(std::make_unique<platform::NullAttribution>());
        slapduel::SetUpGame(*Engine);
    }
    ~GameTestRun() {
        Engine.reset();
        slapduel::ShutDownGame();
        ResetSharedUtils();
        engine::Log::SetConsole(true);
    }

    static void ResetSharedUtils() {
        using Halcyra::Shared::SharedUtils;
        SharedUtils::ProjectID = -1;
        SharedUtils::Signature.clear();
        SharedUtils::EnableLogs = false;
        SharedUtils::TestAds = false;
        SharedUtils::Brand = Halcyra::Shared::Brands::Emberlynx;
        SharedUtils::Platform = Halcyra::Shared::Platforms::Google;
        SharedUtils::Category = Halcyra::Shared::ProjectCategory::Action;
    }

    std::string SavePath() const { return Data.File("SavedGame.json"); }

    // Draws the run into off-screen frames of `width` x `height` and takes UI input, as the
    // program does for --headless; false, with the reason in `error`, when drawing could not start.
    // `everyFrame`: every engine frame is drawn, as in a window (else only screenshots draw).
    bool AddHeadlessDrawing(int width, int height, std::string& error, bool everyFrame = false) {
        return testsupport::AddHeadlessDrawing(*Engine, width, height, Renderer, error, everyFrame);
    }

    TempDir Data;
    std::unique_ptr<engine::Engine> Engine;
    engine::RenderSystem* Renderer = nullptr; // after AddHeadlessDrawing
};

} // namespace testsupport
