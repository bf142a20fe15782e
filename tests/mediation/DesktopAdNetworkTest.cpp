// The desktop's test ads as a player meets them, in a headless engine with the software
// renderer and UI input: every load branch of the fill modes, when events arrive, the
// interstitial's close lock, the rewarded video's skip and completion, taps swallowed by the
// overlay, and what it looks like in both orientations. Set SLAPDUEL_SHOT_DIR to keep the
// pictures.
#include "support/HeadlessDrawing.h"
#include "support/ProcessTempDir.h"
#include "support/ShotImage.h"

#include "engine/app/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/app/Input.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiBuild.h"
#include "platform/mediation/AdMediationFrame.h"
#include "platform/mediation/DesktopAdNetwork.h"
#include "platform/mediation/RecordingAdMediation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using engine::GameObject;
using engine::RectLayout;
using platform::AdBannerPosition;
using platform::AdBannerSize;
using platform::AdFill;

// Taps by path go through the engine's tap hook inside the frame, as a script line does.
// Keys are pressed the same way, inside the frame, as a backend does.
struct TapFeed : engine::EngineSystem {
    std::vector<std::string> Paths, Results, Keys;
    void PollEvents() override {
        auto& eng = engine::Context::Current().Get<engine::Engine>();
        for (auto& path : Paths) Results.push_back(eng.TapHandler(path));
        Paths.clear();
        for (auto& key : Keys) {
            eng.Services.InputState.PressKey(key);
            eng.Services.InputState.ReleaseKey(key);
        }
        Keys.clear();
    }
};

std::string TempDir(const std::string& name) {
    static const testsupport::ProcessTempDir root("sd-ads");
    auto dir = root.Path / name;
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A game screen under the ads: a backdrop and two buttons that count their clicks, one in
// the middle of the screen and one along its bottom edge, where a bottom banner docks.
class AdRun {
public:
    AdRun(AdFill fill, int width = 1280, int height = 720) {
        engine::EngineConfig config;
        config.Headless = true;
        config.Width = width;
        config.Height = height;
        config.DataDir = TempDir("data");
        config.ResourcesDir = SLAPDUEL_SOURCE_DIR "/resources";
        Eng = std::make_unique<engine::Engine>(config);
        Taps = &Eng->AddSystem<TapFeed>();
        std::string error;
        EXPECT_TRUE(testsupport::AddHeadlessDrawing(*Eng, width, height, Renderer, error)) << error;
        auto network = std::make_unique<platform::DesktopAdNetwork>(fill);
        Network = network.get();
        Sdk = &Eng->AddSystem<platform::AdMediationFrame>(
                       std::make_unique<platform::RecordingAdMediation>(std::move(network)))
                   .Sdk();
        Recorder = static_cast<platform::RecordingAdMediation*>(Sdk);
        Eng->Services.Scenes.Register("Game", [this](engine::Scene&) { BuildGame(); });
        Eng->Services.Scenes.LoadSceneNow("Game");
        Eng->Frame();
    }

    void BuildGame() {
        GameObject* canvas = engine::ui::CanvasRoot("Game", 10);
        engine::ui::AddImage(*canvas).Tint = engine::Color::Hex(0x3a7d44);
        auto button = [&](const char* name, RectLayout layout, int& clicks) {
            GameObject* b = engine::ui::Element(name, canvas, layout);
            engine::ui::AddImage(*b).Tint = engine::Color::Hex(0xe0c050);
            b->AddComponent<engine::Button>().OnClick.Subscribe([&clicks] { ++clicks; });
        };
        button("Middle", RectLayout::At({0.5f, 0.5f}, {0, 0}, {300, 120}), MiddleClicks);
        button("Bottom", RectLayout::At({0.5f, 1.f}, {0, -10}, {300, 60}, {0.5f, 1.f}), BottomClicks);
    }

    // One frame in which the script taps `path`; the tap hook's answer ("" when the tap
    // landed on the object itself).
    std::string Tap(const std::string& path) {
        Taps->Paths = {path};
        Taps->Results.clear();
        Eng->Frame();
        return Taps->Results.empty() ? "no tap ran" : Taps->Results.front();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Eng->Frame();
    }
    void Seconds(double s) { Eng->Advance(s); }
    long long Frame() const { return engine::Time::FrameCount(); }
    void Start() {
        ASSERT_TRUE(Sdk->Init("desktop-key"));
        Eng->Frame();
    }
    std::unique_ptr<testsupport::ShotImage> Shoot(const std::string& name) {
        std::string dir = std::getenv("SLAPDUEL_SHOT_DIR") ? std::getenv("SLAPDUEL_SHOT_DIR") : TempDir("shots");
        std::filesystem::create_directories(dir);
        const std::string file = (std::filesystem::path(dir) / name).string();
        EXPECT_EQ(Renderer->Screenshot(file).Error(), "");
        auto picture = std::make_unique<testsupport::ShotImage>(file);
        EXPECT_TRUE(picture->Ok()) << file;
        return picture;
    }
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (const auto& r : Recorder->Records())
            if (r.contains("event")) out.push_back(r["event"]);
        return out;
    }

    std::unique_ptr<engine::Engine> Eng;
    TapFeed* Taps = nullptr;
    engine::RenderSystem* Renderer = nullptr;
    platform::DesktopAdNetwork* Network = nullptr;
    platform::AdMediation* Sdk = nullptr;
    platform::RecordingAdMediation* Recorder = nullptr;
    int MiddleClicks = 0, BottomClicks = 0;
};

