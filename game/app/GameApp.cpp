#include "game/app/GameApp.h"

#include "engine/app/CommandLine.h"
#include "engine/app/Engine.h"
#include "engine/app/SimulationSystems.h"
#include "engine/core/Log.h"
#include "game/config/LMCSettings.h"
#include "game/content/GamePlayScene.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/scenes/BootScene.h"

#include <CLI/CLI.hpp>

namespace slapduel {

void SetUpGame(engine::Engine& eng) {
    using namespace Halcyra::Loomcraft;
    // The kit log follows the shipped settings from its first line; the project data fetch
    // publishes again once the server has answered.
    LMCSettings::OverrideSharedData();
    eng.Scenes.Register(std::string(BootSceneName), BuildBootScene);
    // The gameplay scene; its level panel starts straight away until the main menu exists.
    eng.Scenes.Register(std::string(ToString(Scenes::GamePlay)), BuildGamePlayScene);
}

void ShutDownGame() {
    using namespace Halcyra::Loomcraft;
    GameManager::DestroyInstance();
    SaveData::Instance.reset();
    LMCSettings::SetInstance(nullptr);
}

int RunGame(int argc, const char* const* argv) {
    std::string firstScene(Halcyra::Loomcraft::BootSceneName);
    auto parsed = engine::CommandLine::Parse(
        argc, argv, [&](CLI::App& app) { app.add_option("--scene", firstScene, "Start in this scene"); });
    if (parsed.Exit) return *parsed.Exit;

    int code = 2;
    {
        engine::Engine eng(parsed.Config);
        engine::AddSimulationSystems(eng);
        SetUpGame(eng);
        if (eng.Scenes.LoadSceneNow(firstScene)) code = eng.Run();
    }
    ShutDownGame();
    return code;
}

} // namespace slapduel
