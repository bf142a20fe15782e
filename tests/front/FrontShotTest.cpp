// What the player sees of the fader and the settings panel, photographed headless with the
// software renderer and checked by sampling regions; and the path from a tap at a pixel to
// the panel's sliders and buttons. Set SLAPDUEL_SHOT_DIR to keep the pictures.
#include "FrontFixture.h"
#include "support/ShotImage.h"

#include "engine/audio/AudioMixer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UISystem.h"
#include "game/content/SettingsPanel.h"
#include "game/content/SoundBank.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace Halcyra::Loomcraft;

namespace {

using testsupport::Pixel;
using Picture = testsupport::ShotImage;

constexpr Pixel Cover{0x1B, 0x1D, 0x3A};

// The game's engine as the program makes it for --headless: software frames, UI input, sound.
class ShotRun : public fronttest::FrontRun {
public:
    ShotRun(int width, int height) : FrontRun(width, height) {
        std::string error;
        EXPECT_TRUE(AddHeadlessDrawing(width, height, error)) << error;
        if (const char* dir = std::getenv("SLAPDUEL_SHOT_DIR"))
            ShotDir = dir;
        else
            ShotDir = Data.File("shots");
        std::filesystem::create_directories(ShotDir);
    }
    std::unique_ptr<Picture> Shoot(const std::string& name) {
        const std::string file = (std::filesystem::path(ShotDir) / name).string();
        EXPECT_EQ(Renderer->Screenshot(file).Error(), "");
        auto picture = std::make_unique<Picture>(file);
        EXPECT_TRUE(picture->Ok()) << file;
        return picture;
    }
    // A menu-like screen behind what is tested: the splash background over the whole frame.
    engine::GameObject* Backdrop() {
        auto* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        auto* back = engine::GameObject::Create("Background", canvas);
        back->AddComponent<engine::RectTransform>().Layout = engine::RectLayout::Stretch();
        back->AddComponent<engine::Image>().Sprite = "Art/UI/splash_background";
        return canvas;
    }
    std::string ShotDir;
};

class SettingsShot : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(SettingsShot, ThePanelDimsTheScreenAndShowsSlidersAndButtonsInBothOrientations) {
    const auto [w, h] = GetParam();
    ShotRun run(w, h);
    ASSERT_NE(Content::CreateSFXController(), nullptr);
    GameManager::Instance().InitializeGame();
    SaveData::Instance->MusicVolume = 0.8f;
    SaveData::Instance->SFXVolume = 0.3f;
    auto* canvas = run.Backdrop();
    auto* panel = Content::BuildSettingsPanel(canvas);
    run.Eng().Frame();
    const std::string tag = w > h ? "landscape" : "portrait";
    auto closed = run.Shoot("settings-closed-" + tag + ".png");
    panel->SetActive(true);
    run.Eng().Frame();
    auto open = run.Shoot("settings-" + tag + ".png");
    ASSERT_EQ(open->Width(), w);
    ASSERT_EQ(open->Height(), h);

