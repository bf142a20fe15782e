// House ads on screen: rotation through the catalogue, the views' parts, taps, the
// interstitial's locked close, and how each view looks in both orientations.
#include "crosspromo/HouseAdRun.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioSystem.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "game/ads/Fairhaul.h"
#include "game/config/SharedUtils.h"
#include "game/core/GameManager.h"
#include "game/crosspromo/TamselAdsBanner.h"
#include "game/crosspromo/TamselAdsIcon.h"
#include "game/crosspromo/TamselAdsInterstitial.h"
#include "game/crosspromo/TamselAdsNative.h"
#include "game/crosspromo/TamselAdsVideo.h"

#include <filesystem>

using namespace crosspromotest;
using namespace Halcyra::TamselAds;
using Halcyra::Shared::AdTypes;
namespace fs = std::filesystem;

namespace {

const std::string Demo = SLAPDUEL_SOURCE_DIR "/resources/demo/files/";

struct Game {
    const char* Name;
    int Project;
    const char* Icon;
    const char* Image;
    const char* Video;
    const char* Store;
};
const Game Games[] = {
    {"Pillow Brawl", 1022, "1022/pillowbrawl_icon_v1.png", "1022/pillowbrawl_interstitial_v1.jpg",
     "1022/pillowbrawl_video_v1.mp4", "https://play.google.com/store/apps/details?id=com.emberlynx.pillowbrawl"},
    {"Goat Kart Rally", 1023, "1023/goatkart_icon_v1.png", "1023/goatkart_interstitial_v1.jpg",
     "1023/goatkart_video_v1.mp4", "https://play.google.com/store/apps/details?id=com.quillstone.goatkart"},
    {"Noodle Tower", 1024, "1024/noodletower_icon_v1.png", "1024/noodletower_interstitial_v1.jpg",
     "1024/noodletower_video_v1.mp4", "https://play.google.com/store/apps/details?id=com.vexmoor.noodletower"},
};

CrossPromoURL Url(const Game& g, AdTypes type, const char* link) {
    return {g.Name, g.Project, static_cast<int>(type), link, g.Store};
}

// A run whose engine has fetched the demo catalogue: its files in the cache and the lists
// filled as the start-up fills them. Icons sit at indices 0, 3 and 5.
class CachedCatalogue : public HouseAdRun {
public:
    // Fills the cache and the lists by hand and does not call TamselAdsInit, so no server is
    // needed. FetchCompleted stands for a finished start-up: the controller refuses shows while it
    // is false.
    explicit CachedCatalogue(bool draw = false, int width = 1280, int height = 720) : HouseAdRun(draw, width, height) {
        for (const auto& g : Games)
            for (const char* f : {g.Icon, g.Image, g.Video}) {
                fs::create_directories(Data.Path / std::to_string(g.Project));
                fs::copy_file(Demo + f, Data.Path / f);
            }
        auto& ads = Attach();
        // The order fixes the indices the tests expect: pictures at 1, 4 and 6, videos at 2 and 7.
        // Goat Kart Rally's video is copied but not listed, so the video rotation goes from 2
        // straight to 7 and back.
        ads.crossPromoURLs = {Url(Games[0], AdTypes::ICON, Games[0].Icon),  Url(Games[0], AdTypes::INTERSTITIAL, Games[0].Image),
                              Url(Games[0], AdTypes::VIDEO, Games[0].Video), Url(Games[1], AdTypes::ICON, Games[1].Icon),
                              Url(Games[1], AdTypes::INTERSTITIAL, Games[1].Image), Url(Games[2], AdTypes::ICON, Games[2].Icon),
                              Url(Games[2], AdTypes::INTERSTITIAL, Games[2].Image), Url(Games[2], AdTypes::VIDEO, Games[2].Video)};
        ads.crossPromoData = {CrossPromoData(1022), CrossPromoData(1023), CrossPromoData(1024)};
        ads.crossPromoData[0].PromoMessage = {"Feathers will fly in the silliest fight of the year!"};
        ads.crossPromoData[1].PromoMessage = {"Horns down, pedal up: race the wildest goats in town!"};
        ads.crossPromoData[2].PromoMessage = {"Stack the noodles to the sky before they slip!"};
        ads.CacheAdPrefabs();
        ads.FetchCompleted = true;
    }
    template <typename View> std::vector<View*> Views() {
        return Engine->Services.Objects.FindObjectsOfType<View>(true);
    }
    // Takes the end of the list as the newest view, relying on views being listed in the order
    // they were made; null when there is none.
    template <typename View> View* Last() {
        auto all = Views<View>();
        return all.empty() ? nullptr : all.back();
    }
    // A tap on the middle of an element, through the UI's input.
    void Tap(engine::Component* part) {
        // ASSERT leaves only this helper; the calling test runs on after the failure.
        ASSERT_NE(part, nullptr);
        const auto r = part->Owner().GetComponent<engine::RectTransform>()->ScreenRect();
        // The pointer events of a frame are read by the UI right after they are gathered.
        Engine->InjectTap({r.X + r.W / 2, r.Y + r.H / 2});
        Engine->FindSystem<engine::UISystem>()->PollEvents();
        Engine->Frame();
    }
};

// The list belongs to the Application and not to one run, so tests take its size beforehand and
// look for growth.
std::vector<std::string> Opened() { return engine::Application::OpenedURLs(); }

} // namespace

