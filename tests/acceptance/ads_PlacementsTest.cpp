// The placement rules played from outside against the demo studio's server with the desktop
// ad network: the house/network turns of a Both placement counted in the save file, the
// network interstitial at the end of a level, the banner on the screen that asks for it, and
// what a player sees of them in both orientations.
#include "acceptance/StudioRun.h"
#include "support/ShotImage.h"
#include "support/VirtualDisplay.h"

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
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

SaveData ReadSave(const TempDir& data) {
    SaveData save;
    auto read = engine::json::FromJsonOverwrite(ReadFile(data.File("SavedGame.json")), save);
    EXPECT_TRUE(read) << read.Error();
    return save;
}

// A genuine save whose fighter fells the opponent with one slap, whatever the zone.
void SeedStrongSave(const TempDir& data) {
    engine::Application::SetPaths(data.Str(), SLAPDUEL_SOURCE_DIR "/resources");
    SaveData::Instance = std::make_unique<SaveData>();
    SaveData::Instance->SlapPower = 100000;
    ASSERT_TRUE(LMC_SaveSystem::SaveProgress());
    SaveData::Instance.reset();
}

// The ad-mediation calls and events of a run, by name ("ShowInterstitial", "BannerLoaded"...).
std::vector<nlohmann::json> AdsLog(const TempDir& data) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(ReadFile(data.File("ads.jsonl")));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

int Calls(const std::vector<nlohmann::json>& log, const std::string& name) {
    int n = 0;
    for (const auto& l : log)
        if (l.value("call", l.value("event", "")) == name) ++n;
    return n;
}

// The counter after n alternation steps from a new save: 1, 2, ..., 6, then 1 to 6 again.
int CounterAfter(int n) {
    return n <= 6 ? n : 1 + (n - 7) % 6;
}

TEST(Placements, BothAlternatesHouseAndNetworkTurnsCountedInTheSave) {
    DemoServer server;
    ASSERT_TRUE(server.Up()) << server.Serve->Stderr();
    ASSERT_EQ(server.Admin({"placements", "set", "--project", "1021", "--row", "MainMenu:Both:1"}).ExitCode,
              0);
    // Twelve menus after the launch's first one (which shows no ad), from 120 s on, when the
    // fetch has ended and mediation has started.
    std::string script;
    for (int i = 0; i < 12; ++i)
        script += std::to_string(120 + 2 * i) + ".0 send LMC_GamePlay.LoadMainMenu\n";
    script += "146.0 quit\n" + AfterTheFetch;
    TempDir data;
    const auto run =
        PlayAgainst(data, server.Url(), script, {"--ads", "fill", "--ads-log", data.File("ads.jsonl")});
    ASSERT_EQ(run.Run.ExitCode, 0) << run.Run.All();
    // Each step that passed the guards shows one ad: a house ad, or the network ad standing in
    // for a house ad that could not be shown, or a network ad.
    const int house =
        Count(run.Log, "Loomcraft: Show CrossPromo Called ----------> Placement Name : MainMenu");
    const int network =
        Count(run.Log, "Loomcraft: Show Advertisement Called ----------> Placement Name : MainMenu");
    const int steps = house + network;
    EXPECT_EQ(steps, 12) << run.Log;
    EXPECT_LE(house, 3) << run.Log;
    EXPECT_EQ(ReadSave(data).TamselAdsConditionalCounter, CounterAfter(steps)) << run.Log;
    EXPECT_GE(Calls(AdsLog(data), "ShowInterstitial"), 1);

    // With house ads off every step is a network ad and the counter stays where it was.
    ASSERT_EQ(server.Admin({"project", "set", "--id", "1021", "--show-cross-promo", "false"}).ExitCode, 0);
    const int before = ReadSave(data).TamselAdsConditionalCounter;
    const auto off =
        PlayAgainst(data, server.Url(), script, {"--ads", "fill", "--ads-log", data.File("ads.jsonl")});
    ASSERT_EQ(off.Run.ExitCode, 0) << off.Run.All();
    EXPECT_EQ(Count(off.Log, "Show CrossPromo Called"), 0) << off.Log;
    EXPECT_GE(Count(off.Log, "Loomcraft: Show Advertisement Called ----------> Placement Name : MainMenu"), 1)
        << off.Log;
    EXPECT_EQ(ReadSave(data).TamselAdsConditionalCounter, before);
}

// After a headless minute on the menu (mediation has started), into a duel, one slap that fells
// the opponent (about 85 s); 2.5 s later the win's dialog with the level-complete interstitial over it (its close
// unlocks a second later) and the rating prompt; then back to the menu, whose banner has
// loaded while the duel ran.
const std::string ToTheWin = "77.0 tap  MainMenu/PlayButton\n"
                             "83.0 send PlayerControllers.Punch\n";
