// The audio settings panel: opening shows the saved volumes, the sliders change
// the mixer live, saving writes the save file, discarding puts sliders and
// mixer back and leaves the file alone.
#include "FrontFixture.h"

#include "engine/audio/AudioMixer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "game/content/SettingsPanel.h"
#include "game/content/SoundBank.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"
#include "game/scenes/LMC_GameSettings.h"

#include <gtest/gtest.h>
#include <string>

using namespace Halcyra::Loomcraft;
using fronttest::FrontRun;
using fronttest::MixerValue;

namespace {

// Follows a volume through the places it lives in: the slider, the mixer, SaveData in memory and
// the save file. The fixture stores 0.8 for music and 0.5 for effects, builds the panel under a
// new canvas and keeps the file's text, so a test starts from known numbers and can tell whether
// the file was touched. A test then opens the panel with SetActive(true), moves sliders, clicks
// Save or Discard and compares those places. The last test does without the fixture, because it
// needs a run in which no sound controller was created.
class SettingsPanelTest : public ::testing::Test {
protected:
    void SetUp() override { Open(true); }
    // An ASSERT returns only from this function, but it still marks the failure as fatal, and
    // googletest then skips the test body. No test therefore runs with Panel still null because
    // saving failed.
    void Open(bool withSound) {
        if (withSound) {
            ASSERT_NE(Content::CreateSFXController(), nullptr);
        }
        GameManager::Instance().InitializeGame();
        // SaveData::Instance is dereferenced here, so InitializeGame has to come first. The two
        // volumes differ so that mixing up the two sliders would show.
        SaveData::Instance->MusicVolume = 0.8f;
        SaveData::Instance->SFXVolume = 0.5f;
        ASSERT_TRUE(LMC_SaveSystem::SaveProgress());
        auto* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        Panel = Content::BuildSettingsPanel(canvas);
        Run.Eng().Frame();
        // Read after the panel is built and one frame has run, so later comparisons see only what
        // the test itself caused.
        Saved = testsupport::ReadFile(Run.SavePath());
    }
    engine::Slider& Slider(const char* name) {
        auto* object = Panel->FindChild(std::string("Window/") + name);
        EXPECT_NE(object, nullptr) << name;
        return *object->GetComponent<engine::Slider>();
    }
    engine::Button& Button(const char* name) {
        return *Panel->FindChild(std::string("Window/") + name)->GetComponent<engine::Button>();
    }

