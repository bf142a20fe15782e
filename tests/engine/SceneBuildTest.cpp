// A scene whose builder cannot build it stops the run with the reason, at boot and mid-game.
#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(SceneBuild, ASceneThatCannotBeBuiltQuitsWithTheReason) {
    struct Case {
        const char* Name;
        std::function<void(engine::Scene&)> Build;
        const char* Reason;
    } cases[] = {
        {"Refused", [](engine::Scene&) { engine::SceneManager::Get().FailBuild("no fighters"); }, "no fighters"},
        {"Throws", [](engine::Scene&) { throw std::runtime_error("type must be string"); }, "type must be string"},
    };
    for (const auto& c : cases) {
        for (const bool atBoot : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (atBoot ? " at boot" : " mid-game"));
            engine::Engine eng{engine::EngineConfig{}};
            engine::LogCapture log;
            eng.Services.Scenes.Register("Fine", [](engine::Scene&) { engine::GameObject::Create("Root"); });
            eng.Services.Scenes.Register(c.Name, c.Build);
            if (atBoot) {
                EXPECT_FALSE(eng.Services.Scenes.LoadSceneNow(c.Name));
            } else {
                ASSERT_TRUE(eng.Services.Scenes.LoadSceneNow("Fine"));
                ASSERT_TRUE(eng.Services.Scenes.LoadScene(c.Name));
                eng.Frame();
            }
            EXPECT_TRUE(eng.QuitRequested());
            EXPECT_EQ(eng.ExitCode(), engine::SceneManager::kCannotBuildExitCode);
            EXPECT_TRUE(log.Contains("Scene \"" + std::string(c.Name) + "\" cannot be built: " + c.Reason));
        }
    }
    // A scene built after a failed one starts clean.
    engine::Engine eng{engine::EngineConfig{}};
    eng.Services.Scenes.Register("Fine", [](engine::Scene&) {});
    EXPECT_TRUE(eng.Services.Scenes.LoadSceneNow("Fine"));
    EXPECT_FALSE(eng.QuitRequested());
}

} // namespace