    auto rectOf = [&](const char* path) {
        return panel->FindChild(path)->GetComponent<engine::RectTransform>()->ScreenRect();
    };
    // Outside the window the screen is dimmed.
    EXPECT_LT(open->Brightness(10, 10), closed->Brightness(10, 10));
    EXPECT_LT(open->Brightness(w - 10, h - 10), closed->Brightness(w - 10, h - 10));
    // The window lies inside the frame with its cream face.
    const engine::Rect window = rectOf("Window");
    EXPECT_GE(window.X, 0.f);
    EXPECT_LE(window.X + window.W, float(w));
    EXPECT_GE(window.Y, 0.f);
    EXPECT_LE(window.Y + window.H, float(h));
    // Both sliders' fills show the saved values: filled at the start, track towards the end.
    for (auto [path, value] : {std::pair{"Window/MusicSlider", 0.8f}, std::pair{"Window/SFXSlider", 0.3f}}) {
        SCOPED_TRACE(path);
        const engine::Rect r = rectOf(path);
        EXPECT_GE(r.X, window.X);
        EXPECT_LE(r.X + r.W, window.X + window.W);
        const int y = int(r.Y + r.H / 2);
        const int filledX = int(r.X + r.W * value * 0.5f), emptyX = int(r.X + r.W * (value + 1.f) * 0.5f);
        EXPECT_GT(open->Share(filledX - 3, y - 3, 6, 6, {0xFF, 0xC8, 0x30}, 70), 0.5) << "yellow fill";
        EXPECT_LT(open->Share(emptyX - 3, y - 3, 6, 6, {0xFF, 0xC8, 0x30}, 70), 0.2) << "empty track";
    }
    // The two buttons in their colours, side by side inside the window.
    const engine::Rect save = rectOf("Window/SaveButton"), discard = rectOf("Window/DiscardButton");
    EXPECT_LT(save.X + save.W, discard.X);
    EXPECT_LE(discard.X + discard.W, window.X + window.W);
    EXPECT_LE(save.Y + save.H, window.Y + window.H + 1.f);
    const Pixel green = open->At(int(save.X + save.W * 0.1f), int(save.Y + save.H * 0.8f));
    EXPECT_GT(green.G, green.R + 50) << "save is green";
    const Pixel red = open->At(int(discard.X + discard.W * 0.1f), int(discard.Y + discard.H * 0.8f));
    EXPECT_GT(red.R, red.G + 80) << "discard is red";
}

INSTANTIATE_TEST_SUITE_P(Orientations, SettingsShot,
                         ::testing::Values(std::pair{1280, 720}, std::pair{720, 1280}));

TEST(SettingsTaps, ATapOnTheTrackSetsTheVolumeAndATapOnSaveWritesIt) {
    ShotRun run(1280, 720);
    ASSERT_NE(Content::CreateSFXController(), nullptr);
    GameManager::Instance().InitializeGame();
    auto* panel = Content::BuildSettingsPanel(run.Backdrop());
    panel->SetActive(true);
    run.Eng().Frame();

    // A tap a quarter along the music track.
    const engine::Rect track =
        panel->FindChild("Window/MusicSlider")->GetComponent<engine::RectTransform>()->ScreenRect();
    // The pointer events of a frame are read by the UI right after they are gathered.
    auto* ui = run.Eng().FindSystem<engine::UISystem>();
    run.Eng().InjectTap({track.X + track.W * 0.25f, track.Y + track.H / 2});
    ui->PollEvents();
    auto& music = *panel->FindChild("Window/MusicSlider")->GetComponent<engine::Slider>();
    EXPECT_NEAR(music.Value(), 0.25f, 0.02f);
    float mixer = -1.f;
    engine::AudioMixer::Get().GetFloat("MusicVolume", mixer);
    EXPECT_NEAR(mixer, 0.25f, 0.02f);

    // The input script's tap by path reaches the same button handler.
    ASSERT_TRUE(run.Eng().TapHandler);
    EXPECT_EQ(run.Eng().TapHandler("Canvas/SettingsScreen/Window/SaveButton"), "");
    ui->PollEvents();
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_NEAR(SaveData::Instance->MusicVolume, 0.25f, 0.02f);
    EXPECT_NE(testsupport::ReadFile(run.SavePath()).find("\"MusicVolume\": 0.2"), std::string::npos);
}

TEST(FaderShot, TheOverlayBlendsOverTheScreenMidFadeAndCoversItWithTheLogo) {
    ShotRun run(1280, 720);
    run.Backdrop();
    GameManager::Instance();
    run.Eng().Frame();
    auto before = run.Shoot("fader-before.png");
    FadeSystem::Instance()->LoadScene(nullptr);
    run.Eng().Advance(0.2); // half of the fade-out
    auto mid = run.Shoot("fader-mid.png");
    ASSERT_TRUE(run.StepUntil([] { return fronttest::Overlay()->Opacity() > 0.95f; }));
    auto covered = run.Shoot("fader-covered.png");

    // A corner goes from the backdrop towards the cover colour and ends on it.
    const Pixel b = before->At(20, 20), m = mid->At(20, 20), c = covered->At(20, 20);
    EXPECT_GT(std::abs(m.R - b.R) + std::abs(m.G - b.G) + std::abs(m.B - b.B), 30)
        << "mid-fade differs from before";
    EXPECT_GT(std::abs(m.R - Cover.R) + std::abs(m.G - Cover.G) + std::abs(m.B - Cover.B), 30)
        << "and is not covered yet";
    EXPECT_GT(covered->Share(0, 0, 200, 100, Cover, 12), 0.95);
    EXPECT_GT(covered->Share(1080, 620, 200, 100, Cover, 12), 0.95);
    // The logo sits in the middle of the covered screen.
    EXPECT_LT(covered->Share(540, 300, 200, 120, Cover, 12), 0.5);
    (void)c;

    ASSERT_TRUE(run.StepUntil([] { return fronttest::OverlayState() == "Hidden"; }));
    run.Eng().Frame();
    auto after = run.Shoot("fader-after.png");
    EXPECT_EQ(after->Brightness(20, 20), before->Brightness(20, 20));
}

TEST(FaderShot, PortraitOverlayCoversTheTallScreen) {
    ShotRun run(720, 1280);
    run.Backdrop();
    GameManager::Instance();
    FadeSystem::Instance()->LoadScene(nullptr);
    ASSERT_TRUE(run.StepUntil([] { return fronttest::Overlay()->Opacity() > 0.95f; }));
    auto covered = run.Shoot("fader-covered-portrait.png");
    EXPECT_GT(covered->Share(0, 0, 720, 200, Cover, 12), 0.95);
    EXPECT_GT(covered->Share(0, 1080, 720, 200, Cover, 12), 0.95);
    EXPECT_LT(covered->Share(210, 480, 300, 120, Cover, 12), 0.5) << "the logo";
}

} // namespace