TEST(DesktopAdNetwork, EachFillModeDecidesEveryLoad) {
    struct Case {
        AdFill Fill;
        std::vector<std::string> Events;
        std::string BannerError;
    } cases[] = {
        {AdFill::Fill, {"RewardedVideoAvailabilityChanged", "BannerLoaded", "InterstitialReady"}, ""},
        {AdFill::NoFill, {"RewardedVideoAvailabilityChanged", "BannerLoadFailed"}, platform::DesktopAdNetwork::NoFillError},
        {AdFill::Fail, {"RewardedVideoAvailabilityChanged", "BannerLoadFailed"}, platform::DesktopAdNetwork::FailError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(platform::ToString(c.Fill)));
        AdRun run(c.Fill);
        ASSERT_TRUE(run.Sdk->Init("desktop-key"));
        run.Sdk->LoadBanner(AdBannerSize::BANNER, AdBannerPosition::Bottom);
        run.Sdk->LoadInterstitial();
        run.Frames(3);
        EXPECT_EQ(run.Events(), c.Events);
        const bool fills = c.Fill == AdFill::Fill;
        EXPECT_EQ(run.Network->IsBannerShown(), fills);
        EXPECT_EQ(run.Sdk->IsInterstitialReady(), fills);
        EXPECT_EQ(run.Sdk->IsRewardedVideoAvailable(), fills);
        EXPECT_EQ(run.Recorder->Last("RewardedVideoAvailabilityChanged")->at("available"), fills);
        if (!fills) {
            EXPECT_EQ(run.Recorder->Last("BannerLoadFailed")->at("error"), c.BannerError);
            EXPECT_FALSE(run.Sdk->ShowInterstitial());
            EXPECT_FALSE(run.Sdk->ShowRewardedVideo("DefaultRewardedVideo"));
            EXPECT_EQ(GameObject::FindByPath("AdOverlay/Interstitial"), nullptr);
        }
    }
}

TEST(DesktopAdNetwork, RefusesAnEmptyKeyAndLoadsNothingBeforeItStarts) {
    AdRun run(AdFill::Fill);
    const auto refused = run.Sdk->Init("");
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.Is(platform::AdRefusal::NoAppKey));
    EXPECT_EQ(refused.Error(), "the app key is empty");
    EXPECT_FALSE(run.Sdk->IsInitialized());
    run.Sdk->LoadBanner(AdBannerSize::BANNER, AdBannerPosition::Top);
    run.Sdk->LoadInterstitial();
    run.Frames(3);
    EXPECT_EQ(run.Events(), std::vector<std::string>{"BannerLoadFailed"});
    EXPECT_FALSE(run.Sdk->IsInterstitialReady());
    EXPECT_FALSE(run.Sdk->IsRewardedVideoAvailable());
}