// Each kind keeps its own position, and a show moves it to the next entry of a fitting type, or
// back to the first after the last. Four icon shows over entries 0, 3 and 5 thus give 0, 3, 5, 0.
// The positions must stay independent: the banner, interstitial and native shows that follow leave
// currentIcon at 0.
TEST(HouseAdRotation, EachKindWalksItsEntriesAndWrapsAround) {
    CachedCatalogue run;
    auto& ads = *run.Ads;
    std::vector<int> icons;
    for (int i = 0; i < 4; ++i) {
        ads.ShowIcon();
        icons.push_back(ads.currentIcon);
    }
    EXPECT_EQ(icons, (std::vector<int>{0, 3, 5, 0}));
    // Banners rotate over the same icons from their own position.
    ads.ShowBanner();
    EXPECT_EQ(ads.currentBanner, 0);
    EXPECT_EQ(ads.currentBannerProject, 1022);
    ads.ShowBanner();
    EXPECT_EQ(ads.currentBannerProject, 1023);
    // Interstitials and native ads share the image entries, each with its own position.
    ads.ShowInterstitial();
    ads.ShowNativeAd();
    ads.ShowNativeAd();
    // One interstitial show stops at the first picture, index 1; two native shows reach the
    // second, index 4, which belongs to project 1023.
    EXPECT_EQ(ads.currentInterstitial, 1);
    EXPECT_EQ(ads.currentNative, 4);
    EXPECT_EQ(ads.currentNativeProject, 1023);
    // Kinds that are never selected change nothing.
    ads.SelectNextAd(AdTypes::REWARDED, -1);
    EXPECT_EQ(ads.currentIcon, 0);
    run.Eng().Frame();
    std::vector<std::string> names;
    for (auto* v : run.Views<TamselAdsIcon>()) names.push_back(v->appName);
    // Icon shows add views rather than replace them, so the four names also spell out the
    // rotation.
    EXPECT_EQ(names, (std::vector<std::string>{"Pillow Brawl", "Goat Kart Rally", "Noodle Tower", "Pillow Brawl"}));
    EXPECT_EQ(run.Views<TamselAdsBanner>().size(), 2u);
}

// Entry 3 has lost its file and entry 5 holds text instead of a picture. Both must still take
// their turn, or the rotation would stick at the first bad file. The four shows reach 0, 3, 5 and
// 0 and leave two views, both from entry 0.
TEST(HouseAdRotation, AShowWhoseFileIsGoneShowsNothingButStillMovesOn) {
    CachedCatalogue run;
    auto& ads = *run.Ads;
    fs::remove(run.Data.Path / Games[1].Icon);
    run.Data.Write(Games[2].Icon, "not a picture at all");
    ads.ShowIcon();
    ads.ShowIcon();
    EXPECT_EQ(ads.currentIcon, 3);
    ads.ShowIcon();
    EXPECT_EQ(ads.currentIcon, 5);
    ads.ShowIcon();
    EXPECT_EQ(ads.currentIcon, 0);
    run.Eng().Frame();
    EXPECT_EQ(run.Views<TamselAdsIcon>().size(), 2u);
    // The file that does not decode is deleted, so the next launch fetches it again.
    EXPECT_FALSE(fs::exists(run.Data.Path / Games[2].Icon));
}

