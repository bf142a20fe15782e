// The scene fader on the headless engine: the switch at the covered moment, scene loads and
// panel swaps, repeated requests, the one-fader rule and a fader without its overlay.
#include "FrontFixture.h"

#include "engine/core/Log.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "game/content/FaderTemplates.h"
#include "game/scenes/FadeEvents.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Halcyra::Loomcraft;
using fronttest::FrontRun;
using fronttest::Overlay;
using fronttest::OverlayState;

namespace {

// Notes each activation change together with the fader's state at that moment.
class Switchable : public engine::Component {
    SD_COMPONENT(Switchable)
public:
    // While this is null, Note drops the change, so whatever a panel does before a test assigns
    // its journal goes unrecorded. The vector belongs to the fixture; the component only points at
    // it.
    std::vector<std::string>* Journal = nullptr;
    void OnEnable() override { Note("enable"); }
    void OnDisable() override { Note("disable"); }

private:
    void Note(const std::string& what) {
        if (!Journal) return;
        auto* anim = FadeSystem::Instance() ? FadeSystem::Instance()->fadeAnim.Get() : nullptr;
        // Covered means the fade-out clip has run to its end. The limit of 0.999 leaves room for a
        // clip time that stops just short of 1. With no fader or no animator the change counts as
        // uncovered.
        const bool covered =
            anim && anim->CurrentStateName() == "FadeOut" && anim->NormalizedTime() >= 0.999f;
        Journal->push_back(what + (covered ? "@covered" : "@uncovered"));
    }
};

// Each test gets its own engine run, with the game manager and its fader already made and one
// frame stepped. Tests send requests through Fader(), step frames through Run, and read the result
// from the overlay, the journal and the build count.
class FadeSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A scene of its own to load behind the fade, counting its builds.
        Run.Eng().Services.Scenes.Register("FadeTarget", [this](engine::Scene&) {
            ++TargetBuilds;
            engine::GameObject::Create("TargetRoot");
        });
        GameManager::Instance();
        ASSERT_NE(FadeSystem::Instance(), nullptr);
        Run.Eng().Frame();
        StartScene = Run.Eng().Services.Scenes.ActiveSceneName();
    }
    FadeSystem& Fader() { return *FadeSystem::Instance(); }
    // All three conditions are needed. StepUntil asks before it steps its first frame, so the
    // pending count keeps a request made a moment ago from passing as a finished fade while the
    // overlay may still be hidden and clear.
    bool Idle() {
        return OverlayState() == "Hidden" && Fader().PendingSwitches() == 0 && Overlay()->Opacity() == 0.f;
    }
    // Runs a whole fade and reports whether it ended uncovered.
    bool FinishFade() {
        // At 60 frames a second this allows 300 frames, then reports false instead of hanging.
        return Run.StepUntil([&] { return Idle(); }, 5.0);
    }

    // Outlives the run: panels still standing at the end note their teardown in it.
    std::vector<std::string> Journal;
    FrontRun Run;
    // Declared after Run but made before SetUp, so it already listens when the game manager builds
    // the fader and would catch a complaint about its overlay.
    engine::LogCapture Log;
    // Raised by the scene's own builder, so it counts scenes really built and not requests made.
    int TargetBuilds = 0;
    std::string StartScene;
};

TEST_F(FadeSystemTest, TheGameManagerMakesOneFaderWithTheOverlayOfTheOrientation) {
    auto& kept = Run.World().PersistentScene();
    ASSERT_NE(kept.FindRoot("FadeSystem"), nullptr);
    EXPECT_TRUE(Fader().HasOverlay());
    EXPECT_NE(Fader().Owner().FindChild("Fader (Landscape)"), nullptr);
    EXPECT_EQ(Fader().fadeAnim->Owner().Name, "Fader (Landscape)");
    EXPECT_EQ(OverlayState(), "Hidden");
    // The counterpart of the test without an overlay below, where this wording does turn up in the
    // log.
    EXPECT_FALSE(Log.Contains("fade overlay"));
}