TEST(DesktopAdNetwork, RaisesEventsOnTheNextFrameNeverInsideTheCall) {
    AdRun run(AdFill::Fill);
    run.Start();
    std::vector<long long> loadedFrames;
    bool reloaded = false;
    run.Sdk->BannerLoaded.Subscribe([&] {
        loadedFrames.push_back(run.Frame());
        // A handler's own load is answered a frame later, not in the raise it runs in.
        if (!reloaded) {
            reloaded = true;
            run.Sdk->LoadBanner(AdBannerSize::LARGE, AdBannerPosition::Bottom);
        }
    });
    const long long called = run.Frame();
    run.Sdk->LoadBanner(AdBannerSize::BANNER, AdBannerPosition::Bottom);
    EXPECT_TRUE(loadedFrames.empty());
    run.Frames(1);
    ASSERT_EQ(loadedFrames.size(), 1u);
    EXPECT_EQ(loadedFrames[0], called + 1);
    run.Frames(1);
    ASSERT_EQ(loadedFrames.size(), 2u);
    EXPECT_EQ(loadedFrames[1], called + 2);

    // A call made inside the frame before the SDK ticks (a tap's handler) is answered on the
    // frame after, too.
    bool ready = false;
    run.Sdk->InterstitialReady.Subscribe([&] { ready = true; });
    run.Sdk->LoadInterstitial();
    EXPECT_FALSE(ready);
    EXPECT_EQ(run.Sdk->QueuedEvents(), 0u);
    run.Frames(1);
    EXPECT_TRUE(ready);
}

TEST(DesktopAdNetwork, InterstitialCloseUnlocksAfterASecondAndSwallowsTapsBeneath) {
    AdRun run(AdFill::Fill);
    run.Start();
    run.Sdk->LoadInterstitial();
    run.Frames(1);
    ASSERT_TRUE(run.Sdk->ShowInterstitial());
    run.Frames(1);
    EXPECT_FALSE(run.Sdk->IsInterstitialReady());
    EXPECT_FALSE(run.Sdk->ShowInterstitial()); // shown once per load

    // The game's button under the ad does not hear the tap.
    EXPECT_NE(run.Tap("Game/Middle").find("covered by AdOverlay/Interstitial"), std::string::npos);
    EXPECT_EQ(run.MiddleClicks, 0);

    run.Seconds(0.5);
    EXPECT_EQ(run.Tap("AdOverlay/Interstitial/Close"), "");
    run.Frames(2);
    EXPECT_TRUE(run.Network->IsInterstitialShown());
    EXPECT_EQ(run.Recorder->Count("InterstitialClosed"), 0);

    run.Seconds(0.6);
    EXPECT_EQ(run.Tap("AdOverlay/Interstitial/Close"), "");
    EXPECT_FALSE(run.Network->IsInterstitialShown());
    const long long closedAt = run.Frame();
    run.Frames(1);
    ASSERT_EQ(run.Recorder->Count("InterstitialClosed"), 1);
    EXPECT_EQ(run.Recorder->Last("InterstitialClosed")->at("frame"), closedAt + 1);

    EXPECT_EQ(run.Tap("Game/Middle"), "");
    EXPECT_EQ(run.MiddleClicks, 1);
}

// A game component that slaps on the space key.
class SlapKey : public engine::Component {
    SD_COMPONENT(SlapKey)
public:
    int* Count = nullptr;
    void Update() override {
        if (engine::Input::GetKeyDown("space")) ++*Count;
    }
};

TEST(DesktopAdNetwork, AFullScreenAdKeepsTheKeysFromTheGameAndAnswersTheBackKey) {
    AdRun run(AdFill::Fill);
    run.Start();
    // The game beneath listens for the slap key and has a back key of its own.
    int slaps = 0, backs = 0;
    GameObject* game = GameObject::FindByPath("Game");
    game->AddComponent<engine::BackKey>().OnBack = [&] { ++backs; };
    game->AddComponent<SlapKey>().Count = &slaps;
    auto press = [&](const char* key) {
        run.Taps->Keys = {key};
        run.Eng->Frame();
    };
    press("space");
    EXPECT_EQ(slaps, 1);

    run.Sdk->LoadInterstitial();
    run.Frames(1);
    ASSERT_TRUE(run.Sdk->ShowInterstitial());
    run.Frames(1);
    press("space");
    press("escape"); // locked: taken by the ad, nothing happens
    EXPECT_EQ(slaps, 1);
    EXPECT_EQ(backs, 0);
    EXPECT_TRUE(run.Network->IsInterstitialShown());
    run.Seconds(1.0);
    press("escape");
    EXPECT_FALSE(run.Network->IsInterstitialShown());
    EXPECT_EQ(backs, 0);
    run.Frames(1);
    press("space");
    press("escape");
    EXPECT_EQ(slaps, 2);
    EXPECT_EQ(backs, 1);

    ASSERT_TRUE(run.Sdk->ShowRewardedVideo("Revive"));
    run.Frames(1);
    press("escape");
    press("space");
    EXPECT_TRUE(run.Network->IsRewardedShown());
    EXPECT_EQ(slaps, 2);
    EXPECT_EQ(backs, 1);
}