// DestroyAd must not reset the positions, or a game that hides and shows its icon would keep
// promoting the same entry. Views are counted after a frame, so they need not vanish inside the
// call itself.
TEST(HouseAdRotation, DestroyAdRemovesEveryViewOfItsKindAndKeepsThePositions) {
    CachedCatalogue run;
    auto& ads = *run.Ads;
    ads.DestroyAd(AdTypes::ICON); // none on screen
    ads.ShowIcon();
    ads.ShowIcon();
    ads.ShowBanner();
    run.Eng().Frame();
    ads.DestroyAd(AdTypes::ICON);
    ads.DestroyAd(AdTypes::REWARDED);
    run.Eng().Frame();
    EXPECT_TRUE(run.Views<TamselAdsIcon>().empty());
    EXPECT_EQ(run.Views<TamselAdsBanner>().size(), 1u);
    ads.ShowIcon();
    // The two shows before the destroy ended at 3, so the next is 5 and not 0.
    EXPECT_EQ(ads.currentIcon, 5);

    // The video view is reused until destroyed; then a new one continues the rotation.
    ads.ShowVideo();
    auto* first = ads.videoPrefab.Get();
    ads.ShowVideo();
    // The second show puts entry 7 into the same view instead of stacking another.
    EXPECT_EQ(ads.videoPrefab.Get(), first);
    EXPECT_EQ(ads.currentVideo, 7);
    ads.DestroyAd(AdTypes::VIDEO);
    ads.ShowVideo();
    run.Eng().Frame();
    ASSERT_EQ(run.Views<TamselAdsVideo>().size(), 1u);
    EXPECT_NE(run.Views<TamselAdsVideo>()[0], first);
    // The position was 7, the last video, so the new view wraps round to 2.
    EXPECT_EQ(ads.currentVideo, 2);
    // Positioned videos are new views each time, placed where asked.
    ads.ShowVideoWithPosition(300.f, 200.f);
    ads.ShowVideoWithPosition(0.f, 0.f);
    run.Eng().Frame();
    EXPECT_EQ(run.Views<TamselAdsVideo>().size(), 3u);
    ads.ShowNativeAdWithPosition(0.f, 0.f);
    auto* native = run.Last<TamselAdsNative>();
    ASSERT_NE(native, nullptr);
    // Anchor and offset are both checked, as a zero offset alone would also fit a view hung from
    // another anchor.
    EXPECT_EQ(native->NativeObject->Layout.AnchorMin.X, 0.f);
    EXPECT_EQ(native->NativeObject->Layout.Position.X, 0.f);
}

// Takes an interstitial from its locked close to its removal with the time scale at zero. The lock
// must run on unscaled time, or a player could not dismiss the ad while the game is paused.
TEST(HouseAdViews, TheInterstitialsCloseUnlocksAfterThreeRealSecondsEvenWithTheGamePaused) {
    CachedCatalogue run(true);
    auto& ads = *run.Ads;
    engine::Time::SetScale(0.f);
    ads.ShowInterstitial();
    auto* view = run.Last<TamselAdsInterstitial>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->appName, "Pillow Brawl");
    EXPECT_EQ(view->Components.Name->GetText(), "Pillow Brawl");
    EXPECT_EQ(view->Components.PromoText->GetText(), "Feathers will fly in the silliest fight of the year!");
    EXPECT_NE(view->Components.AdImage->TextureId, 0);
    EXPECT_EQ(view->Components.AdBG->TextureId, view->Components.AdImage->TextureId);
    EXPECT_NE(view->Components.Icon->TextureId, 0);
    // Starts below zero, so that a fill of 0 on the first frame would still count as a rise.
    float lastFill = -1.f;
    for (int frame = 0; frame < 170; ++frame) { // under three seconds of frames
        run.Eng().Frame();
        ASSERT_FALSE(view->Components.CloseBtn->Interactable) << frame;
        ASSERT_GT(view->Components.CloseFill->FillAmount, lastFill) << frame;
        lastFill = view->Components.CloseFill->FillAmount;
    }
    // A frame is a sixtieth of a second, so three seconds are 180 frames and after 170 the fill is
    // about 0.944.
    EXPECT_NEAR(lastFill, 170.f / 180.f, 0.02f);
    run.Tap(view->Components.CloseBtn.Get()); // still locked
    EXPECT_EQ(run.Views<TamselAdsInterstitial>().size(), 1u);
    run.StepUntil([&] { return view->Components.CloseBtn->Interactable; }, 1.0);
    ASSERT_TRUE(view->Components.CloseBtn->Interactable);
    EXPECT_EQ(view->Components.CloseFill->FillAmount, 1.f);

    // The download button opens the store and leaves the ad up; the close button ends it.
    const auto before = Opened().size();
    run.Tap(view->Components.DownloadBtn.Get());
    ASSERT_EQ(Opened().size(), before + 1);
    EXPECT_EQ(Opened().back(), Games[0].Store);
    EXPECT_EQ(run.Views<TamselAdsInterstitial>().size(), 1u);
    run.Tap(view->Components.CloseBtn.Get());
    run.Eng().Frame();
    EXPECT_TRUE(run.Views<TamselAdsInterstitial>().empty());
    // The scale is global, so it goes back to normal for the tests that follow.
    engine::Time::SetScale(1.f);
}

