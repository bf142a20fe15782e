// What the menu screens tell the player: the main menu's coins and level, the mark on the
// chosen fighter (and SELECT bringing it up), and what each coin-store item gives and
// whether the balance covers it.
#include "support/GamePlaySceneTest.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/characters/LMC_PlayerSelection.h"
#include "game/characters/LMC_StoreManager.h"
#include "game/content/StoreContent.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::GameObject;
using Halcyra::Loomcraft::GameManager;
using Halcyra::Loomcraft::SaveData;

// Tests open the GamePlay scene with a chosen save, press buttons by their path and read labels
// and visibility back by path. The paths are therefore part of what is tested: renaming a menu
// object breaks these tests.
class MenuInfo : public testsupport::GamePlaySceneTest {
protected:
    void OpenMenu(int coins, int level) {
        if (!Eng().FindSystem<engine::AnimationSystem>()) Eng().AddSystem<engine::AnimationSystem>();
        GameManager::Instance().InitializeGame();
        // Coins and level are set before the scene loads, so the menu comes up on them and not on
        // the values of a new game.
        PrepareSave([&](SaveData& save) {
            save.Coins = coins;
            save.Level = level;
        });
        ASSERT_TRUE(Eng().Services.Scenes.LoadSceneNow("GamePlay"));
        Eng().Frame();
    }
    // Raises the click directly, without a pointer or hit test, so a hidden or covered button
    // would answer too. A missing path ends only this helper; the test itself goes on with the
    // failure noted.
    void Tap(const std::string& path) {
        auto* object = GameObject::FindByPath(path);
        ASSERT_NE(object, nullptr) << path;
        object->GetComponent<engine::Button>()->OnClick.Raise();
        Eng().Advance(1.5); // past any fade
    }
    static std::string TextAt(const std::string& path) {
        auto* object = GameObject::FindByPath(path);
        EXPECT_NE(object, nullptr) << path;
        auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
        // An object without a text gives a marker that matches no expected label, so the
        // comparison fails readably instead of crashing.
        return text ? text->GetText() : "<none>";
    }
    static bool Shown(const std::string& path) {
        auto* object = GameObject::FindByPath(path);
        // A mistyped path fails here. Otherwise it would return false and satisfy the EXPECT_FALSE
        // checks.
        EXPECT_NE(object, nullptr) << path;
        return object && object->ActiveInHierarchy();
    }
};

TEST_F(MenuInfo, TheMainMenuShowsTheCoinsAndTheLevelAndFollowsTheSave) {
    OpenMenu(730, 3);
    EXPECT_EQ(TextAt("MainMenu/Coins/Amount"), "730");
    EXPECT_EQ(TextAt("MainMenu/Level/Text"), "LEVEL 3");
    SaveData::Instance->Coins = 480; // a store purchase
    // One frame is enough: the label follows the save without a reload of the menu.
    Eng().Frame();
    EXPECT_EQ(TextAt("MainMenu/Coins/Amount"), "480");
}

TEST_F(MenuInfo, TheChosenFighterIsMarkedAndSelectBringsTheMarkUp) {
    OpenMenu(0, 3); // level 3 unlocks the Cowboy
    Tap("MainMenu/CharactersButton");
    EXPECT_TRUE(Shown("PlayerSelection/SelectedMark")) << "the Brawler is the chosen one";
    EXPECT_FALSE(Shown("PlayerSelection/ChooseButton"));
    Tap("PlayerSelection/NextButton"); // Granny, locked
    EXPECT_FALSE(Shown("PlayerSelection/SelectedMark"));
    Tap("PlayerSelection/NextButton"); // the Cowboy, unlocked by level
    EXPECT_FALSE(Shown("PlayerSelection/SelectedMark"));
    EXPECT_TRUE(Shown("PlayerSelection/ChooseButton"));
    Tap("PlayerSelection/ChooseButton");
    // Two steps on from the Brawler, past Granny, so the Cowboy is fighter 2.
    EXPECT_EQ(GameManager::Instance().CurrentPlayer, 2);
    EXPECT_TRUE(Shown("PlayerSelection/SelectedMark")) << "SELECT confirms on screen";
    EXPECT_FALSE(Shown("PlayerSelection/ChooseButton"));
    Tap("PlayerSelection/PreviousButton");
    Tap("PlayerSelection/PreviousButton"); // the Brawler, no longer chosen
    EXPECT_FALSE(Shown("PlayerSelection/SelectedMark"));
    EXPECT_TRUE(Shown("PlayerSelection/ChooseButton"));
}

TEST_F(MenuInfo, StoreItemsSayWhatTheyGiveAndLookItWhenTheBalanceFallsShort) {
    OpenMenu(300, 1);
    // Built here only if the scene has not already brought a store.
    if (!Halcyra::Loomcraft::LMC_StoreManager::Instance()) slapduel::BuildStore();
    Tap("MainMenu/ShopButton");
    auto* store = Halcyra::Loomcraft::LMC_StoreManager::Instance();
    ASSERT_NE(store, nullptr);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(store->VirtualItems.empty());
    for (const auto& item : store->VirtualItems) {
        SCOPED_TRACE(item.Name);
        GameObject& card = item.ItemButton->Owner();
        EXPECT_EQ(card.FindChild("Gives")->GetComponent<engine::Text>()->GetText(), item.Description);
        // The limit is inclusive: with 300 coins an item at 300 gets the green tag and the
        // stronger tint, one at 301 the red tag and the fainter one.
        const bool affordable = item.Price <= 300;
        EXPECT_EQ(card.FindChild("PriceTag")->GetComponent<engine::Image>()->Sprite,
                  affordable ? "Art/UI/button_green" : "Art/UI/button_red");
        EXPECT_EQ(card.GetComponent<engine::Image>()->Tint.A, affordable ? 215 : 120);
        EXPECT_TRUE(item.ItemButton->Interactable) << "still tappable, so the store can say why";
    }
}

} // namespace