TEST(FadeSystemPortrait, APortraitScreenGetsThePortraitOverlay) {
    // Needs its own run, because the fixture's run has the default landscape size and the fader
    // picks its overlay when it is made.
    FrontRun run(720, 1280);
    GameManager::Instance();
    ASSERT_NE(FadeSystem::Instance(), nullptr);
    EXPECT_NE(FadeSystem::Instance()->Owner().FindChild("Fader (Portrait)"), nullptr);
    EXPECT_EQ(FadeSystem::Instance()->Owner().FindChild("Fader (Landscape)"), nullptr);
    EXPECT_TRUE(FadeSystem::Instance()->HasOverlay());
}

TEST_F(FadeSystemTest, ASecondFaderDestroysItselfAtOnceAndTheFirstSurvivesSceneLoads) {
    FadeSystem* first = FadeSystem::Instance();
    auto* extra = engine::GameObject::Create("FadeSystem");
    // The id is taken beforehand because `extra` may point at a destroyed object once AddComponent
    // returns. From there on only the registry is asked.
    const engine::ObjectId extraId = extra->Id();
    extra->AddComponent<FadeSystem>();
    // Gone before the end of the frame, and with it everything it would have built.
    EXPECT_EQ(engine::ObjectRegistry::Find(extraId), nullptr);
    EXPECT_EQ(FadeSystem::Instance(), first);
    EXPECT_EQ(Run.World().FindObjectsOfType<FadeSystem>(true).size(), 1u);
    EXPECT_EQ(Run.World().FindObjectsOfType<FadeEvents>(true).size(), 1u);

    // Loads directly, without a fade, to show that the fader outlives the change of scene. It
    // hangs in the persistent scene, as the first test checks.
    ASSERT_TRUE(Run.Eng().Services.Scenes.LoadSceneNow("FadeTarget"));
    Run.Eng().Frame();
    EXPECT_EQ(FadeSystem::Instance(), first);
    EXPECT_TRUE(first->HasOverlay());
}

TEST_F(FadeSystemTest, LoadSceneCoversTheScreenSwitchesThenUncoversOverTheNewScene) {
    int raised = 0;
    float clipTimeAtSwitch = -1.f;
    // This subscription stays for the whole test, whereas the one LoadScene adds for its own
    // switch goes once it has run. So `raised` counts each completion, not only the first.
    Fader().OnSceneLoaded.Subscribe([&] { ++raised; });
    Fader().LoadScene("FadeTarget");
    Fader().OnSceneLoaded.Subscribe([&] { clipTimeAtSwitch = Fader().fadeAnim->NormalizedTime(); });
    EXPECT_EQ(Fader().SceneName, std::optional<std::string>("FadeTarget"));

    ASSERT_TRUE(Run.StepUntil([&] { return raised > 0; }));
    EXPECT_GE(clipTimeAtSwitch, 0.999f) << "the switch runs when the fade-out clip has ended";
    EXPECT_FALSE(Fader().SceneName.has_value());
    Run.Eng().Frame(); // the scene is replaced at the end of the frame
    EXPECT_EQ(Run.Eng().Services.Scenes.ActiveSceneName(), "FadeTarget");
    EXPECT_EQ(TargetBuilds, 1);
    EXPECT_GT(Overlay()->Opacity(), 0.9f) << "the new scene starts under the overlay";

    ASSERT_TRUE(FinishFade()) << OverlayState();
    // Checked again after uncovering: the fade-in must neither raise the event a second time nor
    // build the scene again.
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(TargetBuilds, 1);
}

TEST_F(FadeSystemTest, ANullNameFadesOutAndInWithoutLoading) {
    int raised = 0;
    Fader().OnSceneLoaded.Subscribe([&] { ++raised; });
    Fader().LoadScene(nullptr);
    // The screen must really be covered on the way. Without this check, a request that skipped the
    // fade and only raised the event would pass as well.
    EXPECT_TRUE(Run.StepUntil([&] { return Overlay()->Opacity() > 0.95f; }));
    ASSERT_TRUE(FinishFade());
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(TargetBuilds, 0);
    EXPECT_EQ(Run.Eng().Services.Scenes.ActiveSceneName(), StartScene);

    Fader().LoadScene(std::nullopt);
    // The subscription from the first half still stands, so the second completion brings the count
    // to 2.
    ASSERT_TRUE(Run.StepUntil([&] { return raised == 2; }));
    ASSERT_TRUE(FinishFade());
    EXPECT_EQ(TargetBuilds, 0);
}

