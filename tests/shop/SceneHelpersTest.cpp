// The small scene helpers beside the upgrade shop: DeActive, ObjectEnabler, ObjectPos.
#include "game/duel/DeActive.h"
#include "game/duel/ObjectEnabler.h"
#include "game/duel/ObjectPos.h"

#include "engine/app/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

namespace {

// Drives three small components on a headless engine and checks what they do to their objects as
// game time or frames pass. Each test gets its own fixture, whose empty scene is registered and
// loaded before the test creates objects. The countdown tests step just short of three seconds and
// then just past it, so a timer that fires early or late fails.
struct HelperWorld : ::testing::Test {
    static engine::EngineConfig Headless() {
        engine::EngineConfig config;
        config.Headless = true;
        return config;
    }
    engine::Engine Eng{Headless()};
    HelperWorld() {
        Eng.Services.Scenes.Register("Helpers", [](engine::Scene&) {});
        Eng.Services.Scenes.LoadSceneNow("Helpers");
    }
};

TEST_F(HelperWorld, DeActiveHidesItsObjectThreeGameSecondsAfterEachShow) {
    auto* notice = engine::GameObject::Create("Notice");
    notice->AddComponent<DeActive>();
    Eng.Advance(2.9);
    EXPECT_TRUE(notice->ActiveSelf());
    Eng.Advance(0.2);
    EXPECT_FALSE(notice->ActiveSelf());

    notice->SetActive(true); // shown again: a fresh countdown
    Eng.Advance(2.9);
    EXPECT_TRUE(notice->ActiveSelf());
    Eng.Advance(0.2);
    EXPECT_FALSE(notice->ActiveSelf());
}

// Game time runs 1.0 + 0 + 1.9 = 2.9 s, still visible, then 3.1 s, hidden. Counting the ten paused
// seconds would hide the notice early.
TEST_F(HelperWorld, DeActiveStandsStillWhileTheGameIsPaused) {
    auto* notice = engine::GameObject::Create("Notice");
    notice->AddComponent<DeActive>();
    Eng.Advance(1.0);
    engine::Time::SetScale(0.f);
    Eng.Advance(10.0);
    EXPECT_TRUE(notice->ActiveSelf()) << "a paused game must not clear the notice";
    // The scale is set through a static call, not through this engine, so it must go back to 1 for
    // the countdown to resume.
    engine::Time::SetScale(1.f);
    Eng.Advance(1.9);
    EXPECT_TRUE(notice->ActiveSelf());
    Eng.Advance(0.2);
    EXPECT_FALSE(notice->ActiveSelf());
}

TEST_F(HelperWorld, DeActiveShownAgainBeforeItsCountdownEndsGetsTheFullTime) {
    auto* notice = engine::GameObject::Create("Notice");
    notice->AddComponent<DeActive>();
    Eng.Advance(2.0);
    notice->SetActive(false);
    notice->SetActive(true);
    Eng.Advance(2.0); // 4 s after the first show, 2 s after the second
    EXPECT_TRUE(notice->ActiveSelf());
    Eng.Advance(1.1);
    EXPECT_FALSE(notice->ActiveSelf());
}

TEST_F(HelperWorld, ObjectEnablerShowsItsObjectAndIsCallableByName) {
    auto* hidden = engine::GameObject::Create("Hidden");
    hidden->SetActive(false);
    auto& enabler = engine::GameObject::Create("Enabler")->AddComponent<ObjectEnabler>();
    enabler.obj = hidden;
    // The method is looked up by its name as a string, so renaming EnableObj breaks this call at
    // run time, not at compile time.
    ASSERT_TRUE(enabler.CallMethod("EnableObj"));
    EXPECT_TRUE(hidden->ActiveSelf());

    enabler.obj.Reset(); // no object set: nothing to show, no crash
    enabler.EnableObj();
}

TEST_F(HelperWorld, ObjectPosPlacesItsObjectBeforeTheFirstFrame) {
    auto* parent = engine::GameObject::Create("Stage");
    // The offset parent tells world from local placement: StartPos taken as local would put the
    // child at X = 10 - 2 = 8, not -2.
    parent->Local.LocalPosition = {10.f, 0.f};
    auto* child = engine::GameObject::Create("Prop", parent);
    child->AddComponent<ObjectPos>().StartPos = {-2.f, 3.f};
    Eng.Frame();
    EXPECT_FLOAT_EQ(child->WorldPosition().X, -2.f);
    EXPECT_FLOAT_EQ(child->WorldPosition().Y, 3.f);
}

} // namespace