TEST(HouseAdViews, ATapOpensOnlyAStoreLinkOfThePlatformAndIsReportedOnce) {
    CachedCatalogue run(true);
    auto& ads = *run.Ads;
    // Changed before the shows, so the first icon carries this link while the second keeps its
    // store page.
    ads.crossPromoURLs[0].DownloadLink = "https://evil.example/phish";
    engine::Log::StartCapture();
    ads.ShowIcon(); // the hostile link
    ads.ShowIcon();
    run.Eng().Frame();
    auto icons = run.Views<TamselAdsIcon>();
    ASSERT_EQ(icons.size(), 2u);
    const auto before = Opened().size();
    // Clicked through the buttons and not by position, so each view gets its click wherever the
    // two lie on the screen.
    icons[0]->Components.DownloadBtn->Click();
    icons[1]->Components.DownloadBtn->Click();
    const auto lines = engine::Log::StopCapture();
    ASSERT_EQ(Opened().size(), before + 1);
    EXPECT_EQ(Opened().back(), Games[1].Store);
    EXPECT_EQ(CountLines(lines, "not opening \"https://evil.example/phish\""), 1);
    // A refused link is still reported as a tap; only the opening is held back.
    EXPECT_EQ(CountLines(lines, "House ad tapped: ICON \"Pillow Brawl\""), 1);
    EXPECT_EQ(CountLines(lines, "House ad tapped: ICON \"Goat Kart Rally\""), 1);
    EXPECT_EQ(CountLines(lines, "House ad displayed: ICON"), 2);
}

// ---- How each view looks, both orientations -----------------------------------------------

class HouseAdShots : public ::testing::TestWithParam<std::pair<int, int>> {};

// Renders the views over the game's menu scene, destroying each group before the next so that the
// shots do not mix. The shots are meant for the eye: the test itself asks only that each is
// written, which Shoot checks, and that the last one is Ok.
TEST_P(HouseAdShots, EachViewDrawsItsPicturesAndTextsOverTheMenu) {
    const auto [w, h] = GetParam();
    CachedCatalogue run(true, w, h);
    if (!run.Eng().FindSystem<engine::AnimationSystem>()) run.Eng().AddSystem<engine::AnimationSystem>();
    if (!run.Eng().FindSystem<engine::AudioSystem>()) run.Eng().AddSystem<engine::AudioSystem>(false);
    Halcyra::Loomcraft::GameManager::Instance().InitializeGame();
    ASSERT_TRUE(run.Eng().Services.Scenes.LoadSceneNow("GamePlay"));
    run.Eng().Advance(1.0);
    auto& ads = *run.Ads;
    ads.CacheAdPrefabs(); // the templates of this screen's orientation
    const std::string tag = w > h ? "landscape" : "portrait";
    EXPECT_EQ(ads.IconPrefab, std::string(TamselAds::PrefabFolder) + "IconAd" + (w > h ? " (Landscape)" : " (Portrait)"));

    ads.ShowIcon();
    ads.ShowVideo();
    run.Eng().Frame();
    run.Shoot("houseads-icon-video-" + tag + ".png");
    ads.DestroyAd(AdTypes::ICON);
    ads.DestroyAd(AdTypes::VIDEO);
    ads.ShowBanner();
    run.Eng().Frame();
    run.Shoot("houseads-banner-" + tag + ".png");
    ads.DestroyAd(AdTypes::BANNER);
    ads.ShowNativeAd();
    run.Eng().Frame();
    run.Shoot("houseads-native-" + tag + ".png");
    ads.DestroyAd(AdTypes::NATIVE);
    ads.ShowInterstitial();
    // Half of the three-second lock has passed here, so this shot shows the close still locked.
    run.Eng().Advance(1.5);
    run.Shoot("houseads-interstitial-" + tag + ".png");
    // This makes 3.5 seconds in all, past the lock, so the next shot shows the close open.
    run.Eng().Advance(2.0);
    auto shot = run.Shoot("houseads-interstitial-open-" + tag + ".png");
    ASSERT_TRUE(shot->Ok());
}