const std::string WinAndBack = "89.0 tap  AdOverlay/Interstitial/Close\n"
                               "89.5 tap  NativeDialogs/Rating/Panel/Buttons/NotNow\n"
                               "90.0 tap  LevelPanel/LevelCanvas/GameWinDialogue/Window/MenuButton\n";

TEST(Placements, ANetworkInterstitialEndsTheLevelAndTheBannerShowsOnTheMenu) {
    DemoServer server;
    ASSERT_TRUE(server.Up()) << server.Serve->Stderr();
    ASSERT_EQ(server
                  .Admin({"placements", "set", "--project", "1021", "--row", "MainMenu:Network:0", "--row",
                          "LevelComplete:Network:1"})
                  .ExitCode,
              0);
    // House ads off: a house interstitial would stand where the network one is looked for.
    ASSERT_EQ(server.Admin({"project", "set", "--id", "1021", "--show-cross-promo", "false"}).ExitCode, 0);
    struct Case {
        const char* Size;
        const char* Tag;
    } cases[] = {{"1280x720", "landscape"}, {"720x1280", "portrait"}};
    for (const auto& c : cases) {
        TempDir data;
        SeedStrongSave(data);
        const std::string banner = data.File(std::string("banner-") + c.Tag + ".png");
        const std::string interstitial = data.File(std::string("interstitial-") + c.Tag + ".png");
        const auto run =
            PlayAgainst(data, server.Url(),
                        ToTheWin + "88.5 shot " + interstitial + "\n" + WinAndBack + "94.0 shot " + banner +
                            "\n94.5 quit\n" + AfterTheFetch,
                        {"--ads", "fill", "--ads-log", data.File("ads.jsonl"), "--size", c.Size});
        ASSERT_EQ(run.Run.ExitCode, 0) << c.Tag << "\n" << run.Run.All();
        const auto log = AdsLog(data);
        EXPECT_GE(Calls(log, "DisplayBanner"), 1) << c.Tag;
        EXPECT_GE(Count(run.Log, "Loomcraft: Hide Banner Called ---------->"), 1) << c.Tag << "\n" << run.Log;
        EXPECT_GE(Calls(log, "DestroyBanner"), 1) << c.Tag << ": the level hides the banner";
        EXPECT_EQ(
            Count(run.Log, "Loomcraft: Show Advertisement Called ----------> Placement Name : LevelComplete"),
            1)
            << c.Tag << "\n"
            << run.Log;
        EXPECT_GE(Calls(log, "ShowInterstitial"), 1) << c.Tag;
        EXPECT_TRUE(std::filesystem::exists(banner)) << c.Tag;
        EXPECT_TRUE(std::filesystem::exists(interstitial)) << c.Tag;
        if (const char* keep = std::getenv("SLAPDUEL_KEEP_SHOTS")) {
            std::filesystem::copy_file(
                banner, std::string(keep) + "/" + std::filesystem::path(banner).filename().string(),
                std::filesystem::copy_options::overwrite_existing);
            std::filesystem::copy_file(interstitial,
                                       std::string(keep) + "/" +
                                           std::filesystem::path(interstitial).filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
}

// After the consent dialog's answer on a first launch: the menu's banner shown once, the
// network's calls in order, and what the player sees — no strip while the dialog asks (`before`),
// the test banner along the bottom of the menu after it (`after`).
void ExpectTheBannerOnceAfterTheAnswer(const TempDir& data, const std::string& log, const std::string& before,
                                       const std::string& after) {
    EXPECT_EQ(Count(log, "Show Banner Called"), 1) << log;
    std::vector<std::string> order;
    for (const auto& l : AdsLog(data)) {
        const std::string name = l.value("call", l.value("event", ""));
        if (name == "Init" || name == "BannerLoaded" || name == "DisplayBanner" || name == "DestroyBanner")
            order.push_back(name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Init", "BannerLoaded", "DisplayBanner"}));

    const testsupport::Pixel tint{31, 111, 178};
    testsupport::ShotImage asking(before), answered(after);
    ASSERT_TRUE(asking.Ok() && answered.Ok());
    const int h = answered.Height(), w = answered.Width();
    EXPECT_LT(asking.Share(0, h - 40, w, 30, tint, 12), 0.2);
    EXPECT_GT(answered.Share(0, h - 40, w, 30, tint, 12), 0.6);
    if (const char* keep = std::getenv("SLAPDUEL_KEEP_SHOTS"))
        for (const auto& shot : {before, after})
            std::filesystem::copy_file(shot, std::string(keep) + "/" + std::filesystem::path(shot).filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
}

// A first launch in the EEA: the menu opens under the consent dialog, and mediation starts only
// once the player has answered it, well after the menu asked for its banner. The banner comes
// up then, on the same menu.
TEST(Placements, TheFirstMenuOfAFirstLaunchShowsItsBannerOnceMediationStarts) {
    DemoServer server({"--region", "eea", "--cache-ms", "0"});
    ASSERT_TRUE(server.Up()) << server.Serve->Stderr();
    TempDir data;
    const std::string window = "Fairhaul/Consent-Dialogue (Landscape)/Window/";
    const std::string before = data.File("first-menu-asked.png"), after = data.File("first-menu-answered.png");
    const auto run = PlayAgainst(data, server.Url(),
                                 "20.0 shot " + before + "\n20.3 tap \"" + window + "PrivacyToggle\"\n20.6 tap \"" +
                                     window + "CloseButton\"\n21.0 shot " + after + "\n21.5 quit\n" + AfterTheFetch,
                                 {"--ads", "fill", "--ads-log", data.File("ads.jsonl")});
    ASSERT_EQ(run.Run.ExitCode, 0) << run.Run.All();
    ASSERT_EQ(run.Run.All().find("input script line"), std::string::npos) << run.Run.All();

    // The menu asked while nothing ran; the banner is shown once, after the SDK's start.
    const auto asked = run.Log.find("Loomcraft: Fairhaul Instance Not Initialized !");
    const auto started = run.Log.find("Coinvale: Initializing Mediation!");
    const auto shown = run.Log.find("Loomcraft: Show Banner Called ----------> Placement Name : MainMenu");
    if (asked == std::string::npos && run.Log.find("Coinvale: Region Status : InEEA") != std::string::npos &&
        run.Log.find("Fairhaul Instance Not Available") == std::string::npos) {
        // The menu opens a few frames into the run, long before any real answer, unless the
        // frames themselves are slow (a sanitizer build on a busy machine): then the region's
        // answer can arrive first, the consent dialog holds the road, and the menu opens only
        // after the answer, when there is no request left to keep. That order is a player's own
        // and has its windowed test below.
        GTEST_SKIP() << "the region's answer came before the first menu opened in this run";
    }
    ASSERT_NE(asked, std::string::npos) << run.Log;
    ASSERT_NE(shown, std::string::npos) << run.Log;
    EXPECT_LT(asked, started);
    EXPECT_LT(started, shown);
    ExpectTheBannerOnceAfterTheAnswer(data, run.Log, before, after);
}

// The same first launch as a player has it, in a window on the real clock: the splash lasts
// seconds, so the region's answer comes long before the menu, the consent dialog holds the road
// over the splash, and the menu opens only after the answer. Mediation has started by then, so
// the menu's banner comes up through the plain path, once.
TEST(Placements, AConsentAnsweredOverTheSplashLeavesTheFirstMenuItsBanner) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.Up()) << display.Error();
    DemoServer server({"--region", "eea", "--cache-ms", "0"});
    ASSERT_TRUE(server.Up()) << server.Serve->Stderr();
    TempDir data;
    const std::string window = "Fairhaul/Consent-Dialogue (Landscape)/Window/";
    const std::string before = data.File("splash-asked.png"), after = data.File("first-menu.png");
    // Real seconds: each wait holds the later lines until its screen is there, however slow the
    // machine.
    const std::string script = "0.1 wait \"" + window + "CloseButton\"\n0.6 shot " + before + "\n0.9 tap \"" +
                               window + "PrivacyToggle\"\n1.2 tap \"" + window +
                               "CloseButton\"\n1.3 wait MainMenu/PlayButton\n2.8 shot " + after + "\n3.0 quit\n";
    testsupport::ChildOptions options;
    options.Timeout = std::chrono::seconds(120);
    // The window's libraries (X, their font and input set-up) keep a few blocks to the end, as
    // such libraries do; the game's own leaks are checked by every headless run.
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.Environment = display.Environment(
        {"SDL_AUDIODRIVER=dummy", std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0"});
    const auto child = testsupport::RunChild({SLAPDUEL_BINARY, "--data-dir", data.Str(), "--resources",
                                              std::string(SLAPDUEL_SOURCE_DIR) + "/resources", "--replay",
                                              data.Write("script.txt", script), "--log", data.File("game.log"),
                                              "--seed", "3", "--server", server.Url(), "--ads", "fill", "--ads-log",
                                              data.File("ads.jsonl")},
                                             options);
    const std::string log = ReadFile(data.File("game.log"));
    ASSERT_EQ(child.ExitCode, 0) << child.Out << child.Err << log;
    ASSERT_EQ(log.find("input script line"), std::string::npos) << log;

    const auto region = log.find("Coinvale: Region Status : InEEA");
    const auto started = log.find("Coinvale: Initializing Mediation!");
    const auto shown = log.find("Loomcraft: Show Banner Called ----------> Placement Name : MainMenu");
    ASSERT_NE(region, std::string::npos) << log;
    ASSERT_NE(shown, std::string::npos) << log;
    EXPECT_EQ(log.find("Fairhaul Instance Not Initialized"), std::string::npos) << "the menu opened first\n" << log;
    EXPECT_LT(region, started);
    EXPECT_LT(started, shown);
    ExpectTheBannerOnceAfterTheAnswer(data, log, before, after);
}

} // namespace