TEST(DesktopAdNetwork, RewardedVideoPaysOnlyWhenWatchedToItsEnd) {
    AdRun run(AdFill::Fill);
    run.Start();
    ASSERT_TRUE(run.Sdk->IsRewardedVideoAvailable());

    // Skipped: closed at once, no reward, the next video loads by itself.
    ASSERT_TRUE(run.Sdk->ShowRewardedVideo("Revive"));
    EXPECT_FALSE(run.Sdk->IsRewardedVideoAvailable());
    run.Seconds(2.0);
    EXPECT_EQ(run.Tap("Game/Middle").find("covered by AdOverlay/Rewarded") != std::string::npos, true);
    EXPECT_EQ(run.MiddleClicks, 0);
    EXPECT_EQ(run.Tap("AdOverlay/Rewarded/Skip"), "");
    EXPECT_FALSE(run.Network->IsRewardedShown());
    run.Frames(2);
    EXPECT_EQ(run.Recorder->Count("RewardedVideoRewarded"), 0);
    EXPECT_TRUE(run.Sdk->IsRewardedVideoAvailable());

    // Watched: the countdown runs on real seconds, stands still in pause, and pays the placement.
    ASSERT_TRUE(run.Sdk->ShowRewardedVideo("Revive"));
    run.Seconds(1.0);
    auto countdown = [] {
        return GameObject::FindByPath("AdOverlay/Rewarded/Countdown")->GetComponent<engine::Text>()->GetText();
    };
    EXPECT_EQ(countdown(), "4");
    run.Sdk->SetPaused(true);
    run.Seconds(10.0);
    EXPECT_EQ(countdown(), "4");
    run.Sdk->SetPaused(false);
    engine::Time::SetScale(0.f); // the game's time stopping does not stop the ad
    run.Seconds(3.5);
    EXPECT_TRUE(run.Network->IsRewardedShown());
    EXPECT_EQ(run.Recorder->Count("RewardedVideoRewarded"), 0);
    run.Seconds(0.6);
    engine::Time::SetScale(1.f);
    EXPECT_FALSE(run.Network->IsRewardedShown());
    ASSERT_EQ(run.Recorder->Count("RewardedVideoRewarded"), 1);
    EXPECT_EQ(run.Recorder->Last("RewardedVideoRewarded")->at("placement"), "Revive");
}

TEST(DesktopAdNetwork, BannerTakesTapsOnItsStripOnlyAndStaysAcrossSceneLoads) {
    AdRun run(AdFill::Fill);
    run.Start();
    run.Sdk->LoadBanner(AdBannerSize::BANNER, AdBannerPosition::Bottom);
    run.Frames(1);
    ASSERT_TRUE(run.Network->IsBannerShown());
    EXPECT_NE(run.Tap("Game/Bottom").find("covered by AdOverlay/Banner"), std::string::npos);
    EXPECT_EQ(run.BottomClicks, 0);
    EXPECT_EQ(run.Tap("Game/Middle"), "");
    EXPECT_EQ(run.MiddleClicks, 1);

    run.Sdk->HideBanner();
    EXPECT_EQ(run.Tap("Game/Bottom"), "");
    EXPECT_EQ(run.BottomClicks, 1);
    run.Sdk->DisplayBanner();
    run.Eng->Services.Scenes.LoadSceneNow("Game");
    run.Frames(1);
    EXPECT_TRUE(run.Network->IsBannerShown());
    run.Sdk->DestroyBanner();
    run.Frames(1);
    EXPECT_EQ(GameObject::FindByPath("AdOverlay/Banner"), nullptr);
    run.Sdk->DisplayBanner(); // nothing to show until the next load
    EXPECT_FALSE(run.Network->IsBannerShown());
}

