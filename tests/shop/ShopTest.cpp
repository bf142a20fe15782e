// The upgrade shop of the level panel: prices, values, the coin check and the exhausted state,
// played through the scene's own shop window.
#include "support/GameTestRun.h"

#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/content/GamePlayScene.h"
#include "game/content/MainMenuPanel.h"
#include "game/core/GameManager.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"
#include "game/shop/ShopManager.h"

#include <gtest/gtest.h>

#include <functional>

using Halcyra::Loomcraft::GameManager;
using Halcyra::Loomcraft::LMC_SaveSystem;
using Halcyra::Loomcraft::SaveData;

namespace {

// Checks the upgrade arithmetic on its own first, then the same rules through the shop window of
// the loaded game scene. The fixture's Open prepares a save, loads the scene and opens the shop.
// Tests then raise button clicks and compare the save data with the labels on screen. Open has to
// come first, since the other helpers look objects up in the scene it loads.
TEST(ShopGrowth, FollowsTheUpgradeTableInWholeNumbers) {
    struct Row {
        int Purchase, HealthPrice, Health, SlapPrice, Slap;
    };
    // Prices are those paid for that purchase, while Health and Slap are the values after it, so
    // the loop checks prices before growing and values afterwards.
    const Row rows[] = {{1, 200, 110, 300, 66},
                        {2, 400, 121, 500, 72},
                        {3, 600, 133, 700, 79},
                        {4, 800, 146, 900, 86},
                        {5, 1000, 160, 1100, 94}};
    int health = 100, slap = 60, healthPrice = 200, slapPrice = 300;
    for (const Row& row : rows) {
        EXPECT_EQ(healthPrice, row.HealthPrice) << "purchase " << row.Purchase;
        EXPECT_EQ(slapPrice, row.SlapPrice) << "purchase " << row.Purchase;
        // Each step adds a tenth and drops the fraction, working from the already truncated value:
        // 133 gives 146 (146.3), then 160 (160.6). Rounding to nearest would give 161 and fail the
        // last row.
        health = ShopManager::Grow(health);
        slap = ShopManager::Grow(slap);
        healthPrice += ShopManager::PriceStep;
        slapPrice += ShopManager::PriceStep;
        EXPECT_EQ(health, row.Health) << "purchase " << row.Purchase;
        EXPECT_EQ(slap, row.Slap) << "purchase " << row.Purchase;
    }
}

// GoogleTest builds a new fixture for each test, so every test has its own Run and calls Open with
// the save it needs.
class Shop : public ::testing::Test {
protected:
    testsupport::GameTestRun Run;

    // Loads the scene on a prepared save and opens the shop as its upgrade control does.
    void Open(const std::function<void(SaveData&)>& prepare) {
        // Initialising comes before prepare, which dereferences SaveData::Instance. The changed
        // values are then saved before the scene loads, so the shop opens on them.
        GameManager::Instance().InitializeGame();
        prepare(*SaveData::Instance);
        LMC_SaveSystem::SaveProgress();
        // A failed ASSERT returns only from the function it stands in, and that function must
        // return void, which is why Open and Press have no result.
        ASSERT_TRUE(Run.Engine->Services.Scenes.LoadSceneNow("GamePlay"));
        slapduel::StartLevelPanelNow(); // as the menu's play control
        Run.Engine->Frame();
        Press("GameWinDialogue/Window/ShopButton");
        Run.Engine->Frame(); // the shop starts before its first frame
    }
    // Paths are relative to the level canvas. Inactive objects are found too, which the tests rely
    // on when they check that a notice or panel is hidden.
    engine::GameObject* Find(const std::string& relative) {
        return engine::GameObject::FindByPath(std::string(slapduel::LevelCanvasPath) + "/" + relative);
    }
    void Press(const std::string& relative) {
        auto* object = Find(relative);
        ASSERT_NE(object, nullptr) << relative;
        // Raises the click event directly, without pointer input and without looking at
        // Interactable here.
        object->GetComponent<engine::Button>()->OnClick.Raise();
    }
    // Unlike Press, this and Interactable do not check for null, so the path must name an existing
    // object with the right component.
    std::string Text(const std::string& relative) { return Find(relative)->GetComponent<engine::Text>()->GetText(); }
    bool Interactable(const std::string& relative) {
        return Find(relative)->GetComponent<engine::Button>()->Interactable;
    }
    // This is the live save, not a copy: a test can write through it after Open to change what the
    // next purchase sees.
    SaveData& Save() { return *SaveData::Instance; }

