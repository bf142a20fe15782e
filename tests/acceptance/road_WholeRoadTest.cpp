// The game's whole road, played from outside: the built game started headless on the splash,
// driven by input scripts leg by leg through the main menu, the character selection, a won duel,
// the coin store, the settings panel and a reset, with the save file, the log and the recorded
// native-services calls checked after every leg.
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
    EXPECT_TRUE(read) << read.Error();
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

// One leg of the road: a run of the built game from the splash with this script, its native
// calls and its log. The save file carries the road from one leg to the next.
struct Leg {
    GameRun Run;
    std::vector<nlohmann::json> Calls;
    std::string Log;
};

Leg Play(const TempDir& data, const std::string& name, const std::string& script) {
    Leg leg;
    const std::string path = data.Write(name + ".txt", script);
    // The road's legs are about the game's own screens: the desktop network fills no ad that
    // would cover them (the placements' runs show the ads).
    leg.Run = RunHeadless(data, {"--replay", path, "--native-log", data.File(name + ".jsonl"), "--log",
                                 data.File(name + ".log"), "--seed", "7", "--ads", "nofill"});
    leg.Calls = NativeCalls(data, name + ".jsonl");
    leg.Log = ReadFile(data.File(name + ".log"));
    return leg;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Every run sets the reminders afresh at start: all cancelled, then the one hourly reminder.
void ExpectRemindersSet(const Leg& leg) {
    ASSERT_FALSE(leg.Calls.empty());
    EXPECT_EQ(leg.Calls.front()["call"], "CancelAllLocalNotifications");
    int scheduled = 0;
    for (auto& c : leg.Calls)
        if (c["call"] == "ScheduleLocalNotification") {
            ++scheduled;
            EXPECT_EQ(c["notification"]["repeat"], "HOUR");
            EXPECT_EQ(c["notification"]["userInfo"]["data"], "custom data");
        }
    EXPECT_EQ(scheduled, 1);
}

const std::string MenuAd = "Show Ads Called ----------> Placement Name : MainMenu";

// Prices and pay as authored: Granny 300, the Ninja 1000, the Bruiser Chest 250 (+5 health,
// +5 slap power); a won duel on level 1 pays the win credit of 100 and a reward of 10.
TEST(Road, SplashMenuFightersDuelStoreSettingsAndResetFromOutside) {
    TempDir data;
    SeedSave(data, 700);

    {
        SCOPED_TRACE("the splash and the first main menu");
        const Leg leg = Play(data, "menu", "6.0 quit\n");
        ASSERT_EQ(leg.Run.ExitCode, 0) << leg.Run.All();
        EXPECT_EQ(Count(leg.Log, MenuAd), 0) << "the run's first main menu shows no placement ad\n" << leg.Log;
        EXPECT_NE(leg.Log.find("Coinvale: Initializing Mediation!"), std::string::npos) << "mediation started offline";
        EXPECT_EQ(leg.Log.find("Fairhaul Instance Not"), std::string::npos) << "the banner request passed the guards";
        ExpectRemindersSet(leg);
        EXPECT_EQ(ReadSave(data).Coins, 700);
    }
    {
        SCOPED_TRACE("fighters: buy Granny, fail on the Ninja, choose Granny, back to the menu");
        const Leg leg = Play(data, "fighters", R"(5.0  tap  MainMenu/CharactersButton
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
12.0 quit
)");
        ASSERT_EQ(leg.Run.ExitCode, 0) << leg.Run.All();
        EXPECT_EQ(Count(leg.Log, MenuAd), 1) << "the menu's second activation shows its placement ad\n" << leg.Log;
        ExpectRemindersSet(leg);
        const std::vector<std::string> alerts = {"Player Unlocked| You have unlocked Granny.",
                                                 "Purchase Failed| You need 1000 coins to buy this item."};
        EXPECT_EQ(Alerts(leg.Calls), alerts);
        const SaveData save = ReadSave(data);
        ASSERT_GE(save.PlayersData.size(), 4u);
        EXPECT_TRUE(save.PlayersData[1].isUnlocked) << "Granny was bought";
        EXPECT_FALSE(save.PlayersData[3].isUnlocked) << "the Ninja was too dear";
        EXPECT_EQ(save.Coins, 700 - 300);
    }
    {
        SCOPED_TRACE("a duel, won, then back to the menu");
        const Leg leg = Play(data, "duel", R"(5.0  tap  MainMenu/PlayButton
11.0 send LMC_GamePlay.GameWin
16.0 tap  NativeDialogs/Rating/Panel/Buttons/NotNow
17.0 tap  LevelPanel/LevelCanvas/GameWinDialogue/Window/MenuButton
20.0 quit
)");
        ASSERT_EQ(leg.Run.ExitCode, 0) << leg.Run.All();
        int reviews = 0;
        for (auto& c : leg.Calls) reviews += c["call"] == "RequestStoreReview";
        EXPECT_EQ(reviews, 1) << "the first finished duel asks for a rating";
        const SaveData save = ReadSave(data);
        EXPECT_EQ(save.SubLevel, 1) << "one duel won";
        EXPECT_EQ(save.Coins, 400 + 100 + 10);
    }
    {
        SCOPED_TRACE("the coin store: confirm a chest, then a second (stale) confirmation does nothing");
        const Leg leg = Play(data, "store", R"(5.0  tap  MainMenu/ShopButton
5.5  tap  CoinStore/StorePanel/Window/Items/treasure_chest
6.0  tap  NativeDialogs/Alert/Panel/Buttons/Purchase
6.5  send LMC_StoreManager.PurchaseVirtualItem
7.0  tap  NativeDialogs/Alert/Panel/Buttons/Ok
7.5  tap  CoinStore/StorePanel/Window/CloseButton
8.0  quit
)");
        ASSERT_EQ(leg.Run.ExitCode, 0) << leg.Run.All();
        const std::vector<std::string> alerts = {"Confirm your purchase|Do you want to buy Bruiser Chest for 250 Coins?",
                                                 "Item Purchased|Bruiser Chest Added to Your Inventory !"};
        EXPECT_EQ(Alerts(leg.Calls), alerts);
        const SaveData save = ReadSave(data);
        EXPECT_EQ(save.Coins, 510 - 250) << "charged once";
        EXPECT_EQ(save.PlayerHealth, 105);
        EXPECT_EQ(save.SlapPower, 65);
    }
    // A tap on a slider's middle sets it to one half; the saved volumes start at 1.
    const std::string openAndMove = "5.0 tap MainMenu/BottomBar/SettingsButton\n"
                                    "5.5 tap MainMenu/SettingsScreen/Window/MusicSlider\n"
                                    "6.0 tap MainMenu/SettingsScreen/Window/SFXSlider\n";
    {
        SCOPED_TRACE("the settings panel: move the sliders, discard");
        const Leg leg = Play(data, "discard", openAndMove + "6.5 tap MainMenu/SettingsScreen/Window/DiscardButton\n7.0 quit\n");
        ASSERT_EQ(leg.Run.ExitCode, 0) << leg.Run.All();
        const SaveData save = ReadSave(data);
        EXPECT_EQ(save.MusicVolume, 1.f);
        EXPECT_EQ(save.SFXVolume, 1.f);
        EXPECT_EQ(save.Coins, 260);
    }
    {
        SCOPED_TRACE("the settings panel: move the sliders, save");
        const Leg leg = Play(data, "save", openAndMove + "6.5 tap MainMenu/SettingsScreen/Window/SaveButton\n7.0 quit\n");
        ASSERT_EQ(leg.Run.ExitCode, 0) << leg.Run.All();
        const SaveData save = ReadSave(data);
        EXPECT_NEAR(save.MusicVolume, 0.5f, 0.02f);
        EXPECT_NEAR(save.SFXVolume, 0.5f, 0.02f);
        EXPECT_EQ(save.Coins, 260);
    }
    {
        SCOPED_TRACE("reset from the menu asks first: backing out keeps everything");
        const Leg leg = Play(data, "keep",
                             "5.0 tap MainMenu/SocialBar/ResetButton\n5.5 tap NativeDialogs/Alert/Panel/Buttons/Cancel\n"
                             "6.0 tap MainMenu/SocialBar/ResetButton\n6.5 key escape\n7.0 quit\n");
        ASSERT_EQ(leg.Run.ExitCode, 0) << leg.Run.All();
        const std::string question = "Reset progress?|Coins, levels, upgrades and fighters will all be lost.";
        const std::vector<std::string> asked{question, question};
        EXPECT_EQ(Alerts(leg.Calls), asked);
        EXPECT_EQ(ReadSave(data).Coins, 260);
    }
    {
        SCOPED_TRACE("reset from the menu: confirmed, a fresh save file, the menu still on screen");
        const Leg leg = Play(data, "reset",
                             "5.0 tap MainMenu/SocialBar/ResetButton\n5.5 tap NativeDialogs/Alert/Panel/Buttons/Reset\n"
                             "6.0 tap MainMenu/CharactersButton\n6.5 quit\n");
        ASSERT_EQ(leg.Run.ExitCode, 0) << leg.Run.All();
        const SaveData fresh = ReadSave(data);
        EXPECT_EQ(fresh.Level, 1);
        EXPECT_EQ(fresh.SubLevel, 0);
        EXPECT_EQ(fresh.Coins, 0);
        EXPECT_EQ(fresh.MusicVolume, 1.f);
        EXPECT_EQ(fresh.SFXVolume, 1.f);
    }
}

// "Next" after a win and "Retry" after a loss start another duel in the arena; only "Menu"
// goes back to the main menu (whose every later showing places its ad).
TEST(Road, NextAndRetryStayInTheArena) {
    TempDir data;
    const Leg leg = Play(data, "again", R"(5.0  tap  MainMenu/PlayButton
11.0 send LMC_GamePlay.GameWin
16.0 tap  NativeDialogs/Rating/Panel/Buttons/NotNow
17.0 tap  LevelPanel/LevelCanvas/GameWinDialogue/Window/NextButton
23.0 send LMC_GamePlay.GameLoose
28.0 tap  LevelPanel/LevelCanvas/GameLooseDialogue/Window/RetryButton
34.0 send LMC_GamePlay.GameWin
39.0 quit
)");
    ASSERT_EQ(leg.Run.ExitCode, 0) << leg.Run.All();
    EXPECT_EQ(Count(leg.Log, MenuAd), 0) << "the main menu never came back\n" << leg.Log;
    const SaveData save = ReadSave(data);
    EXPECT_EQ(save.SubLevel, 2) << "two duels won, the lost one between them changed nothing";
    // Two wins on level 1 (100 + 10 each) and a loss (its reward of 10).
    EXPECT_EQ(save.Coins, 2 * (100 + 10) + 10);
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
    EXPECT_NE(log.find("OpenURL: \"https://"), std::string::npos) << log;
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
