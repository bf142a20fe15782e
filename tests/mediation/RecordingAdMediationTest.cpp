// The ads' log (--ads-log): one JSON line per call and per event, in the order they happened,
// with the frame each happened in, while the wrapped network behaves as it would alone.
#include "engine/app/Engine.h"
#include "platform/mediation/AdMediationFrame.h"
#include "platform/mediation/DesktopAdNetwork.h"
#include "platform/mediation/RecordingAdMediation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Reads the log back without its newlines. A file that cannot be opened gives an empty list, so
// the comparison fails with a readable difference.
std::vector<std::string> Lines(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(RecordingAdMediation, LogsEachCallAndEventAsAJsonLine) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("sd-adslog-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string log = (dir / "ads.jsonl").string();
    {
        engine::EngineConfig config;
        config.DataDir = (dir / "data").string();
        engine::Engine eng(config);
        // The frame owns the recorder and the recorder owns the desktop network, so calls made on
        // sdk pass through the recorder first.
        auto& sdk = eng.AddSystem<platform::AdMediationFrame>(
                           std::make_unique<platform::RecordingAdMediation>(
                               std::make_unique<platform::DesktopAdNetwork>(platform::AdFill::Fill), log))
                        .Sdk();
        eng.Frame(); // frame 1
        sdk.SetConsent(true);
        (void)sdk.Init("");
        (void)sdk.Init("k3y");
        sdk.LoadBanner(platform::AdBannerSize::SMART, platform::AdBannerPosition::Top);
        // A load asked for in one frame is answered in the next: the banner requested in frame 1
        // reports in frame 2, and the interstitial requested in frame 2 reports in frame 3. That
        // is why the show right after LoadInterstitial is refused.
        eng.Frame(); // 2: the banner loads, the rewarded video too
        sdk.HideBanner();
        sdk.LoadInterstitial();
        (void)sdk.ShowInterstitial();
        eng.Frame(); // 3
        sdk.SetPaused(true);
        (void)sdk.IsRewardedVideoAvailable();
        (void)sdk.ShowRewardedVideo("Revive");
        eng.Frame(); // 4
        sdk.DestroyBanner();
    }
    // The lines are compared as exact text, so the keys stand in alphabetical order, as the
    // recorder writes them.
    const std::vector<std::string> expected = {
        R"({"call":"SetConsent","consent":true,"frame":1})",
        R"({"appKey":"","call":"Init","frame":1,"result":"refused: the app key is empty"})",
        R"({"appKey":"k3y","call":"Init","frame":1,"result":"ok"})",
        R"({"call":"LoadBanner","frame":1,"position":"Top","size":"SMART"})",
        R"({"available":true,"event":"RewardedVideoAvailabilityChanged","frame":2})",
        R"({"event":"BannerLoaded","frame":2})",
        R"({"call":"HideBanner","frame":2})",
        R"({"call":"LoadInterstitial","frame":2})",
        R"({"call":"ShowInterstitial","frame":2,"result":"refused: no interstitial is ready"})",
        R"({"event":"InterstitialReady","frame":3})",
        R"({"call":"SetPaused","frame":3,"paused":true})",
        R"({"call":"IsRewardedVideoAvailable","frame":3,"result":true})",
        R"({"call":"ShowRewardedVideo","frame":3,"placement":"Revive","result":"ok"})",
        R"({"available":false,"event":"RewardedVideoAvailabilityChanged","frame":4})",
        R"({"call":"DestroyBanner","frame":4})",
    };
    // Read only after the engine, and the recorder with it, is gone.
    EXPECT_EQ(Lines(log), expected);
    std::filesystem::remove_all(dir);
}

TEST(RecordingAdMediation, AnUnwritableLogKeepsTheRecordsInMemory) {
    // With no network to wrap, the recorder answers Init itself.
    platform::RecordingAdMediation sdk(nullptr, "/nonexistent-dir/ads.jsonl");
    EXPECT_FALSE(sdk.LogOpen());
    EXPECT_TRUE(sdk.Init("key"));
    EXPECT_EQ(sdk.Names(), std::vector<std::string>{"Init"});
}

} // namespace