// The smart banner spans the canvas and takes its height from the screen's height in points
// (half a canvas pixel): 32 up to 400 points, 50 up to 720, 90 above. The fixed sizes ignore
// the screen.
TEST(DesktopAdNetwork, BannerSizesFollowThePhoneSdkRules) {
    struct Case {
        AdBannerSize Size;
        engine::Vec2 Canvas, Expected;
    };
    const Case cases[] = {
        {AdBannerSize::SMART, {1280, 720}, {1280, 64}},   // 16:9 lying down
        {AdBannerSize::SMART, {1680, 720}, {1680, 64}},   // 21:9 lying down: as tall as 16:9
        {AdBannerSize::SMART, {1400, 800}, {1400, 64}},   // 400 points tall
        {AdBannerSize::SMART, {1400, 802}, {1400, 100}},  // just over
        {AdBannerSize::SMART, {1280, 960}, {1280, 100}},  // 4:3 lying down
        {AdBannerSize::SMART, {720, 1280}, {720, 100}},   // 9:16 upright
        {AdBannerSize::SMART, {720, 1440}, {720, 100}},   // 720 points tall
        {AdBannerSize::SMART, {720, 1442}, {720, 180}},   // just over
        {AdBannerSize::SMART, {720, 1680}, {720, 180}},   // 9:21 upright
        {AdBannerSize::BANNER, {1680, 720}, {640, 100}},
        {AdBannerSize::LARGE, {720, 1680}, {640, 200}},
        {AdBannerSize::RECTANGLE, {1280, 720}, {600, 500}},
    };
    for (const Case& c : cases) {
        const engine::Vec2 got = platform::DesktopAdNetwork::BannerCanvasSize(c.Size, c.Canvas);
        EXPECT_EQ(got.X, c.Expected.X) << platform::ToString(c.Size) << " on " << c.Canvas.X << "x" << c.Canvas.Y;
        EXPECT_EQ(got.Y, c.Expected.Y) << platform::ToString(c.Size) << " on " << c.Canvas.X << "x" << c.Canvas.Y;
    }
}

// What the player sees, in both orientations: the banner docked top and bottom over the
// game, the interstitial and the rewarded countdown over everything.
TEST(DesktopAdNetwork, ShowsEveryAdInBothOrientations) {
    const testsupport::Pixel banner{0x1f, 0x6f, 0xb2}, game{0x3a, 0x7d, 0x44}, card{0xf4, 0xf1, 0xe8};
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
        const std::string tag = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(tag);
        AdRun run(AdFill::Fill, w, h);
        run.Start();
        for (auto position : {AdBannerPosition::Top, AdBannerPosition::Bottom}) {
            run.Sdk->LoadBanner(AdBannerSize::BANNER, position);
            run.Frames(2);
            auto shot = run.Shoot("ad-banner-" + std::string(platform::ToString(position)) + "-" + tag + ".png");
            // 640x100 canvas pixels at the edge, centred; the game shows elsewhere.
            const float scale = float(std::min(w, h)) / 720.f;
            const int bw = int(600 * scale), bh = int(80 * scale);
            const int y = position == AdBannerPosition::Top ? int(10 * scale) : h - int(10 * scale) - bh;
            EXPECT_GT(shot->Share(w / 2 - bw / 2, y, bw, bh, banner), 0.5);
            const int other = position == AdBannerPosition::Top ? h - int(10 * scale) - bh : int(10 * scale);
            EXPECT_GT(shot->Share(w / 2 - bw / 2, other, bw, bh, game), 0.5);
        }
        run.Sdk->LoadInterstitial();
        run.Frames(1);
        ASSERT_TRUE(run.Sdk->ShowInterstitial());
        run.Frames(1);
        auto interstitial = run.Shoot("ad-interstitial-" + tag + ".png");
        EXPECT_GT(interstitial->Share(w / 2 - 100, h / 2 + 80, 200, 40, card), 0.8);
        EXPECT_LT(interstitial->Share(0, 0, w, h, game), 0.02); // the game is dimmed all over
        run.Seconds(1.1);
        ASSERT_EQ(run.Tap("AdOverlay/Interstitial/Close"), "");

        ASSERT_TRUE(run.Sdk->ShowRewardedVideo("DefaultRewardedVideo"));
        run.Seconds(2.0);
        auto rewarded = run.Shoot("ad-rewarded-" + tag + ".png");
        EXPECT_GT(rewarded->Share(w / 2 - 100, h / 2 + 190, 200, 20, card), 0.8);
        EXPECT_LT(rewarded->Share(0, 0, w, h, game), 0.02);
    }
}

} // namespace