// Runs the shots once for each screen shape; the last argument names each run by comparing width
// with height.
INSTANTIATE_TEST_SUITE_P(Orientations, HouseAdShots, ::testing::Values(std::pair{1280, 720}, std::pair{720, 1280}),
                         [](const auto& info) { return info.param.first > info.param.second ? "Landscape" : "Portrait"; });

// Plays a video to its end, after which the view asks the controller for another and the request
// comes back to the engine's rotation. The index going from 2 to 7 is therefore the sign that the
// first video is over.
TEST(HouseAdViews, AVideoPlaysToItsEndAndTheSameViewMovesOnToTheNext) {
    CachedCatalogue run(true);
    // The controller the video view asks for the next video.
    auto* fhObject = engine::GameObject::Create("Controller");
    auto& fh = fhObject->AddComponent<Halcyra::Fairhaul::Fairhaul>();
    fh._TamselAds = run.Ads;
    auto& ads = *run.Ads;
    // Capture starts before the first show, so that the displayed lines of both videos are counted
    // at the end.
    engine::Log::StartCapture();
    ads.ShowVideo();
    auto* view = ads.videoPrefab.Get();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->player.Get(), nullptr);
    EXPECT_EQ(view->appName, "Pillow Brawl");
    EXPECT_EQ(view->AppName->GetText(), "Pillow Brawl");
    // A picture reaches the screen, then the video ends and the next one plays in the same view.
    ASSERT_TRUE(run.StepUntil([&] { return view->Screen->TextureId != 0; }, 10.0));
    ASSERT_TRUE(run.StepUntil([&] { return ads.currentVideo == 7; }, 30.0)) << view->player->LastError();
    EXPECT_EQ(ads.videoPrefab.Get(), view);
    EXPECT_EQ(view->appName, "Noodle Tower");
    EXPECT_EQ(run.Views<TamselAdsVideo>().size(), 1u);
    // Not asserted: it only waits for a picture while the second video plays, so that the shot has
    // something to show.
    run.StepUntil([&] { return view->Screen->TextureId != 0 && view->player->IsPlaying(); }, 5.0);
    run.Shoot("houseads-video-frame.png");
    // A tap opens the store page of the video now playing, once.
    const auto before = Opened().size();
    run.Tap(view->Owner().FindChild("Panel/InstallBtn")->GetComponent<engine::Button>());
    const auto lines = engine::Log::StopCapture();
    ASSERT_EQ(Opened().size(), before + 1);
    EXPECT_EQ(Opened().back(), Games[2].Store);
    // One line for each video, although a single view showed both.
    EXPECT_EQ(CountLines(lines, "House ad displayed: VIDEO"), 2);
    EXPECT_EQ(CountLines(lines, "House ad tapped: VIDEO \"Noodle Tower\""), 1);
}

// A file the player cannot play counts as bad: it is deleted from the cache, and the rotation
// moves from entry 2 to 7.
TEST(HouseAdViews, AVideoThatDoesNotPlayIsDeletedAndTheRotationGoesOn) {
    CachedCatalogue run(true);
    auto* fhObject = engine::GameObject::Create("Controller");
    fhObject->AddComponent<Halcyra::Fairhaul::Fairhaul>()._TamselAds = run.Ads;
    // The first twelve bytes are the ones CheckFileBody accepts for an mp4, so the file looks
    // right until the player tries it. The length of 33 is given because the text starts with zero
    // bytes.
    run.Data.Write(Games[0].Video, std::string("\0\0\0\x18" "ftypisom but nothing playable", 33));
    auto& ads = *run.Ads;
    ads.ShowVideo();
    ASSERT_TRUE(run.StepUntil([&] { return ads.currentVideo == 7; }, 10.0));
    EXPECT_FALSE(fs::exists(run.Data.Path / Games[0].Video));
    EXPECT_EQ(ads.videoPrefab->appName, "Noodle Tower");
}

