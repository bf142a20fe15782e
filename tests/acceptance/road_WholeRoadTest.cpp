// The game's whole road, played from outside: the built game started headless on the splash,
// driven by an input script through the main menu, the character selection, a won duel, the
// coin store and a reset, with the save file and the recorded native-services calls checked.
#include "support/GameProcess.h"

#include "engine/app/Application.h"
#include "engine/json/JsonRecord.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

using namespace testsupport;
using Halcyra::Loomcraft::LMC_SaveSystem;
using Halcyra::Loomcraft::SaveData;

namespace {

// A genuine save file (the game's own writer, so its digest holds) with this many coins.
void SeedSave(const TempDir& data, int coins) {
    engine::Application::SetPaths(data.Str(), SLAPDUEL_SOURCE_DIR "/resources");
    SaveData::Instance = std::make_unique<SaveData>();
    SaveData::Instance->Coins = coins;
    ASSERT_TRUE(LMC_SaveSystem::SaveProgress());
    SaveData::Instance.reset();
}

SaveData ReadSave(const TempDir& data) {
    SaveData save;
    auto read = engine::json::FromJsonOverwrite(ReadFile(data.File("SavedGame.json")), save);
    EXPECT_TRUE(read) << read.Error;
    return save;
}

std::vector<nlohmann::json> NativeCalls(const TempDir& data, const std::string& name) {
    std::vector<nlohmann::json> calls;
    std::istringstream in(ReadFile(data.File(name)));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) calls.push_back(nlohmann::json::parse(line));
    return calls;
}

// The alerts shown, as "title|message".
std::vector<std::string> Alerts(const std::vector<nlohmann::json>& calls) {
    std::vector<std::string> out;
    for (auto& c : calls)
        if (c["call"] == "ShowAlert") out.push_back(c["title"].get<std::string>() + "|" + c["message"].get<std::string>());
    return out;
}

const char* const RoadScript = R"(# splash -> main menu -> fighters: buy Granny, fail on the Ninja, choose Granny
5.0  tap  MainMenu/CharactersButton
6.0  tap  PlayerSelection/NextButton
6.5  tap  PlayerSelection/PurchaseButton
7.0  tap  NativeDialogs/Alert/Panel/Buttons/Ok
7.5  tap  PlayerSelection/NextButton
8.0  tap  PlayerSelection/NextButton
8.5  tap  PlayerSelection/PurchaseButton
9.0  tap  NativeDialogs/Alert/Panel/Buttons/Ok
9.5  tap  PlayerSelection/PreviousButton
10.0 tap  PlayerSelection/PreviousButton
10.5 tap  PlayerSelection/ChooseButton
11.0 tap  PlayerSelection/BackButton
# a duel, won, then back to the menu
12.0 tap  MainMenu/PlayButton
18.0 send LMC_GamePlay.GameWin
23.0 tap  NativeDialogs/Rating/Panel/Buttons/NotNow
24.0 tap  LevelPanel/LevelCanvas/GameWinDialogue/Window/MenuButton
# the coin store: confirm a chest, then a second (stale) confirmation does nothing
27.0 tap  MainMenu/ShopButton
27.5 tap  CoinStore/StorePanel/Window/Items/treasure_chest
28.0 tap  NativeDialogs/Alert/Panel/Buttons/Purchase
28.5 send LMC_StoreManager.PurchaseVirtualItem
29.0 tap  NativeDialogs/Alert/Panel/Buttons/Ok
29.5 tap  CoinStore/StorePanel/Window/CloseButton
30.0 quit
)";

