// The input path from a pointer at a pixel to the widgets (press, release inside to click,
// slider drag, toggles, modal dialogs taking every tap), and `tap PATH`, on the demo scene
// laid out without drawing anything.
#include "engine/app/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ModalDialog.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UISystem.h"
#include "game/content/EngineDemoScene.h"

#include <gtest/gtest.h>

namespace {

using engine::GameObject;
using engine::PointerEvent;
using engine::Vec2;

// Hands queued pointer events to the frame's input, as a window backend would.
// Taps by path go through the engine's tap hook inside the frame, as a script line does.
struct PointerFeed : engine::EngineSystem {
    // Events wait here for the next frame and are delivered once, in order. Clearing the queue
    // keeps a press from being repeated in later frames.
    std::vector<PointerEvent> Queue;
    std::vector<std::string> TapPaths, TapResults;
    void PollEvents() override {
        auto& eng = engine::Context::Current().Get<engine::Engine>();
        for (auto& e : Queue) eng.Services.InputState.Pointer(e);
        Queue.clear();
        // The hook answers with an empty string when the tap lands, otherwise with the reason it
        // did not. Pointer events queued for the same frame go in before these taps.
        for (auto& path : TapPaths) TapResults.push_back(eng.TapHandler(path));
        TapPaths.clear();
    }
};

// Each test gets a new fixture, so the demo scene starts again with its click count at zero and no
// dialog open.
struct DemoUI : ::testing::Test {
    static engine::EngineConfig Config() {
        engine::EngineConfig c;
        c.Headless = true;
        return c;
    }
    engine::Engine Eng{Config()};
    // Declared after Eng because its initialiser adds the system to that engine; members are built
    // in declaration order.
    PointerFeed& Feed = Eng.AddSystem<PointerFeed>();
    // The scene is registered before it is loaded by name, and one frame runs so that a test body
    // starts on a scene that has already been through the loop.
    DemoUI() {
        (void)Eng.AddSystem<engine::RenderSystem>(engine::RenderSettings{}).Init(); // the null backend
        Eng.AddSystem<engine::UISystem>();
        slapduel::RegisterEngineDemoScene(Eng.Services.Scenes);
        Eng.Services.Scenes.LoadSceneNow(slapduel::EngineDemoSceneName);
        Eng.Frame();
    }
    // A wrong path is reported as a failure but the test goes on with a default point, since a
    // fatal assertion cannot be used in a function that returns a value. The null check comes
    // first, so a missing object is not dereferenced.
    Vec2 Centre(const std::string& path) {
        Vec2 p;
        auto* o = GameObject::FindByPath(path);
        EXPECT_TRUE(o && engine::UISystem::ScreenCenter(*o, p)) << path;
        return p;
    }
    // Everything in one call happens within a single frame. To hold a press across frames, send
    // Down and Up in separate calls.
    void Frame(std::initializer_list<PointerEvent> events) {
        Feed.Queue.assign(events);
        Eng.Frame();
    }
    std::string TextAt(const std::string& path) {
        return GameObject::FindByPath(path)->GetComponent<engine::Text>()->GetText();
    }
    // Old results are cleared so the answer belongs to this tap. The fallback text matters because
    // an empty answer means success and would hide a hook that was not reached.
    std::string Tap(const std::string& path) {
        Feed.TapPaths = {path};
        Feed.TapResults.clear();
        Eng.Frame();
        return Feed.TapResults.empty() ? "no tap ran" : Feed.TapResults.front();
    }
    // This is the label's whole text, not a number; the alert's answer is written to the same
    // label.
    std::string Clicks() { return TextAt("DemoCanvas/Panel/ClickCount"); }
    engine::Button* Play() { return GameObject::FindByPath("DemoCanvas/Panel/PlayButton")->GetComponent<engine::Button>(); }
};

constexpr auto Down = PointerEvent::Kind::Down, Up = PointerEvent::Kind::Up, Move = PointerEvent::Kind::Move;

TEST_F(DemoUI, ATapAtAPixelReachesTheButtonsClickHandler) {
    const Vec2 play = Centre("DemoCanvas/Panel/PlayButton");
    // The label on top takes no taps; the button's image does.
    EXPECT_EQ(engine::UISystem::HitTest(play), GameObject::FindByPath("DemoCanvas/Panel/PlayButton"));
    Frame({{Down, play}, {Up, play}});
    EXPECT_EQ(Clicks(), "Clicks: 1");
    Frame({{Down, play + Vec2{130, 40}}, {Up, play + Vec2{130, 40}}}); // near the corner, still inside
    EXPECT_EQ(Clicks(), "Clicks: 2");
    // With the step of 40 still counted and 60 not, the button's lower edge lies between 40 and 60
    // pixels under its centre.
    Frame({{Down, play + Vec2{0, 60}}, {Up, play + Vec2{0, 60}}}); // just below it
    EXPECT_EQ(Clicks(), "Clicks: 2");
}

TEST_F(DemoUI, PressedWhileHeldAndOnlyAReleaseInsideClicks) {
    const Vec2 play = Centre("DemoCanvas/Panel/PlayButton");
    Frame({{Down, play}});
    EXPECT_TRUE(Play()->IsPressed());
    EXPECT_EQ(Clicks(), "Clicks: 0");
    Frame({{Move, play + Vec2{0, 300}}, {Up, play + Vec2{0, 300}}}); // dragged off, released outside
    EXPECT_FALSE(Play()->IsPressed());
    EXPECT_EQ(Clicks(), "Clicks: 0");
    // The press decides which widget may click, so arriving on the button with the pointer already
    // down does not count.
    Frame({{Down, play + Vec2{0, 300}}, {Move, play}, {Up, play}}); // pressed elsewhere, released on it
    EXPECT_EQ(Clicks(), "Clicks: 0");
    Frame({{Down, play}});
    Frame({{Up, play}}); // held over frames
    EXPECT_EQ(Clicks(), "Clicks: 1");
}

TEST_F(DemoUI, ANotInteractableButtonOrHiddenObjectTakesNoClick) {
    auto* locked = GameObject::FindByPath("DemoCanvas/Panel/LockedButton")->GetComponent<engine::Button>();
    int lockedClicks = 0;
    locked->OnClick.Subscribe([&] { ++lockedClicks; });
    const Vec2 at = Centre("DemoCanvas/Panel/LockedButton");
    Frame({{Down, at}, {Up, at}});
    EXPECT_EQ(lockedClicks, 0);
    EXPECT_FALSE(locked->IsPressed());
    locked->Interactable = true;
    Frame({{Down, at}, {Up, at}});
    EXPECT_EQ(lockedClicks, 1);

    // The centre is taken while the button is still active, so the tap aims at the spot it
    // occupied before it was hidden.
    const Vec2 play = Centre("DemoCanvas/Panel/PlayButton");
    GameObject::FindByPath("DemoCanvas/Panel/PlayButton")->SetActive(false);
    Frame({{Down, play}, {Up, play}});
    EXPECT_EQ(Clicks(), "Clicks: 0");
}

TEST_F(DemoUI, DraggingTheSliderSetsItsValueAlongTheTrack) {
    auto* slider = GameObject::FindByPath("DemoCanvas/Controls/VolumeSlider")->GetComponent<engine::Slider>();
    auto* rt = slider->Owner().GetComponent<engine::RectTransform>();
    const engine::Rect track = rt->ScreenRect();
    const float y = track.Y + track.H / 2;
    // Turns a fraction of the track into a pixel: 0 is the left end, 1 the right, and 1.6 lies 0.6
    // of a track width beyond it. The slider's value should equal the fraction, so 0.75 reads as
    // "Volume 75%".
    auto at = [&](float t) { return Vec2{track.X + track.W * t, y}; };
    // A press alone already moves the value; no drag is needed first.
    Frame({{Down, at(0.5f)}});
    EXPECT_NEAR(slider->Value(), 0.5f, 1e-4f);
    Frame({{Move, at(0.75f)}});
    EXPECT_NEAR(slider->Value(), 0.75f, 1e-4f);
    EXPECT_EQ(TextAt("DemoCanvas/Controls/Value"), "Volume 75%");
    Frame({{Move, at(1.6f)}, {Up, at(1.6f)}}); // past the end: clamped
    EXPECT_FLOAT_EQ(slider->Value(), 1.f);
    Frame({{Move, at(0.1f)}}); // no longer held: moving does nothing
    EXPECT_FLOAT_EQ(slider->Value(), 1.f);
    // The fill follows the value, the handle sits at it.
    auto* fill = slider->Owner().FindChild("Fill")->GetComponent<engine::Image>();
    EXPECT_FLOAT_EQ(fill->FillAmount, 1.f);
    EXPECT_NEAR(Centre("DemoCanvas/Controls/VolumeSlider/Handle").X, track.X + track.W, 0.01f);
}

TEST_F(DemoUI, ATapFlipsTheToggleAndItsCheckmark) {
    auto* toggle = GameObject::FindByPath("DemoCanvas/Controls/SoundToggle")->GetComponent<engine::Toggle>();
    std::vector<bool> seen;
    toggle->OnValueChanged.Subscribe([&](bool on) { seen.push_back(on); });
    const Vec2 at = Centre("DemoCanvas/Controls/SoundToggle");
    Frame({{Down, at}, {Up, at}});
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_FALSE(toggle->Owner().FindChild("Checkmark")->ActiveSelf());
    Frame({{Down, at}, {Up, at}});
    // The toggle starts on, so the first tap reports false and the second true. Handlers receive
    // the new value, once per tap.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(DemoUI, TapByPathHitsTheObjectWhereItIsDrawnAndAModalDialogTakesEveryTap) {
    // Tap runs the hook without checking it, so the test stops here if none is set.
    ASSERT_TRUE(Eng.TapHandler);
    EXPECT_EQ(Tap("DemoCanvas/Panel/PlayButton"), "");
    EXPECT_EQ(Clicks(), "Clicks: 1");
    EXPECT_EQ(Tap("DemoCanvas/Nothing"), "no object at DemoCanvas/Nothing");
    GameObject::FindByPath("DemoCanvas/Panel/LockedButton")->SetActive(false);
    EXPECT_EQ(Tap("DemoCanvas/Panel/LockedButton"), "DemoCanvas/Panel/LockedButton is not active");

    EXPECT_EQ(Tap("DemoCanvas/Panel/AlertButton"), "");
    ASSERT_EQ(engine::ModalDialog::OpenCount(), 1);
    // The button under the dim is covered: the tap lands on the dialog and is reported.
    EXPECT_NE(Tap("DemoCanvas/Panel/PlayButton").find("covered by ModalDialog"), std::string::npos);
    EXPECT_EQ(Clicks(), "Clicks: 1");
    // One tap on OK answers, closes the dialog and removes its object, all before the frame
    // returns.
    EXPECT_EQ(Tap("ModalDialog/Panel/Buttons/OK"), "");
    EXPECT_EQ(Clicks(), "Alert: OK");
    EXPECT_EQ(engine::ModalDialog::OpenCount(), 0);
    EXPECT_EQ(GameObject::FindByPath("ModalDialog"), nullptr);
}

TEST_F(DemoUI, ModalDialogHandsBackThePressedCaptionOnce) {
    std::vector<std::string> answers;
    auto* root = engine::ModalDialog::Show({.Title = "Rate", .Message = "Like it?", .Buttons = {"Later", "Rate", "Never"}},
                                           [&](const std::string& c) { answers.push_back(c); });
    Eng.Frame();
    // Answering destroys the dialog, so a handle is kept instead of a raw pointer: it can still be
    // asked afterwards whether its target lives.
    engine::Handle<engine::ModalDialog> dialog(root->GetComponent<engine::ModalDialog>());
    // An unknown caption is refused and leaves the dialog open, which the tap on Rate below relies
    // on.
    EXPECT_FALSE(dialog->Press("Maybe")); // no such button
    const Vec2 rate = Centre("ModalDialog/Panel/Buttons/Rate");
    // A double tap in one frame answers once.
    Frame({{Down, rate}, {Up, rate}, {Down, rate}, {Up, rate}});
    EXPECT_EQ(answers, (std::vector<std::string>{"Rate"}));
    EXPECT_FALSE(dialog.IsLive());
}

TEST_F(DemoUI, LayoutFollowsTheOrientation) {
    const Vec2 landscape = Centre("DemoCanvas/Panel");
    // No frame runs after the size changes, so the new centre must come from the current screen
    // size and not from the last frame's layout. In portrait the panel is centred: 360 is half of
    // 720.
    Eng.Services.Screen.Width = 720;
    Eng.Services.Screen.Height = 1280;
    const Vec2 portrait = Centre("DemoCanvas/Panel");
    EXPECT_NEAR(landscape.X, 30 + 200, 0.5f);
    EXPECT_NEAR(portrait.X, 360, 0.5f);
}

} // namespace