TEST_F(FadeSystemTest, PanelSwapsHideThenShowAtTheCoveredMoment) {
    auto& journal = Journal;
    auto* a = engine::GameObject::Create("PanelA");
    a->AddComponent<Switchable>().Journal = &journal;
    auto* b = engine::GameObject::Create("PanelB");
    b->AddComponent<Switchable>().Journal = &journal;
    b->SetActive(false);
    // Drops what setting up the panels has noted, such as the disable from switching B off, so
    // that the journal holds only the swap.
    journal.clear();

    Fader().LoadScene(a, b);
    Run.Eng().Frame();
    EXPECT_TRUE(a->ActiveSelf()) << "nothing switches before the screen is covered";
    ASSERT_TRUE(FinishFade());
    // The order matters as much as the moment: A is hidden first, then B is shown, both while the
    // overlay is closed.
    EXPECT_EQ(journal, (std::vector<std::string>{"disable@covered", "enable@covered"}));
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_TRUE(b->ActiveSelf());

    // The same object in both: switched off and on again, which restarts it.
    journal.clear();
    Fader().LoadScene(b, b);
    ASSERT_TRUE(FinishFade());
    EXPECT_EQ(journal, (std::vector<std::string>{"disable@covered", "enable@covered"}));
    EXPECT_TRUE(b->ActiveSelf());

    // Either side may be missing, and a destroyed object counts as missing.
    journal.clear();
    Fader().LoadScene(nullptr, a);
    // B is still active from the swap before, so destroying it notes a disable while the screen is
    // open. That is the first entry expected below; the second is A's enable at the covered
    // moment.
    engine::GameObject::Destroy(b);
    ASSERT_TRUE(FinishFade());
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_EQ(journal, (std::vector<std::string>{"disable@uncovered", "enable@covered"}));
}

TEST_F(FadeSystemTest, TwoLoadsBeforeCompletionLoadOnceRunTheSwitchTwiceAndEndUncovered) {
    Fader().LoadScene("FadeTarget");
    // A tenth of a second is still well inside the fade-out, so the second request arrives before
    // the first switch has run.
    Run.Eng().Advance(0.1);
    Fader().LoadScene("FadeTarget");
    // Requests are not merged: each one adds its own pending switch and its own subscription. The
    // first switch takes the scene name and loads; the second finds no name and loads nothing,
    // which gives two runs but one build.
    EXPECT_EQ(Fader().PendingSwitches(), 2u);
    EXPECT_EQ(Fader().OnSceneLoaded.SubscriberCount(), 2u);

    ASSERT_TRUE(Run.StepUntil([&] { return Fader().PendingSwitches() == 0; }));
    EXPECT_FALSE(Fader().OnSceneLoaded.HasSubscribers()) << "both subscriptions are gone";
    ASSERT_TRUE(FinishFade()) << OverlayState();
    EXPECT_EQ(TargetBuilds, 1) << "the name is cleared by the first run of the switch";
    EXPECT_EQ(Run.Eng().Services.Scenes.ActiveSceneName(), "FadeTarget");

    // The second request left nothing behind: the screen stays uncovered.
    Run.Eng().Advance(2.0);
    EXPECT_EQ(OverlayState(), "Hidden");
    EXPECT_EQ(Overlay()->Opacity(), 0.f);
}

