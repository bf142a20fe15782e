#pragma once
// The real gameplay scene, built headless on a temporary data directory and stepped frame by
// frame, with the store's review prompt recorded instead of shown.
#include "support/GamePlaySceneTest.h"

#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/ui/Button.h"
#include "game/content/GamePlayScene.h"
#include "game/content/MainMenuPanel.h"
#include "game/core/GameManager.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"
#include "game/level/LMC_GamePlay.h"
#include "platform/native/RecordingNativeServices.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace leveltest {

using Halcyra::Loomcraft::GameManager;
using Halcyra::Loomcraft::LMC_SaveSystem;
using Halcyra::Loomcraft::SaveData;
using Halcyra::Loomcraft::GamePlay::LMC_GamePlay;

class LevelScene : public testsupport::GamePlaySceneTest {
protected:
    // Starts the game as the program does and prepares a save before the scene loads.
    void LoadLevel(const std::function<void(SaveData&)>& prepare = {}) {
        if (prepare) GameManager::Instance().InitializeGame();
        PrepareSave(prepare);
        OpenGamePlay();
    }

    // The live level controller of the current scene.
    LMC_GamePlay& Level() {
        auto* level = engine::World::Current().FindObjectOfType<LMC_GamePlay>();
        EXPECT_NE(level, nullptr);
        return *level;
    }
    SaveData& Save() { return *SaveData::Instance; }

    engine::GameObject* Find(const std::string& relative) {
        return engine::GameObject::FindByPath(std::string(slapduel::LevelCanvasPath) + "/" + relative);
    }
    bool Shown(const std::string& relative) {
        auto* object = Find(relative);
        EXPECT_NE(object, nullptr) << relative;
        return object && object->ActiveInHierarchy();
    }
    // A button's click, as a tap releases it.
    void Press(const std::string& relative) {
        auto* object = Find(relative);
        ASSERT_NE(object, nullptr) << relative;
        auto* button = object->GetComponent<engine::Button>();
        ASSERT_NE(button, nullptr) << relative;
        button->OnClick.Raise();
    }
    // Plays a decided duel to its dialog, then asks for the next one.
    void WinAndContinue() {
        GameManager::Instance().GameWin();
        Eng().Advance(3.0);
        Press("GameWinDialogue/Window/NextButton");
        Eng().Frame(); // the scene is loaded afresh at the end of the frame
        Eng().Frame();
        slapduel::StartLevelPanelNow(); // the fresh scene opens on the main menu
    }
};

} // namespace leveltest