    // Declared first, so the run is constructed before the other members and destroyed after them.
    // Panel is a plain pointer that this fixture never deletes.
    FrontRun Run;
    engine::GameObject* Panel = nullptr;
    std::string Saved;
};

TEST_F(SettingsPanelTest, IsBuiltClosedAndEachOpeningShowsTheSavedVolumes) {
    EXPECT_EQ(Panel->Name, "SettingsScreen");
    EXPECT_FALSE(Panel->ActiveSelf());
    Panel->SetActive(true);
    EXPECT_FLOAT_EQ(Slider("MusicSlider").Value(), 0.8f);
    EXPECT_FLOAT_EQ(Slider("SFXSlider").Value(), 0.5f);

    // Moves the slider without telling its listeners. The 0.8 found after closing and reopening
    // can then only come from the panel setting its sliders again on opening.
    Slider("MusicSlider").SetValueWithoutNotify(0.1f);
    Panel->SetActive(false);
    Panel->SetActive(true);
    EXPECT_FLOAT_EQ(Slider("MusicSlider").Value(), 0.8f);
}

TEST_F(SettingsPanelTest, MovingASliderChangesTheMixerAndDiscardPutsEverythingBack) {
    Panel->SetActive(true);
    Slider("MusicSlider").SetValue(0.2f);
    Slider("SFXSlider").SetValue(0.9f);
    EXPECT_FLOAT_EQ(MixerValue("MusicVolume"), 0.2f);
    EXPECT_FLOAT_EQ(MixerValue("SFXVolume"), 0.9f);
    EXPECT_FLOAT_EQ(SaveData::Instance->MusicVolume, 0.8f) << "nothing is saved while moving";

    Button("DiscardButton").Click();
    EXPECT_FALSE(Panel->ActiveSelf());
    // The sliders are read while the panel is closed, so discarding itself has to put them back.
    // Waiting for the next opening to do it would fail here.
    EXPECT_FLOAT_EQ(Slider("MusicSlider").Value(), 0.8f);
    EXPECT_FLOAT_EQ(Slider("SFXSlider").Value(), 0.5f);
    EXPECT_FLOAT_EQ(MixerValue("MusicVolume"), 0.8f);
    EXPECT_FLOAT_EQ(MixerValue("SFXVolume"), 0.5f);
    EXPECT_EQ(testsupport::ReadFile(Run.SavePath()), Saved) << "discarding leaves the save file alone";
}

TEST_F(SettingsPanelTest, SaveWritesTheSliderValuesToTheSaveFileAndCloses) {
    Panel->SetActive(true);
    Slider("MusicSlider").SetValue(0.3f);
    Slider("SFXSlider").SetValue(0.0f);
    Button("SaveButton").Click();
    EXPECT_FALSE(Panel->ActiveSelf());
    EXPECT_FLOAT_EQ(SaveData::Instance->MusicVolume, 0.3f);
    EXPECT_FLOAT_EQ(SaveData::Instance->SFXVolume, 0.f);
    const std::string file = testsupport::ReadFile(Run.SavePath());
    EXPECT_NE(file, Saved);
    // The search matches a prefix, so a longer number such as 0.30000001 would pass as well.
    EXPECT_NE(file.find("\"MusicVolume\": 0.3"), std::string::npos) << file;
    EXPECT_NE(file.find("\"SFXVolume\": 0.0"), std::string::npos) << file;
    EXPECT_FLOAT_EQ(MixerValue("MusicVolume"), 0.3f);

    // A fresh read of the file gives the saved values back, digest intact.
    SaveData::Instance = std::make_unique<SaveData>();
    // The instance was just replaced by a new object, so the values checked below must have come
    // from the file.
    LMC_SaveSystem::LoadProgress();
    EXPECT_FLOAT_EQ(SaveData::Instance->MusicVolume, 0.3f);
    EXPECT_FLOAT_EQ(SaveData::Instance->SFXVolume, 0.f);
}

TEST_F(SettingsPanelTest, ASavedValueOutsideTheSliderRangeIsShownAndAppliedClamped) {
    // Changed in memory only; the file still holds 0.8. Seeing 1 on the slider shows that opening
    // reads SaveData::Instance and limits 3 to the top of the range.
    SaveData::Instance->MusicVolume = 3.f;
    Panel->SetActive(true);
    EXPECT_FLOAT_EQ(Slider("MusicSlider").Value(), 1.f);
    EXPECT_FLOAT_EQ(MixerValue("MusicVolume"), 1.f);
    // Discarding applies the saved 3 again, once more limited to 1 in the mixer, and does not
    // write the limited value back into the save data.
    Button("DiscardButton").Click();
    EXPECT_FLOAT_EQ(MixerValue("MusicVolume"), 1.f);
    EXPECT_FLOAT_EQ(SaveData::Instance->MusicVolume, 3.f);
}

TEST(SettingsPanelWithoutSound, WorksWithoutTheSoundController) {
    FrontRun run;
    GameManager::Instance().InitializeGame();
    auto* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* panel = Content::BuildSettingsPanel(canvas);
    // A known start value: had the slider reached the mixer, 0.25 would be read below in place of
    // 1.
    engine::AudioMixer::Get().SetFloat("MusicVolume", 1.f);
    panel->SetActive(true);
    auto& music = *panel->FindChild("Window/MusicSlider")->GetComponent<engine::Slider>();
    music.SetValue(0.25f);
    // Lies outside the volume range, so a GetFloat that left the variable alone would fail the
    // comparison with 1.
    float mixer = -1.f;
    engine::AudioMixer::Get().GetFloat("MusicVolume", mixer);
    EXPECT_FLOAT_EQ(mixer, 1.f) << "no controller, no mixer change";
    panel->FindChild("Window/SaveButton")->GetComponent<engine::Button>()->Click();
    EXPECT_FLOAT_EQ(SaveData::Instance->MusicVolume, 0.25f);
    EXPECT_FALSE(panel->ActiveSelf());
}

} // namespace
