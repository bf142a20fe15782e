// The revive offer after a lost duel, played from outside against the demo studio's server
// with the desktop ad network: a rewarded video watched to its end revives the player, a
// skipped one keeps the loss, and with no video to show no offer comes at all.
#include "acceptance/StudioRun.h"

#include "engine/app/Application.h"
#include "engine/json/JsonRecord.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

using namespace acceptance;
using Halcyra::Loomcraft::LMC_SaveSystem;
using Halcyra::Loomcraft::SaveData;
using testsupport::TempDir;

namespace {

// A genuine save (the game's own writer) whose fighter falls to the first slap it takes.
void SeedFragileSave(const TempDir& data) {
    engine::Application::SetPaths(data.Str(), SLAPDUEL_SOURCE_DIR "/resources");
    SaveData::Instance = std::make_unique<SaveData>();
    SaveData::Instance->PlayerHealth = 1;
    ASSERT_TRUE(LMC_SaveSystem::SaveProgress());
    SaveData::Instance.reset();
}

// The ad-mediation calls and events of a run, by name.
int AdCalls(const TempDir& data, const std::string& name) {
    int n = 0;
    std::istringstream in(testsupport::ReadFile(data.File("ads.jsonl")));
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        const auto l = nlohmann::json::parse(line);
        if (l.value("call", l.value("event", "")) == name) ++n;
    }
    return n;
}

// After a headless minute on the menu (mediation has started and loaded a rewarded video), into
// the duel, one slap of the player's; the opponent's answer fells the player (at 86.7 s). The
// rating prompt comes with the loss, and 2.5 s later the loss dialog with the revive offer and
// the level-failed interstitial over it, whose close unlocks a second later; the offer runs
// until 92.7 s.
const std::string ToTheOffer = "75.0 tap  MainMenu/PlayButton\n"
                               "81.0 send PlayerControllers.Punch\n";
const std::string PastTheAds = "90.5 tap  AdOverlay/Interstitial/Close\n"
                               "91.0 tap  NativeDialogs/Rating/Panel/Buttons/NotNow\n";
const std::string TapRevive = "91.5 tap  LevelPanel/LevelCanvas/GameLooseDialogue/Window/ReviveButton\n";

Played PlayToTheOffer(const TempDir& data, const DemoServer& server, const std::string& ads,
                      const std::string& rest) {
    SeedFragileSave(data);
    return PlayAgainst(data, server.Url(), ToTheOffer + rest + AfterTheFetch,
                       {"--ads", ads, "--ads-log", data.File("ads.jsonl")});
}

TEST(Revive, AWatchedVideoRevivesThePlayerAndTheDuelGoesOn) {
    DemoServer server;
    ASSERT_TRUE(server.Up()) << server.Serve->Stderr();
    TempDir data;
    const std::string shot = data.File("revived.png");
    // The video pays after five seconds and closes by itself; the player slaps again.
    const auto run = PlayToTheOffer(data, server, "fill",
                                    PastTheAds + TapRevive + "98.0 shot " + shot +
                                        "\n98.5 send PlayerControllers.Punch\n105.0 quit\n");
    ASSERT_EQ(run.Run.ExitCode, 0) << run.Run.All();
    EXPECT_EQ(Count(run.Log, "Loomcraft: Rewarded Video Called ----------> Generic"), 1) << run.Log;
    EXPECT_EQ(AdCalls(data, "RewardedVideoRewarded"), 1);
    EXPECT_EQ(Count(run.Log, "Loomcraft: Player revived !"), 1) << run.Log;
    EXPECT_EQ(Count(run.Log, "this request is ignored"), 0) << "the revived player's slap is taken\n"
                                                            << run.Log;
    EXPECT_TRUE(std::filesystem::exists(shot));
    if (const char* keep = std::getenv("SLAPDUEL_KEEP_SHOTS"))
        std::filesystem::copy_file(shot, std::string(keep) + "/revived.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

TEST(Revive, ASkippedVideoKeepsTheLoss) {
    DemoServer server;
    ASSERT_TRUE(server.Up()) << server.Serve->Stderr();
    TempDir data;
    const auto run = PlayToTheOffer(data, server, "fill",
                                    PastTheAds + TapRevive + "93.5 tap AdOverlay/Rewarded/Skip\n100.0 quit\n");
    ASSERT_EQ(run.Run.ExitCode, 0) << run.Run.All();
    EXPECT_EQ(AdCalls(data, "ShowRewardedVideo"), 1);
    EXPECT_EQ(AdCalls(data, "RewardedVideoRewarded"), 0);
    EXPECT_EQ(Count(run.Log, "Player revived !"), 0) << run.Log;
}

TEST(Revive, WithNoVideoToShowNoOfferFollowsAndTheLossStands) {
    DemoServer server;
    ASSERT_TRUE(server.Up()) << server.Serve->Stderr();
    TempDir data;
    const auto run =
        PlayToTheOffer(data, server, "nofill",
                       "91.0 tap NativeDialogs/Rating/Panel/Buttons/NotNow\n" + TapRevive + "100.0 quit\n");
    // The revive control never showed: the script's tap on it is refused.
    EXPECT_EQ(run.Run.ExitCode, 3) << run.Run.All();
    EXPECT_NE(run.Log.find("input script line 4 (tap)"), std::string::npos) << run.Log;
    EXPECT_EQ(AdCalls(data, "ShowRewardedVideo"), 0);
    EXPECT_EQ(Count(run.Log, "Player revived !"), 0) << run.Log;
    EXPECT_NE(run.Log.find("Loomcraft: Show Ads Called ----------> Placement Name : LevelFailed"),
              std::string::npos)
        << "the loss played out\n"
        << run.Log;
}

} // namespace
