// The back key (Escape, the phone's back button) closes the dialog on top on every screen,
// one per press: the main menu's exit question, the settings, the fighters, the coin store,
// and the native alerts, share and rating sheets.
#include "support/GamePlaySceneTest.h"
#include "support/KeyPresses.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Button.h"
#include "game/characters/LMC_StoreManager.h"
#include "game/content/StoreContent.h"
#include "game/core/GameManager.h"
#include "game/scenes/LMC_InterfaceController.h"
#include "platform/native/NativeDialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using engine::GameObject;
using Halcyra::Loomcraft::GameManager;
using Halcyra::Loomcraft::LMC_InterfaceController;
using Halcyra::Loomcraft::LMC_StoreManager;

class BackKeyScene : public testsupport::GamePlaySceneTest {
protected:
    void OpenMenu() {
        // The panel switches run behind the fader, whose overlay is animated.
        if (!Eng().FindSystem<engine::AnimationSystem>()) Eng().AddSystem<engine::AnimationSystem>();
        GameManager::Instance().InitializeGame();
        ASSERT_TRUE(Eng().Services.Scenes.LoadSceneNow("GamePlay"));
        Eng().Frame();
    }
    void Tap(const std::string& path) {
        auto* object = GameObject::FindByPath(path);
        ASSERT_NE(object, nullptr) << path;
        object->GetComponent<engine::Button>()->OnClick.Raise();
        Eng().Frame();
    }
    void Back() {
        testsupport::PressKeyNextFrame(Eng(), "escape");
        Eng().Frame();
        Eng().Frame();
    }
    static bool Shown(const std::string& path) {
        auto* object = GameObject::FindByPath(path);
        EXPECT_NE(object, nullptr) << path;
        return object && object->ActiveInHierarchy();
    }
};

TEST_F(BackKeyScene, EachPressClosesTheScreenOnTopAndOnlyThatOne) {
    struct Row {
        const char* Screen;
        const char* Opener;    // the control that opens it
        const char* Open;      // the object shown while it is open
    };
    const Row rows[] = {
        {"settings", "MainMenu/BottomBar/SettingsButton", "MainMenu/SettingsScreen"},
        {"exit question", "MainMenu/ExitButton", "MainMenu/ExitScreen"},
        {"fighters", "MainMenu/CharactersButton", "PlayerSelection"},
        {"coin store", "MainMenu/ShopButton", "CoinStore/StorePanel"},
    };
    OpenMenu();
    if (!LMC_StoreManager::Instance()) slapduel::BuildStore();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Screen);
        Tap(row.Opener);
        Eng().Advance(3.0); // any fade is over
        ASSERT_TRUE(Shown(row.Open));
        Back();
        Eng().Advance(3.0);
        EXPECT_FALSE(Shown(row.Open));
        EXPECT_TRUE(Shown("MainMenu")) << "one press closes one screen";
        EXPECT_FALSE(Shown("MainMenu/ExitScreen"));
    }
}

TEST_F(BackKeyScene, OnTheBareMainMenuItAsksBeforeQuitting) {
    OpenMenu();
    Back();
    EXPECT_TRUE(Shown("MainMenu/ExitScreen"));
    Back();
    EXPECT_FALSE(Shown("MainMenu/ExitScreen"));
    EXPECT_TRUE(Shown("MainMenu"));
}

// The native sheets as the desktop draws them: the back key presses the backing-out button
// ("Cancel", "Close", "Not Now") or the only one, and the completion hears it.
TEST_F(BackKeyScene, TheNativeSheetsAnswerWithTheirBackingOutButton) {
    OpenMenu();
    platform::NativeDialogs dialogs;
    std::string pressed;
    auto record = [&](const std::string& caption) { pressed = caption; };

    dialogs.ShowAlert("Item Purchased", "Chest Added to Your Inventory !", {"Ok"}, record);
    Back();
    EXPECT_EQ(pressed, "Ok");
    EXPECT_FALSE(dialogs.AlertShowing());

    dialogs.ShowAlert("Confirm your purchase", "Do you want to buy Chest for 250 Coins?", {"Purchase", "Cancel"},
                      record);
    Back();
    EXPECT_EQ(pressed, "Cancel");

    bool closed = false;
    dialogs.ShowShare("Slap Duel", "https://example.com", [] {}, [&] { closed = true; });
    Back();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(dialogs.ShareShowing());

    bool later = false;
    dialogs.ShowRating([](int) {}, [&] { later = true; });
    Back();
    EXPECT_TRUE(later);

    // Two alerts: the first press answers the one shown, the second the one queued behind it.
    std::vector<std::string> answers;
    dialogs.ShowAlert("One", "", {"Ok"}, [&](const std::string& c) { answers.push_back("one " + c); });
    dialogs.ShowAlert("Two", "", {"Yes", "No"}, [&](const std::string& c) { answers.push_back("two " + c); });
    Back();
    EXPECT_EQ(answers, (std::vector<std::string>{"one Ok"}));
    EXPECT_TRUE(Shown("MainMenu")) << "the menu under the alert did not hear the press";
    EXPECT_FALSE(Shown("MainMenu/ExitScreen"));
    Back();
    EXPECT_EQ(answers, (std::vector<std::string>{"one Ok", "two No"}));
}

} // namespace