TEST(Road, SplashMenuFightersDuelStoreAndResetFromOutside) {
    TempDir data;
    SeedSave(data, 700);
    const std::string script = data.Write("road.txt", RoadScript);
    auto run = RunHeadless(data, {"--replay", script, "--native-log", data.File("native.jsonl"), "--seed", "7"});
    ASSERT_EQ(run.ExitCode, 0) << run.All();

    const SaveData save = ReadSave(data);
    ASSERT_GE(save.PlayersData.size(), 4u);
    EXPECT_TRUE(save.PlayersData[1].isUnlocked) << "Granny was bought";
    EXPECT_FALSE(save.PlayersData[3].isUnlocked) << "the Ninja was too dear";
    EXPECT_EQ(save.SubLevel, 1) << "one duel won";
    // 700 - 300 (Granny) + the duel's pay - 250 (chest), charged once.
    EXPECT_GT(save.Coins, 700 - 300 - 250);
    EXPECT_EQ(save.PlayerHealth, 105);
    EXPECT_EQ(save.SlapPower, 65);

    const auto calls = NativeCalls(data, "native.jsonl");
    const auto alerts = Alerts(calls);
    const std::vector<std::string> expected = {
        "Player Unlocked| You have unlocked Granny.",
        "Purchase Failed| You need 1000 coins to buy this item.",
        "Confirm your purchase|Do you want to buy Bruiser Chest for 250 Coins?",
        "Item Purchased|Bruiser Chest Added to Your Inventory !",
    };
    EXPECT_EQ(alerts, expected);
    int reviews = 0;
    for (auto& c : calls) reviews += c["call"] == "RequestStoreReview";
    EXPECT_EQ(reviews, 1) << "the first finished duel asks for a rating";
    EXPECT_EQ(calls.front()["call"], "CancelAllLocalNotifications") << "the reminders are set at start";
    int scheduled = 0;
    for (auto& c : calls)
        if (c["call"] == "ScheduleLocalNotification") {
            ++scheduled;
            EXPECT_EQ(c["notification"]["repeat"], "HOUR");
            EXPECT_EQ(c["notification"]["userInfo"]["data"], "custom data");
        }
    EXPECT_EQ(scheduled, 1);

    // Reset from the menu: a fresh save file, the menu still on screen.
    const std::string reset = data.Write("reset.txt", "5.0 tap MainMenu/SocialBar/ResetButton\n5.5 shot reset.png\n6.0 quit\n");
    auto again = RunHeadless(data, {"--replay", reset});
    ASSERT_EQ(again.ExitCode, 0) << again.All();
    const SaveData fresh = ReadSave(data);
    EXPECT_EQ(fresh.Level, 1);
    EXPECT_EQ(fresh.Coins, 0);
    EXPECT_TRUE(fresh.PlayersData.empty());
    EXPECT_EQ(fresh.MusicVolume, 1.f);
}

TEST(Road, LinksAreOpenedOnlyWhenTheyAreRealLinks) {
    TempDir data;
    const std::string script = data.Write("links.txt", "5.0 tap MainMenu/SocialBar/FacebookButton\n"
                                                      "5.2 tap MainMenu/BottomBar/MoreGamesButton\n"
                                                      "5.4 tap MainMenu/BottomBar/ShareButton\n"
                                                      "5.6 tap NativeDialogs/Share/Panel/Buttons/Close\n"
                                                      "6.0 quit\n");
    auto run = RunHeadless(data, {"--replay", script, "--native-log", data.File("native.jsonl"), "--log", data.File("log.txt")});
    ASSERT_EQ(run.ExitCode, 0) << run.All();
    const std::string log = ReadFile(data.File("log.txt"));
    EXPECT_NE(log.find("OpenURL: https://"), std::string::npos) << log;
    const auto calls = NativeCalls(data, "native.jsonl");
    bool shared = false, closed = false;
    for (auto& c : calls) {
        if (c["call"] == "Share") {
            shared = true;
            EXPECT_EQ(c["text"].get<std::string>().rfind("Slap Duel - Google Store \n", 0), 0u);
        }
        if (c["call"] == "ShareFinished") closed = c["result"] == "Closed";
    }
    EXPECT_TRUE(shared);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(Alerts(calls).empty()) << "a closed share is not thanked";
}

} // namespace