TEST_F(FadeSystemTest, ALoadWhileUncoveringCoversAgainFromWhereTheOverlayIs) {
    int raised = 0;
    Fader().OnSceneLoaded.Subscribe([&] { ++raised; });
    Fader().LoadScene(nullptr);
    // Waits until the overlay is visibly on its way out. Turning round at nearly full opacity
    // would not show a jump.
    ASSERT_TRUE(Run.StepUntil([&] { return OverlayState() == "FadeIn" && Overlay()->Opacity() < 0.7f; }));
    const float before = Overlay()->Opacity();
    Fader().LoadScene(nullptr);
    Run.Eng().Frame();
    EXPECT_EQ(OverlayState(), "FadeOut");
    // A fade-out restarted from its beginning would drop the opacity towards 0 here. From just
    // under 0.7 it may only hold or rise.
    EXPECT_GE(Overlay()->Opacity(), before) << "no flicker when the fade turns round";
    ASSERT_TRUE(FinishFade());
    EXPECT_EQ(raised, 2);
}

TEST_F(FadeSystemTest, ACompletionWithoutSubscribersDoesNothing) {
    auto* events = Run.World().FindObjectOfType<FadeEvents>(true);
    ASSERT_NE(events, nullptr);
    events->OnFadeCompleted();
    // The method must also be reachable by its name as a string, so renaming it in the code alone
    // would break this call.
    EXPECT_TRUE(events->CallMethod("OnFadeCompleted"));
    Run.Eng().Frame();
    EXPECT_EQ(OverlayState(), "Hidden");
    EXPECT_EQ(Run.Eng().Services.Scenes.ActiveSceneName(), StartScene);
}

TEST_F(FadeSystemTest, FadesRunOnRealTimeSoAStoppedClockDoesNotHoldThemUp) {
    // With a scale of 0 scaled time stands still, yet the fade still has to end within
    // FinishFade's 300 frames.
    engine::Time::SetScale(0.f);
    Fader().LoadScene("FadeTarget");
    ASSERT_TRUE(FinishFade());
    EXPECT_EQ(TargetBuilds, 1);
    engine::Time::SetScale(1.f);
}

TEST_F(FadeSystemTest, TheOverlaySwallowsTapsOnlyWhileItShows) {
    auto* group = Overlay()->Owner().GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->BlocksRaycasts);
    Fader().LoadScene(nullptr);
    // Long enough for the overlay to show in part, so taps must be blocked before the screen is
    // fully covered.
    Run.Eng().Advance(0.2);
    EXPECT_TRUE(group->BlocksRaycasts);
    EXPECT_GT(group->Alpha, 0.f);
    ASSERT_TRUE(FinishFade());
    EXPECT_FALSE(group->BlocksRaycasts);
    EXPECT_EQ(group->Alpha, 0.f);
}

// A fader whose overlay resource is missing switches at once and says so.
TEST(FadeSystemWithoutOverlay, SwitchesAtOnceWithAnErrorInTheLog) {
    FrontRun run;
    engine::LogCapture log;
    // Has to happen before the game manager is made, since that is when the fader looks for its
    // overlay. The landscape path is the one that counts at the default 1280x720.
    engine::Resources::RegisterTemplate(std::string(Content::FaderLandscapePath),
                                        [](engine::GameObject*) -> engine::GameObject* { return nullptr; });
    GameManager::Instance();
    Content::RegisterFaderTemplates(); // the other tests get their overlay back
    auto& fader = *FadeSystem::Instance();
    EXPECT_FALSE(fader.HasOverlay());
    EXPECT_TRUE(log.Contains("fade overlay \"Halcyra/FadeSystem/Fader (Landscape)\" is missing"));

    int builds = 0;
    run.Eng().Services.Scenes.Register("FadeTarget", [&](engine::Scene&) { ++builds; });
    fader.LoadScene("FadeTarget");
    EXPECT_TRUE(log.Contains("FadeSystem has no fade overlay or animator; switching at once"));
    // The switch has already run inside LoadScene, so nothing is left waiting for a fade that will
    // not come. The scene itself still changes only at the end of the frame.
    EXPECT_EQ(fader.PendingSwitches(), 0u);
    run.Eng().Frame();
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(run.Eng().Services.Scenes.ActiveSceneName(), "FadeTarget");

    auto* a = engine::GameObject::Create("A");
    auto* b = engine::GameObject::Create("B");
    b->SetActive(false);
    fader.LoadScene(a, b);
    // No frame is stepped between the request and this check: without an overlay the panels swap
    // within the call.
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_TRUE(b->ActiveSelf());
}

} // namespace
