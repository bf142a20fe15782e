#pragma once
// A test on the real gameplay scene, built headless on a temporary data directory and stepped
// frame by frame, with the native services recorded instead of shown.
#include "support/GameTestRun.h"

#include "game/content/MainMenuPanel.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"
#include "platform/native/RecordingNativeServices.h"

#include <functional>
#include <gtest/gtest.h>

namespace testsupport {

class GamePlaySceneTest : public ::testing::Test {
protected:
    GameTestRun Run;
    platform::ScopedRecordingNativeServices Native;

    engine::Engine& Eng() { return *Run.Engine; }

    // Lets `prepare` edit the save (when given) and writes it, for the scene to load.
    static void PrepareSave(const std::function<void(Halcyra::Loomcraft::SaveData&)>& prepare) {
        if (!prepare) return;
        prepare(*Halcyra::Loomcraft::SaveData::Instance);
        Halcyra::Loomcraft::LMC_SaveSystem::SaveProgress();
    }
    // Loads the gameplay scene and opens it on the level panel, as the menu's play control does.
    void OpenGamePlay() {
        ASSERT_TRUE(Eng().Services.Scenes.LoadSceneNow("GamePlay"));
        slapduel::StartLevelPanelNow();
        Eng().Frame();
    }
};

} // namespace testsupport