// The counterpart of the test before: a stall says nothing about the file, so the video stays in
// the cache while the rotation still moves on to entry 7.
TEST(HouseAdViews, AStuckDecoderKeepsTheVideoAndTheRotationGoesOn) {
    CachedCatalogue run(true);
    auto* fhObject = engine::GameObject::Create("Controller");
    fhObject->AddComponent<Halcyra::Fairhaul::Fairhaul>()._TamselAds = run.Ads;
    auto& ads = *run.Ads;
    ads.ShowVideo();
    auto* view = ads.videoPrefab.Get();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(run.StepUntil([&] { return view->Screen->TextureId != 0; }, 10.0)) << view->player->LastError();
    // What the player reports when no picture comes in time on a busy machine.
    view->player->Stop();
    view->OnVideoError(engine::VideoError::Stalled, "the video decoder is stuck");
    ASSERT_TRUE(run.StepUntil([&] { return ads.currentVideo == 7; }, 10.0));
    EXPECT_TRUE(fs::exists(run.Data.Path / Games[0].Video));
    EXPECT_EQ(ads.videoPrefab->appName, "Noodle Tower");
}

// The controller is the gate: with no engine, or with one whose FetchCompleted is false, a show
// returns false and puts nothing on screen.
TEST(HouseAdViews, TheControllerLetsShowsThroughOnlyOnceTheCatalogueIsReady) {
    CachedCatalogue run;
    auto& fh = engine::GameObject::Create("Controller")->AddComponent<Halcyra::Fairhaul::Fairhaul>();
    EXPECT_FALSE(fh.ShowCrosspromoIcon()); // no engine yet
    // Hiding without an engine must simply do nothing.
    fh.HideCrosspromoIcon();
    fh._TamselAds = run.Ads;
    run.Ads->FetchCompleted = false;
    EXPECT_FALSE(fh.IsCrossPromoInitialized());
    EXPECT_FALSE(fh.ShowCrosspromoIcon());
    EXPECT_FALSE(fh.ShowCrosspromoInterstitial());
    run.Ads->FetchCompleted = true;
    EXPECT_TRUE(fh.ShowCrosspromoIcon());
    EXPECT_TRUE(fh.ShowCrosspromoNativeAdWithPosition(200.f, 300.f));
    run.Eng().Frame();
    // Exactly one: the shows refused earlier left no view behind and are not made up for later.
    EXPECT_EQ(run.Views<TamselAdsIcon>().size(), 1u);
    EXPECT_EQ(run.Views<TamselAdsNative>().size(), 1u);
    fh.HideCrosspromoIcon();
    fh.HideCrosspromoNativeAd();
    run.Eng().Frame();
    EXPECT_TRUE(run.Views<TamselAdsIcon>().empty());
    EXPECT_TRUE(run.Views<TamselAdsNative>().empty());
}

// Presses Play in the menu scene and checks what goes away. The banner serves as a control: it
// shows that leaving the menu takes down the icon and the video, not all house ads.
TEST(HouseAdViews, LeavingTheMainMenuTakesItsIconAndVideoAway) {
    CachedCatalogue run;
    if (!run.Eng().FindSystem<engine::AnimationSystem>()) run.Eng().AddSystem<engine::AnimationSystem>();
    Halcyra::Loomcraft::GameManager::Instance().InitializeGame();
    ASSERT_TRUE(run.Eng().Services.Scenes.LoadSceneNow("GamePlay"));
    run.Eng().Frame();
    auto* fh = Halcyra::Fairhaul::Fairhaul::Instance();
    ASSERT_NE(fh, nullptr);
    fh->_TamselAds = run.Ads;
    // The menu shows them when it opens once the catalogue is ready; here they are put up directly.
    EXPECT_TRUE(fh->ShowCrosspromoIcon());
    EXPECT_TRUE(fh->ShowCrosspromoVideo());
    EXPECT_TRUE(fh->ShowCrosspromoBanner());
    run.Eng().Frame();
    // Checked beforehand, so that an empty list later means removal and not a show that put up
    // nothing.
    ASSERT_EQ(run.Views<TamselAdsIcon>().size(), 1u);
    auto* play = engine::GameObject::FindByPath("MainMenu/PlayButton");
    ASSERT_NE(play, nullptr);
    // Raises the button's event directly, as this run is made without drawing and the UI that taps
    // go through.
    play->GetComponent<engine::Button>()->OnClick.Raise();
    run.Eng().Advance(1.5);
    EXPECT_TRUE(run.Views<TamselAdsIcon>().empty());
    EXPECT_TRUE(run.Views<TamselAdsVideo>().empty());
    EXPECT_EQ(run.Views<TamselAdsBanner>().size(), 1u); // not the menu's to take
}
