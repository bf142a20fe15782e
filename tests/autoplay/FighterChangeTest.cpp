// The bot's change of fighter between duels, tapped through the real gameplay scene's end
// dialog, main menu and character screen, from saves that own and can afford different
// fighters; the fighter it settles on must be the one standing in the ring after PLAY.
#include "level/LevelFixture.h"

#include "engine/anim/AnimationSystem.h"
#include "game/autoplay/FighterChange.h"

namespace leveltest {
namespace {
using slapduel::FighterChange;
using State = FighterChange::State;

struct Case {
    const char* Name;
    int Coins; // before the win, which pays 110
    std::vector<bool> Owned; // Brawler, Granny, Cowboy (level 3), Ninja
    int Current;
    State Expected;
    int Fighter; // in the ring afterwards
    int Paid;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }

class FighterChangeScene : public LevelScene, public ::testing::WithParamInterface<Case> {};

engine::GameObject* ShownAt(const char* path) {
    auto* o = engine::GameObject::FindByPath(path, false);
    return o && o->ActiveInHierarchy() ? o : nullptr;
}

TEST_P(FighterChangeScene, GoesThroughTheMenusToTheFighterItCanHave) {
    const Case& c = GetParam();
    // The menus switch behind the fader, whose overlay is animated.
    if (!Eng().FindSystem<engine::AnimationSystem>()) Eng().AddSystem<engine::AnimationSystem>();
    LoadLevel([&](SaveData& save) {
        save.Coins = c.Coins;
        save.PlayersData.clear();
        for (bool owned : c.Owned) save.PlayersData.emplace_back(owned);
    });
    GameManager::Instance().CurrentPlayer = c.Current;
    GameManager::Instance().GameWin();
    Eng().Advance(Level().GameWinDelay + 0.1);
    ASSERT_TRUE(Shown("GameWinDialogue"));
    const int coinsBefore = Save().Coins;

    FighterChange change;
    change.Start(*Find("GameWinDialogue/Window"));
    // A frame's worth of game time a step, as the screens' fades count it.
    for (int frame = 0; frame < 1200 && change.Busy(); ++frame) {
        Eng().Advance(1.0 / 60.0);
        change.Step();
    }
    ASSERT_EQ(change.Current(), c.Expected) << change.Problem();
    EXPECT_EQ(change.PricePaid(), c.Paid);
    EXPECT_EQ(Save().Coins, coinsBefore - c.Paid);
    EXPECT_TRUE(Save().PlayersData[static_cast<std::size_t>(c.Fighter)].isUnlocked || c.Fighter == 2);
    EXPECT_EQ(GameManager::Instance().CurrentPlayer, c.Fighter);
    ASSERT_NE(ShownAt("MainMenu/PlayButton"), nullptr) << "the change ends on the main menu";
    EXPECT_EQ(ShownAt("PlayerSelection"), nullptr);

    // PLAY puts the chosen fighter, and only it, in the ring.
    ShownAt("MainMenu/PlayButton")->GetComponent<engine::Button>()->Click();
    Eng().Advance(3.0); // the fade is over
    const auto& players = Level().Players;
    for (std::size_t i = 0; i < players.size(); ++i) {
        auto* model = players[i].PlayerObject.Get();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->ActiveInHierarchy(), static_cast<int>(i) == c.Fighter) << "fighter " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Saves, FighterChangeScene,
    ::testing::Values(
        Case{"BuysTheNextFighter", 1300, {true, false, false, false}, 0, State::Changed, 1, 300},
        Case{"SkipsTheLockedOneAndBuysPastIt", 1000, {true, true, false, false}, 1, State::Changed, 3, 1000},
        Case{"WalksBackToAnOwnedOneWhenNoneAfterIsAffordable", 889, {true, true, false, false}, 1, State::Changed,
             0, 0},
        Case{"PassesOneItCannotAffordForAnOwnedOne", 0, {true, false, false, true}, 0, State::Changed, 3, 0},
        Case{"StaysWhenNoOtherCanBeHad", 189, {true, false, false, false}, 0, State::NoneOther, 0, 0}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

TEST_F(LevelScene, AFighterChangeFromADialogWithoutAMenuControlFails) {
    LoadLevel();
    FighterChange change;
    change.Start(*Find("HUD"));
    EXPECT_EQ(change.Step(), State::Failed);
    EXPECT_NE(change.Problem().find("MENU"), std::string::npos) << change.Problem();
}

} // namespace
} // namespace leveltest