    static constexpr const char* HealthButton = "UpgradeShop/Window/HealthCard/HealthButton";
    static constexpr const char* SlapButton = "UpgradeShop/Window/SlapPowerCard/SlapPowerButton";
    static constexpr const char* HealthPrice = "UpgradeShop/Window/HealthCard/PriceBg/PriceText";
    static constexpr const char* SlapPrice = "UpgradeShop/Window/SlapPowerCard/PriceBg/PriceText";
    static constexpr const char* Coins = "UpgradeShop/Window/Coins/CoinsText";
    static constexpr const char* Notice = "UpgradeShop/Window/NotEnoughCoins";
};

TEST_F(Shop, OpensWithThePricesAndTheBalanceOfTheSave) {
    Open([](SaveData& save) { save.Coins = 1234; });
    EXPECT_TRUE(Find("UpgradeShop")->ActiveInHierarchy());
    EXPECT_EQ(Text(HealthPrice), "200");
    EXPECT_EQ(Text(SlapPrice), "300");
    EXPECT_EQ(Text(Coins), "1234");
    EXPECT_FALSE(Find(Notice)->ActiveSelf());
}

// Traces one purchase: 250 - 200 leaves 50 coins, health goes from 100 to 110 and the next price
// from 200 to 400.
TEST_F(Shop, ABuyPaysRaisesTheValueAndTheNextPriceAndSaves) {
    Open([](SaveData& save) { save.Coins = 250; });
    Press(HealthButton);
    EXPECT_EQ(Save().Coins, 50);
    EXPECT_EQ(Save().PlayerHealth, 110);
    EXPECT_EQ(Save().HealthPrice, 400);
    EXPECT_EQ(Save().PlayerHealthPurchaseCounter, 1);
    EXPECT_EQ(Text(HealthPrice), "400");
    EXPECT_EQ(Text(Coins), "50");
    // The test itself does not save after the purchase, so finding the new values in the file
    // shows that buying wrote them. The searches match the exact text, including the space after
    // the colon.
    const std::string file = testsupport::ReadFile(Run.SavePath());
    EXPECT_NE(file.find("\"PlayerHealth\": 110"), std::string::npos) << file;
    EXPECT_NE(file.find("\"Coins\": 50"), std::string::npos) << file;

    // 50 coins do not cover the slap power's 300.
    Press(SlapButton);
    EXPECT_TRUE(Find(Notice)->ActiveSelf());
    // A refused purchase must leave the coins, the value and the price all unchanged.
    EXPECT_EQ(Save().Coins, 50);
    EXPECT_EQ(Save().SlapPower, 60);
    EXPECT_EQ(Save().SlapPowerPrice, 300);
    EXPECT_EQ(Text(SlapPrice), "300");

    // The notice clears itself.
    Run.Engine->Advance(3.1);
    EXPECT_FALSE(Find(Notice)->ActiveSelf());
}

// Guards the boundary of the coin check: 300 coins against a price of 300 must buy and leave 0, so
// a strict "more than" comparison would fail here.
TEST_F(Shop, CoinsExactlyEqualToThePriceAreEnough) {
    Open([](SaveData& save) { save.Coins = 300; });
    Press(SlapButton);
    EXPECT_EQ(Save().Coins, 0);
    EXPECT_EQ(Save().SlapPower, 66);
    EXPECT_FALSE(Find(Notice)->ActiveSelf());
}

TEST_F(Shop, FivePurchasesExhaustAnUpgradeAndASixthTapOnlyDisablesTheButton) {
    Open([](SaveData& save) { save.Coins = 3000; });
    for (int i = 0; i < 5; ++i) Press(HealthButton);
    EXPECT_EQ(Save().Coins, 0) << "200 + 400 + 600 + 800 + 1000";
    EXPECT_EQ(Save().PlayerHealth, 160);
    EXPECT_EQ(Save().PlayerHealthPurchaseCounter, 5);
    EXPECT_TRUE(Interactable(HealthButton)) << "the fifth purchase leaves the button until the next tap";
    // The price still steps up after the last purchase, from 1000 to 1200, although nothing more
    // can be bought at it.
    EXPECT_EQ(Text(HealthPrice), "1200");

    // Refilled well above 1200, so a refusal of the sixth tap can only come from the purchase
    // limit, not from a lack of coins.
    Save().Coins = 5000;
    Press(HealthButton);
    EXPECT_FALSE(Interactable(HealthButton));
    EXPECT_EQ(Save().Coins, 5000);
    EXPECT_EQ(Save().PlayerHealth, 160);
    EXPECT_TRUE(Interactable(SlapButton)) << "the other upgrade is still for sale";
}

// Only the counter is set to 5; slap power and its price keep their starting values. The exhausted
// state therefore follows from the count, and it shows on opening, without the extra tap needed
// when the fifth purchase is made in an open shop.
TEST_F(Shop, AnExhaustedUpgradeOpensDisabledWithItsPriceHidden) {
    Open([](SaveData& save) {
        save.PlayerSlapPowerPurchaseCounter = 5;
        save.Coins = 10000;
    });
    EXPECT_FALSE(Interactable(SlapButton));
    EXPECT_FALSE(Find("UpgradeShop/Window/SlapPowerCard/PriceBg")->ActiveSelf());
    EXPECT_TRUE(Interactable(HealthButton));
    EXPECT_TRUE(Find("UpgradeShop/Window/HealthCard/PriceBg")->ActiveSelf());
}

// Each card says what a purchase does: the value now, what the next buy adds, the buys made
// out of five, and MAX in place of the price once all five are bought.
TEST_F(Shop, EachCardShowsTheValueTheStepTheCountAndMaxWhenExhausted) {
    Open([](SaveData& save) { save.Coins = 5000; });
    struct Row {
        int Buys;
        const char *Value, *Step, *Count;
        bool Max;
    };
    // The step is the truncated tenth of the current value: 146 shows +14, leading to 160. At five
    // buys the step text is empty.
    const Row rows[] = {{0, "100", "+10 NEXT", "BOUGHT 0/5", false},
                        {1, "110", "+11 NEXT", "BOUGHT 1/5", false},
                        {4, "146", "+14 NEXT", "BOUGHT 4/5", false},
                        {5, "160", "", "BOUGHT 5/5", true}};
    int bought = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Buys);
        // The counter bought carries over between rows, so each row presses only the difference:
        // the row for 4 adds three purchases to the one already made. Rows must stay in ascending
        // order of Buys.
        for (; bought < row.Buys; ++bought) Press(HealthButton);
        Run.Engine->Frame();
        EXPECT_EQ(Text("UpgradeShop/Window/HealthCard/ValueText"), row.Value);
        EXPECT_EQ(Text("UpgradeShop/Window/HealthCard/StepText"), row.Step);
        EXPECT_EQ(Text("UpgradeShop/Window/HealthCard/CountText"), row.Count);
        EXPECT_EQ(Find("UpgradeShop/Window/HealthCard/MaxTag")->ActiveSelf(), row.Max);
        EXPECT_EQ(Find("UpgradeShop/Window/HealthCard/PriceBg")->ActiveSelf(), !row.Max) << "no next price at MAX";
    }
    // Five health purchases must not touch the other card, which still shows 60 and the +6 that
    // leads to 66.
    EXPECT_EQ(Text("UpgradeShop/Window/SlapPowerCard/ValueText"), "60");
    EXPECT_EQ(Text("UpgradeShop/Window/SlapPowerCard/StepText"), "+6 NEXT");
}

TEST_F(Shop, ThePanelClosesWithItsCloseControl) {
    Open([](SaveData&) {});
    Press("UpgradeShop/Window/CloseButton");
    // Closing deactivates the panel but keeps the object, so Find must still return it here.
    EXPECT_FALSE(Find("UpgradeShop")->ActiveSelf());
}

} // namespace
