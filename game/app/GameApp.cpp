#include "game/app/GameApp.h"

#include "engine/app/CommandLine.h"
#include "engine/app/Engine.h"
#include "engine/core/Log.h"

#include <CLI/CLI.hpp>

namespace slapduel {

int RunGame(int argc, const char* const* argv) {
    std::string firstScene = "Boot";
    auto parsed = engine::CommandLine::Parse(argc, argv, [&](CLI::App& app) {
        app.add_option("--scene", firstScene, "Start in this scene");
    });
    if (parsed.Exit) return *parsed.Exit;

    engine::Engine eng(parsed.Config);
    eng.Scenes.Register("Boot", [](engine::Scene&) {});
    if (!eng.Scenes.LoadSceneNow(firstScene)) return 2;
    return eng.Run();
}

} // namespace slapduel
